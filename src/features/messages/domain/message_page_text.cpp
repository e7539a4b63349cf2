// Reading a page of history straight from its text. simdjson validates the whole text and
// gives typed values without building an object tree; each message's members are read with the
// rules of Message::fromJson (the parts it hands to other readers go to those very readers, on
// their piece of the tree), and the message keeps its compact text as its source. Wherever a
// message is not of the usual shape, or simdjson refuses the text, the canonical road runs on
// the same text, so every outcome, failures included, is exactly fromJson(parseJson(text)).

#include "features/messages/domain/message_page.h"

#include "core/json/simdjson_reading.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <vector>

namespace quillora {

namespace {

using Element = simdjson::dom::element;

// Thrown to leave the quick road for a message: the canonical one decides.
struct NotUsual {};

// The members of a message object that its reading looks at.
enum Member { Id, ChatId, Content, CreatedAt, EditedAt, DeletedAt, Sender, ClientId, SenderId,
              Sequence, Revision, ReplyTo, Forward, Reactions, Thread, MemberCount };
constexpr std::array<std::string_view, MemberCount> kMembers = {
    "id",       "chatId",   "content",  "createdAt", "editedAt", "deletedAt", "sender",
    "clientId", "senderId", "sequence", "revision",  "replyTo",  "forward",   "reactions",
    "thread"};

// The values of the members, the last one of a repeated key (as the tree keeps it).
struct Members {
    std::array<Element, MemberCount> value;
    std::array<bool, MemberCount> present{};

    const Element *operator[](Member member) const
    {
        return present[member] ? &value[member] : nullptr;
    }
};

template<std::size_t N>
void collect(simdjson::dom::object object, const std::array<std::string_view, N> &names,
             std::array<Element, N> &values, std::array<bool, N> &present)
{
    for (const simdjson::dom::key_value_pair field : object) {
        for (std::size_t i = 0; i < N; ++i) {
            if (field.key == names[i]) {
                values[i] = field.value;
                present[i] = true;
                break;
            }
        }
    }
}

QString textOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// optionalString: absent or null gives none, a string its text; anything else is a TypeError.
std::optional<QString> optionalText(const Element *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw NotUsual{};
    return textOf(value->get_string().value_unsafe());
}

// optionalInt: absent or null gives none, an integer within 64 signed bits its value; anything
// else is a TypeError.
std::optional<qint64> optionalInteger(const Element *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->type() != simdjson::dom::element_type::INT64)
        throw NotUsual{};
    return value->get_int64().value_unsafe();
}

// A time member: none unless a string; a string that is no time is a format error.
std::optional<Instant> timeOf(const Element *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    const auto instant = parseIso8601(value->get_string().value_unsafe());
    if (!instant)
        throw NotUsual{};
    return instant;
}

// A part read by its own reader from its piece of the tree, when the member is present.
template<typename Part>
std::optional<Part> partOf(const Element *value)
{
    return value ? Part::tryFrom(jsonFromElement(*value)) : std::nullopt;
}

// The members `names` of an object element (the last one of a repeated key), by position.
template<std::size_t N>
struct Fields {
    std::array<Element, N> value;
    std::array<bool, N> present{};

    Fields(simdjson::dom::object object, const std::array<std::string_view, N> &names)
    {
        collect(object, names, value, present);
    }
    const Element *operator[](std::size_t i) const { return present[i] ? &value[i] : nullptr; }
};

// A string member as lenientString reads it: its text when a string, else none.
std::optional<QString> lenientText(const Element *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return textOf(value->get_string().value_unsafe());
}

// The parts every message (the sender) or many messages (replies, reactions) carry are read
// straight from the element with the rules of their own readers, instead of building their tree
// first: on a history page those trees cost more than everything else together. Wherever a
// reader would throw, the quick road leaves (NotUsual) and the canonical one decides.

// MessageSender::tryFrom.
constexpr std::array<std::string_view, 8> kSenderMembers = {
    "principalType", "type", "avatarUrl", "principalId", "id", "displayName", "name", "guest"};

std::optional<MessageSender> senderOf(const Element *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const Fields fields(value->get_object().value_unsafe(), kSenderMembers);
    const auto given = [&](std::size_t i) {
        return fields[i] && !fields[i]->is_null() ? fields[i] : nullptr;
    };
    // The principal's type is checked, not kept.
    (void)optionalText(given(0) ? given(0) : fields[1]);
    const auto avatarUrl = optionalText(fields[2]);
    const auto nonEmpty = [](const Element *text) -> std::optional<QString> {
        if (!text || !text->is_string() || text->get_string().value_unsafe().empty())
            return std::nullopt;
        return textOf(text->get_string().value_unsafe());
    };
    const auto id = nonEmpty(given(3) ? given(3) : fields[4]);
    const auto name = nonEmpty(given(5) ? given(5) : fields[6]);
    if (!id || !name)
        return std::nullopt;
    const Element *guest = fields[7];
    return MessageSender{*id, *name, avatarUrl,
                         guest && guest->is_bool() && guest->get_bool().value_unsafe()};
}

// MessageReply::tryFrom.
constexpr std::array<std::string_view, 2> kReplyMembers = {"messageId", "snapshot"};
constexpr std::array<std::string_view, 4> kSnapshotMembers = {"senderId", "senderName",
                                                              "contentType", "preview"};

std::optional<MessageReply> replyOf(const Element *value)
{
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        return std::nullopt; // no "messageId" in anything but an object
    const Fields fields(value->get_object().value_unsafe(), kReplyMembers);
    const auto messageId = lenientText(fields[0]);
    if (!messageId || messageId->isEmpty())
        return std::nullopt;
    const Element *snapshot = fields[1] && fields[1]->is_object() ? fields[1] : nullptr;
    if (!snapshot)
        return MessageReply{*messageId, std::nullopt, std::nullopt, std::nullopt};
    const Fields shot(snapshot->get_object().value_unsafe(), kSnapshotMembers);
    (void)optionalText(shot[0]); // checked, not kept
    return MessageReply{*messageId, optionalText(shot[1]), optionalText(shot[2]),
                        optionalText(shot[3])};
}

// MessageReactions::tryFrom.
constexpr std::array<std::string_view, 2> kReactionsMembers = {"counts", "currentUserReaction"};

std::optional<MessageReactions> reactionsOf(const Element *value)
{
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        return std::nullopt;
    const Fields fields(value->get_object().value_unsafe(), kReactionsMembers);
    MessageReactions reactions;
    if (const Element *counts = fields[0]; counts && counts->is_object()) {
        const simdjson::dom::object entries = counts->get_object().value_unsafe();
        // The tree keeps a repeated emoji once, at its first place with its last count: such
        // an object goes the canonical road.
        std::vector<std::string_view> seen;
        seen.reserve(entries.size());
        for (const simdjson::dom::key_value_pair entry : entries) {
            if (std::find(seen.begin(), seen.end(), entry.key) != seen.end())
                throw NotUsual{};
            seen.push_back(entry.key);
            qint64 number = 0;
            if (entry.value.type() == simdjson::dom::element_type::INT64)
                number = entry.value.get_int64().value_unsafe();
            else if (entry.value.type() == simdjson::dom::element_type::UINT64)
                number = static_cast<qint64>(entry.value.get_uint64().value_unsafe());
            else
                continue;
            if (number > 0)
                reactions.counts.insert(textOf(entry.key), number);
        }
    }
    const Element *current = fields[1];
    reactions.knowsCurrentUserReaction = current != nullptr;
    if (current && current->is_string() && !current->get_string().value_unsafe().empty())
        reactions.currentUserReaction = textOf(current->get_string().value_unsafe());
    return reactions;
}

constexpr std::array<std::string_view, 4> kContentMembers = {"type", "version", "data",
                                                             "fallback"};

MessageContent contentOf(simdjson::dom::object object)
{
    std::array<Element, 4> value;
    std::array<bool, 4> present{};
    collect(object, kContentMembers, value, present);
    const auto at = [&](std::size_t i) { return present[i] ? &value[i] : nullptr; };
    const Element *type = at(0);
    if (!type || !type->is_string() || type->get_string().value_unsafe().empty())
        throw NotUsual{};
    MessageContent content;
    content.type = textOf(type->get_string().value_unsafe());
    content.version = optionalInteger(at(1)).value_or(1);
    if (const Element *data = at(2); data && data->is_object())
        content.data = jsonFromElement(*data);
    content.fallback = optionalText(at(3)).value_or(QString());
    return content;
}

// The message the canonical reader would read from `element`, or none where it is not of the
// usual shape.
std::optional<Message> usualMessage(const Element &element)
{
    try {
        Members members;
        collect(element.get_object().value_unsafe(), kMembers, members.value, members.present);
        const Element *id = members[Id];
        const Element *chatId = members[ChatId];
        const Element *content = members[Content];
        if (!id || !id->is_string() || id->get_string().value_unsafe().empty() || !chatId
            || !chatId->is_string() || !content || !content->is_object())
            return std::nullopt;

        Message message;
        message.id = textOf(id->get_string().value_unsafe());
        message.chatId = textOf(chatId->get_string().value_unsafe());
        message.content = contentOf(content->get_object().value_unsafe());
        message.createdAt = timeOf(members[CreatedAt]).value_or(Instant{});
        message.editedAt = timeOf(members[EditedAt]);
        message.deletedAt = timeOf(members[DeletedAt]);
        message.sender = senderOf(members[Sender]);
        message.clientId = optionalText(members[ClientId]);
        message.senderId = optionalText(members[SenderId])
                               .value_or(message.sender ? message.sender->id : QString());
        message.sequence = optionalInteger(members[Sequence]);
        message.revision = optionalInteger(members[Revision]).value_or(0);
        message.replyTo = replyOf(members[ReplyTo]);
        message.forward = partOf<MessageForward>(members[Forward]);
        message.reactions = reactionsOf(members[Reactions]);
        message.thread = partOf<MessageThread>(members[Thread]);
        message.delivery = MessageDelivery::Stored;
        message.json = std::make_shared<const MessageJson>(compactTextOf(element));
        return message;
    } catch (...) {
        // A part's reader that refuses, a wrong type, an unreadable time: the canonical reader
        // on the same object gives the canonical failure.
        return std::nullopt;
    }
}

// One parser per thread, kept between pages for its buffers unless a page made them large.
constexpr std::size_t kKeptParserCapacity = 4 << 20;

simdjson::dom::parser &threadParser()
{
    thread_local std::unique_ptr<simdjson::dom::parser> parser;
    if (!parser || parser->capacity() > kKeptParserCapacity)
        parser = std::make_unique<simdjson::dom::parser>();
    return *parser;
}

} // namespace

std::optional<MessagePage> MessagePage::fromObjectText(std::string_view text)
{
    // The one spelling whose integer sign simdjson does not keep takes the canonical road.
    if (mayHoldNegativeZero(text))
        return std::nullopt;
    Element root;
    if (threadParser().parse(text.data(), text.size()).get(root) != simdjson::SUCCESS
        || !root.is_object())
        return std::nullopt;
    const simdjson::dom::object object = root.get_object().value_unsafe();
    std::optional<Element> messages;
    for (const simdjson::dom::key_value_pair field : object) {
        if (field.key == "messages")
            messages = field.value;
    }
    if (!messages || !messages->is_array())
        return fromJson(parseJson(text)); // its failure

    MessagePage page;
    const simdjson::dom::array items = messages->get_array().value_unsafe();
    page.messages.reserve(static_cast<qsizetype>(items.size()));
    for (const Element item : items) {
        if (!item.is_object())
            continue;
        if (auto message = usualMessage(item))
            page.messages.append(std::move(*message));
        else
            page.messages.append(Message::fromJson(parseJson(compactTextOf(item))));
    }
    // The other members, as the tree of the page holds them.
    Json rest = Json::object();
    for (const simdjson::dom::key_value_pair field : object) {
        if (field.key != "messages")
            rest[std::string(field.key)] = jsonFromElement(field.value);
    }
    page.readCursors(rest);
    return page;
}

MessagePage MessagePage::fromText(std::string_view text)
{
    if (auto page = fromObjectText(text))
        return std::move(*page);
    return fromJson(parseJson(text));
}

} // namespace quillora
