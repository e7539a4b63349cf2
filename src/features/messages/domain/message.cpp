/*
 * Builds message records from server JSON or from the parts of a local send, orders them, and
 * derives changed copies. Reading checks the required members, fills the fields, and only then
 * moves the object into a shared holder. The deriving methods change a copy and leave the original
 * alone; because copies share one holder, a change to the source object needs a new holder. Local
 * copies have neither a sequence nor a source object, which decides their place in the order.
 */
#include "features/messages/domain/message.h"

#include "core/util/errors.h"

namespace quillora {

namespace {

// "key" as an ISO-8601 time: none when absent or not a string; an unreadable string fails.
std::optional<Instant> readTime(const Json &json, std::string_view key, const char *failure)
{
    const auto text = lenientString(json, key);
    if (!text)
        return std::nullopt;
    const auto instant = parseIso8601(*text);
    if (!instant)
        throw FormatException(failure);
    return instant;
}

// An absent member and one that T::tryFrom turns down both come out as none.
template<typename T>
std::optional<T> readPart(const Json &json, std::string_view key)
{
    const Json *value = findMember(json, key);
    return value ? T::tryFrom(*value) : std::nullopt;
}

} // namespace

MessageJson::MessageJson(Json object) : m_object(std::move(object))
{
    // Spends the flag on an empty call, since the object is already here. Otherwise the first
    // object() would parse the empty m_text and overwrite m_object.
    std::call_once(m_read, [] {});
}

MessageJson::MessageJson(std::string compactText) : m_text(std::move(compactText)) {}

const Json &MessageJson::object() const
{
    // Threads that ask at the same time wait until one of them has parsed. If parseJson throws,
    // the flag stays unset and m_text is untouched, so the next call tries again.
    std::call_once(m_read, [this] {
        m_object = parseJson(m_text);
        m_text = std::string();
    });
    return m_object;
}

Message::Message() = default;
Message::Message(const Message &other) = default;
Message::Message(Message &&other) noexcept = default;
Message &Message::operator=(const Message &other) = default;
Message &Message::operator=(Message &&other) noexcept = default;
Message::~Message() = default;

Message Message::fromJson(const Json &json)
{
    return fromJson(Json(json));
}

Message Message::fromJson(Json &&json)
{
    const Json *id = findMember(json, "id");
    const Json *chatId = findMember(json, "chatId");
    // Both ids must be strings, but only "id" must also be non-empty; an empty "chatId" passes.
    if (!id || !id->is_string() || id->get_ref<const std::string &>().empty() || !chatId
        || !chatId->is_string())
        throw FormatException("message without an id or chatId");
    const Json *content = findMember(json, "content");
    if (!content || !content->is_object())
        throw FormatException("message without content");

    Message message;
    message.id = toQString(id->get_ref<const std::string &>());
    message.chatId = toQString(chatId->get_ref<const std::string &>());
    message.content = MessageContent::fromJson(*content);
    // A missing creation time falls back to a default Instant. The two times below stay none
    // instead, because isDeleted() reads the mere presence of `deletedAt` as a deletion.
    message.createdAt = readTime(json, "createdAt", "message with an unreadable createdAt")
                            .value_or(Instant{});
    message.editedAt = readTime(json, "editedAt", "message with an unreadable editedAt");
    message.deletedAt = readTime(json, "deletedAt", "message with an unreadable deletedAt");
    message.sender = readPart<MessageSender>(json, "sender");
    message.clientId = optionalString(json, "clientId");
    // Needs `sender` to be read already: its id fills in for a missing "senderId". With neither,
    // the id stays empty and isSystem() holds.
    message.senderId = optionalString(json, "senderId")
                           .value_or(message.sender ? message.sender->id : QString());
    message.sequence = optionalInt(json, "sequence");
    message.revision = optionalInt(json, "revision").value_or(0);
    message.replyTo = readPart<MessageReply>(json, "replyTo");
    message.forward = readPart<MessageForward>(json, "forward");
    message.reactions = readPart<MessageReactions>(json, "reactions");
    message.thread = readPart<MessageThread>(json, "thread");
    message.delivery = MessageDelivery::Stored;
    // Must come after the reads above: `id`, `chatId` and `content` point into the object that is
    // moved away here.
    message.json = std::make_shared<const MessageJson>(std::move(json));
    return message;
}

std::optional<Message> Message::tryFrom(const Json &json)
{
    try {
        return fromJson(json);
    } catch (const FormatException &) {
        return std::nullopt;
    }
}

int Message::compare(const Message &a, const Message &b)
{
    // Sequences decide alone when both messages have one, whatever their times. A message with
    // sequence 7 created at 12:00 still goes before a pending copy created at 11:59.
    if (a.sequence && b.sequence)
        return *a.sequence < *b.sequence ? -1 : (*a.sequence > *b.sequence ? 1 : 0);
    if (a.sequence)
        return -1;
    if (b.sequence)
        return 1;
    return a.createdAt < b.createdAt ? -1 : (b.createdAt < a.createdAt ? 1 : 0);
}

Message Message::pending(const std::optional<Json> &annotations, const QString &chatId,
                         const QString &clientId, Instant createdAt,
                         const std::optional<MessageReply> &replyTo,
                         const std::optional<MessageSender> &sender, const QString &senderId,
                         const QString &text,
                         const std::optional<Attachment> &attachment,
                         const std::optional<QString> &groupId)
{
    // What is not set below keeps its default: without a sequence compare() puts the copy after
    // the sequenced messages, and without `json` source() gives null.
    Message message;
    message.id = clientId;
    message.clientId = clientId;
    message.chatId = chatId;
    message.senderId = senderId;
    message.sender = sender;
    message.createdAt = createdAt;
    message.content = attachment
        ? MessageContent::fromAttachment(*attachment, text, annotations, groupId)
        : MessageContent::text(text, annotations);
    message.replyTo = replyTo;
    message.delivery = MessageDelivery::Pending;
    return message;
}

Message Message::pendingCanonical(const QString &chatId, Instant createdAt, const QString &id,
                                  const std::optional<MessageReply> &replyTo,
                                  const std::optional<MessageSender> &sender,
                                  const QString &senderId, const CanonicalParts &parts)
{
    Message message;
    message.id = id;
    message.chatId = chatId;
    message.senderId = senderId;
    message.sender = sender;
    message.createdAt = createdAt;
    // The first part present wins and the others are ignored, so a snippet drops any annotations,
    // text and groupId given with it. An attachment without text gets an empty one; only the
    // plain-text branch throws.
    if (parts.content) {
        message.content = *parts.content;
    } else if (parts.snippet) {
        message.content = MessageContent::fromSnippet(*parts.snippet);
    } else if (parts.attachment) {
        message.content = MessageContent::fromAttachment(
            *parts.attachment, parts.text.value_or(QString()), parts.annotations, parts.groupId);
    } else {
        if (!parts.text)
            throw ArgumentError("a plain-text pending copy needs its text");
        message.content = MessageContent::text(*parts.text, parts.annotations);
    }
    message.replyTo = replyTo;
    message.delivery = MessageDelivery::Pending;
    return message;
}

Message Message::copyWith(MessageDelivery newDelivery,
                          const std::optional<MessageContent> &newContent) const
{
    Message copy = *this;
    copy.delivery = newDelivery;
    if (newContent)
        copy.content = *newContent;
    return copy;
}

// Changes the field only; unlike withThread, it leaves the source object as it was read.
Message Message::withReactions(const std::optional<MessageReactions> &newReactions) const
{
    Message copy = *this;
    copy.reactions = newReactions;
    return copy;
}

Message Message::withThread(const std::optional<MessageThread> &newThread) const
{
    Message copy = *this;
    copy.thread = newThread;
    if (const Json *held = source()) {
        // Other messages may share the held object, so a copy of it is changed and put into a new
        // holder. Clearing the thread writes a JSON null and does not remove the member.
        Json updated = *held;
        updated["thread"] = newThread ? newThread->toJson() : Json();
        copy.json = std::make_shared<const MessageJson>(std::move(updated));
    }
    return copy;
}

Message Message::withDeletedReply() const
{
    // A reply already marked as a tombstone comes back as it is, so repeating the call changes
    // nothing.
    if (!replyTo || replyTo->contentType == QStringLiteral("tombstone"))
        return *this;
    Message copy = *this;
    // Only the id of the quoted message survives; the rest of what the reply carried is dropped
    // with the deleted original.
    copy.replyTo = MessageReply{replyTo->messageId, std::nullopt, QStringLiteral("tombstone"),
                                std::nullopt};
    return copy;
}

Message Message::withoutReply() const
{
    if (!replyTo)
        return *this;
    Message copy = *this;
    copy.replyTo.reset();
    // The source object has to go as well, or source() would still hand out the old "replyTo".
    // Reactions and thread are cleared with it, but only when there was a reply to remove.
    copy.reactions.reset();
    copy.thread.reset();
    copy.json.reset();
    return copy;
}

bool Message::isSystem() const
{
    return content.isSystem() || senderId.isEmpty();
}

bool Message::isDeleted() const
{
    return deletedAt.has_value() || content.isTombstone();
}

bool Message::canBeEditedBy(const QString &userId, Instant now) const
{
    // The isSystem() test also covers an empty `userId`, which would otherwise match the empty
    // senderId of a system message.
    if (senderId != userId || isSystem() || deletedAt || content.isTombstone())
        return false;
    if (!content.isPlainText() || delivery != MessageDelivery::Stored)
        return false;
    // A forward in Copy mode counts as the forwarder's own message and goes on to the time check.
    if (forward && (forward->mode == ForwardMode::Attributed
                    || forward->mode == ForwardMode::Anonymous))
        return false;
    // The end is exclusive: after 47 h 59 min editing is allowed, after exactly 48 h it is not.
    return now - createdAt < kEditWindow;
}

QString Message::toString() const
{
    return QStringLiteral("Message(%1, seq: %2, %3)")
        .arg(id, sequence ? QString::number(*sequence) : QStringLiteral("null"),
             quillora::toName(delivery));
}

} // namespace quillora
