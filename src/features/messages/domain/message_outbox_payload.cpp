/*
 * Turns a queued message operation into JSON text and back. The builders fill the fields of one
 * command, toJson writes them in a fixed order, encode makes the text, and fingerprint hashes that
 * text. decode finds the command mostly from the members present and finishes in the same
 * builders, so a stored row meets their checks too. Since the fingerprint covers the whole text,
 * renaming or reordering members in toJson changes it for an otherwise equal operation.
 */
#include "features/messages/domain/message_outbox_payload.h"

#include "core/util/errors.h"
#include "core/util/sha256_hex.h"

namespace quillora {

namespace {

// The keys that the rows carried over from the legacy outbox name differently.
struct PayloadKeys {
    const char *source;
    const char *mode;
    const char *reply;
};
// toJson spells these names out itself, so a change here needs the same change there, or decode no
// longer finds what was written.
constexpr PayloadKeys kCurrentKeys{"sourceMessageId", "mode", "replyToMessageId"};
// Used for reading only; toJson writes the current names, so a legacy row that is decoded and
// encoded again comes out in the current form.
constexpr PayloadKeys kLegacyKeys{"forwardOf", "forwardMode", "replyTo"};

// A member of another type counts as none, so malformed annotations are dropped and the message
// itself can still be read.
std::optional<Json> objectOrNone(const Json &object, std::string_view key)
{
    if (const Json *member = lenientObject(object, key))
        return *member;
    return std::nullopt;
}

// None leaves the key out. Writing null instead would change the text, and with it the
// fingerprint, of an operation without that field.
void putOptional(Json &json, const char *key, const std::optional<QString> &value)
{
    if (value)
        json[key] = toStd(*value);
}

void putOptional(Json &json, const char *key, const std::optional<Json> &value)
{
    if (value)
        json[key] = *value;
}

} // namespace

MessageOutboxPayload MessageOutboxPayload::ofText(QString text, std::optional<Json> annotations,
                                                  std::optional<QString> replyToMessageId)
{
    MessageOutboxPayload payload;
    payload.command = MessageOutboxCommand::Create;
    payload.text = std::move(text);
    payload.annotations = std::move(annotations);
    payload.replyToMessageId = std::move(replyToMessageId);
    return payload;
}

MessageOutboxPayload MessageOutboxPayload::ofAttachment(QString attachmentId, QString contentType,
                                                        std::optional<QString> caption,
                                                        std::optional<Json> captionAnnotations,
                                                        std::optional<QString> groupId,
                                                        std::optional<QString> replyToMessageId)
{
    MessageOutboxPayload payload;
    payload.command = MessageOutboxCommand::Attachment;
    payload.attachmentId = std::move(attachmentId);
    payload.contentType = std::move(contentType);
    payload.caption = std::move(caption);
    payload.captionAnnotations = std::move(captionAnnotations);
    payload.groupId = std::move(groupId);
    payload.replyToMessageId = std::move(replyToMessageId);
    return payload;
}

// Takes no reply id, and toJson writes none for a forward even if the field was set by hand.
MessageOutboxPayload MessageOutboxPayload::ofForward(QString sourceMessageId, ForwardMode mode)
{
    MessageOutboxPayload payload;
    payload.command = MessageOutboxCommand::Forward;
    payload.sourceMessageId = std::move(sourceMessageId);
    payload.mode = mode;
    return payload;
}

MessageOutboxPayload MessageOutboxPayload::ofSnippet(CodeSnippet snippet,
                                                     std::optional<QString> replyToMessageId)
{
    // Only empty strings are refused; nothing is trimmed here, so a title of blanks passes.
    if (snippet.title.isEmpty() || snippet.language.isEmpty() || snippet.source.isEmpty())
        throw ArgumentError("a snippet needs a title, a language and a source");
    MessageOutboxPayload payload;
    payload.command = MessageOutboxCommand::Snippet;
    payload.snippet = std::move(snippet);
    payload.replyToMessageId = std::move(replyToMessageId);
    return payload;
}

MessageOutboxPayload MessageOutboxPayload::ofGif(QString provider, QString assetId,
                                                 QString fallback,
                                                 std::optional<QString> replyToMessageId)
{
    // The fallback may be empty, unlike the two members that identify the GIF.
    if (provider.isEmpty() || assetId.isEmpty())
        throw ArgumentError("a GIF needs a provider and an asset id");
    MessageOutboxPayload payload;
    payload.command = MessageOutboxCommand::Gif;
    payload.provider = std::move(provider);
    payload.assetId = std::move(assetId);
    payload.fallback = std::move(fallback);
    payload.replyToMessageId = std::move(replyToMessageId);
    return payload;
}

// Four of the five commands write "message.create", so decode tells them apart by "attachmentId",
// "gif", "snippet" or "text"; each must keep its distinguishing member. A required field that is
// none is written as a default instead of throwing, which matters only for a payload filled
// without the builders.
Json MessageOutboxPayload::toJson() const
{
    Json json = Json::object();
    switch (command) {
    case MessageOutboxCommand::Create:
        json["command"] = "message.create";
        json["text"] = toStd(text.value_or(QString()));
        putOptional(json, "annotations", annotations);
        putOptional(json, "replyToMessageId", replyToMessageId);
        break;
    case MessageOutboxCommand::Attachment:
        json["command"] = "message.create";
        json["attachmentId"] = toStd(attachmentId.value_or(QString()));
        json["contentType"] = toStd(contentType.value_or(QString()));
        putOptional(json, "caption", caption);
        putOptional(json, "captionAnnotations", captionAnnotations);
        putOptional(json, "groupId", groupId);
        putOptional(json, "replyToMessageId", replyToMessageId);
        break;
    case MessageOutboxCommand::Forward:
        json["command"] = "message.forward";
        json["sourceMessageId"] = toStd(sourceMessageId.value_or(QString()));
        // Without a mode this writes Attributed, the same default that MessageForward has.
        json["mode"] = toStd(toName(mode.value_or(ForwardMode::Attributed)));
        break;
    case MessageOutboxCommand::Snippet:
        json["command"] = "message.create";
        json["snippet"] = snippet.value_or(CodeSnippet{}).toJson();
        putOptional(json, "replyToMessageId", replyToMessageId);
        break;
    case MessageOutboxCommand::Gif: {
        json["command"] = "message.create";
        Json gif = Json::object();
        gif["provider"] = toStd(provider.value_or(QString()));
        gif["assetId"] = toStd(assetId.value_or(QString()));
        gif["fallback"] = toStd(fallback.value_or(QString()));
        json["gif"] = std::move(gif);
        putOptional(json, "replyToMessageId", replyToMessageId);
        break;
    }
    }
    return json;
}

QString MessageOutboxPayload::encode() const
{
    return toQString(writeCompact(toJson()));
}

// Equal payloads give equal fingerprints, and a difference in a written field, such as another
// reply id, gives a different one. Fields that the command doesn't use are not in the text and
// have no effect.
QString MessageOutboxPayload::fingerprint() const
{
    return sha256Hex(encode());
}

// Tries the kinds in a fixed order: forward, attachment, gif, snippet, then text. The first that
// matches decides, so a row with both "attachmentId" and "text" is read as an attachment and its
// text is ignored.
MessageOutboxPayload MessageOutboxPayload::decode(const QString &text, bool legacy)
{
    const Json value = parseJson(text.toUtf8());
    if (!value.is_object())
        throw FormatException("message outbox payload is not an object");
    // Only these three names depend on legacy; the other members are read under the same names in
    // both forms.
    const PayloadKeys &keys = legacy ? kLegacyKeys : kCurrentKeys;
    // Any value of "command" but a forward's reads by the keys present.
    const bool forward = lenientString(value, "command") == QStringLiteral("message.forward");

    // Either sign is enough: a row with a source id is a forward even without the command, and a
    // row with the command but no source fails below instead of being read as text.
    if (forward || hasValue(value, keys.source)) {
        const auto source = optionalString(value, keys.source);
        const auto modeName = optionalString(value, keys.mode);
        // An unknown mode name becomes none and is refused together with a missing one; no default
        // is put in its place, unlike in toJson.
        const auto mode = modeName ? fromName<ForwardMode>(*modeName) : std::nullopt;
        if (!source || !mode)
            throw FormatException("invalid forward outbox payload");
        return ofForward(*source, *mode);
    }

    // An "attachmentId" that is not a string doesn't make the row an attachment; the kinds below
    // are then tried.
    if (const Json *attachment = findMember(value, "attachmentId"); attachment
        && attachment->is_string()) {
        const auto contentType = lenientString(value, "contentType");
        if (!contentType)
            throw FormatException("invalid attachment message payload");
        auto caption = optionalString(value, "caption");
        auto groupId = optionalString(value, "groupId");
        return ofAttachment(toQString(attachment->get<std::string>()), *contentType,
                            std::move(caption), objectOrNone(value, "captionAnnotations"),
                            std::move(groupId), optionalString(value, keys.reply));
    }

    if (const Json *gif = lenientObject(value, "gif")) {
        const auto provider = lenientString(*gif, "provider");
        const auto assetId = lenientString(*gif, "assetId");
        // Tested before ofGif, which would throw ArgumentError for the same values, so that a bad
        // stored row is reported as FormatException.
        if (!provider || provider->isEmpty() || !assetId || assetId->isEmpty())
            throw FormatException("invalid gif outbox payload");
        // A null fallback is read as an empty string, which ofGif accepts.
        QString fallback = optionalString(*gif, "fallback").value_or(QString());
        return ofGif(*provider, *assetId, std::move(fallback), optionalString(value, keys.reply));
    }

    if (const Json *snippetJson = lenientObject(value, "snippet")) {
        auto snippet = CodeSnippet::tryFrom(*snippetJson);
        if (!snippet)
            throw FormatException("invalid snippet outbox payload");
        return ofSnippet(std::move(*snippet), optionalString(value, keys.reply));
    }

    // The last kind, for rows that matched none above. An empty string is accepted as text; a row
    // without a string here is refused, so unrecognised rows end in this error.
    const auto body = lenientString(value, "text");
    if (!body)
        throw FormatException("invalid text outbox payload");
    return ofText(*body, objectOrNone(value, "annotations"), optionalString(value, keys.reply));
}

} // namespace quillora
