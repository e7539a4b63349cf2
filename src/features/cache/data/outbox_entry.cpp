/*
 * Converts a pending message to its stored outbox form and back. outboxEntryFor picks what to keep
 * from a live message, toJson writes the optional fields as the payload, and tryFrom rebuilds an
 * entry from that payload and the values stored beside it. The chat id, client id, creation time
 * and failed flag are not part of the payload, so whoever stores an entry must keep them
 * separately.
 */
#include "features/cache/data/outbox_entry.h"

#include "features/messages/domain/message.h"

namespace quillora {

namespace {

// An unset value leaves no key at all, while a set but empty string is still written, so the
// payload tells "no caption" from "empty caption".
void putText(Json &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object[key] = toStd(*value);
}

} // namespace

Json OutboxEntry::toJson() const
{
    // Starts as an explicit object, so an entry with no optional field set still gives {}, which
    // tryFrom accepts.
    Json object = Json::object();
    putText(object, "text", text);
    putText(object, "attachmentId", attachmentId);
    putText(object, "contentType", contentType);
    putText(object, "forwardOf", forwardOf);
    putText(object, "forwardMode", forwardMode);
    putText(object, "replyTo", replyTo);
    if (annotations)
        object["annotations"] = *annotations;
    putText(object, "caption", caption);
    if (captionAnnotations)
        object["captionAnnotations"] = *captionAnnotations;
    putText(object, "groupId", groupId);
    if (attachment)
        object["attachment"] = *attachment;
    return object;
}

std::optional<OutboxEntry> OutboxEntry::tryFrom(const QString &chatId, const QString &clientId,
                                                qint64 createdAtMillis, bool failed,
                                                const QString &payload)
{
    Json object;
    // Only the parsing is guarded: a TypeError from the text keys below is raised outside this try
    // and reaches the caller.
    try {
        object = parseJson(payload.toUtf8());
    } catch (const FormatException &) {
        return std::nullopt;
    }
    // Payloads such as [] or "x" are well-formed JSON and get past the parser, but hold no keys to
    // read.
    if (!object.is_object())
        return std::nullopt;
    OutboxEntry entry;
    entry.clientId = clientId;
    entry.chatId = chatId;
    entry.createdAt = Instant::fromMillis(createdAtMillis);
    entry.failed = failed;
    entry.text = optionalString(object, "text");
    entry.attachmentId = optionalString(object, "attachmentId");
    entry.contentType = optionalString(object, "contentType");
    entry.forwardOf = optionalString(object, "forwardOf");
    entry.forwardMode = optionalString(object, "forwardMode");
    entry.replyTo = optionalString(object, "replyTo");
    // More lenient than the text keys: a value that is not an object is dropped and the rest of
    // the entry is still read.
    if (const Json *annotations = findMember(object, "annotations"); annotations && annotations->is_object())
        entry.annotations = *annotations;
    entry.caption = optionalString(object, "caption");
    if (const Json *annotations = findMember(object, "captionAnnotations");
        annotations && annotations->is_object())
        entry.captionAnnotations = *annotations;
    entry.groupId = optionalString(object, "groupId");
    if (const Json *attachment = findMember(object, "attachment"); attachment && attachment->is_object())
        entry.attachment = *attachment;
    return entry;
}

OutboxEntry outboxEntryFor(const Message &message, const std::optional<QString> &attachmentId,
                           const QString &chatId, const std::optional<QString> &forwardMode,
                           const std::optional<QString> &forwardOf)
{
    OutboxEntry entry;
    entry.clientId = message.clientId.value_or(message.id);
    entry.chatId = chatId;
    entry.createdAt = message.createdAt;
    entry.failed = message.delivery == MessageDelivery::Failed;
    // An attachment id decides first: with both an attachment id and forwardOf set, the attachment
    // branch runs. With forwardOf alone neither branch does, and the entry keeps only the
    // reference, without text or content.
    if (!attachmentId && !forwardOf) {
        entry.text = message.content.display();
        if (const Json *annotations = findMember(message.content.data, "annotations");
            annotations && annotations->is_object()) {
            entry.annotations = *annotations;
        }
    } else if (attachmentId) {
        entry.contentType = message.content.type;
        if (const auto caption = message.content.caption()) {
            entry.caption = caption->text;
            entry.captionAnnotations = caption->annotations;
        }
        entry.groupId = message.content.groupId();
        // Works on a copy, so the message stays intact. Caption and group id have fields of their
        // own and would otherwise be in the payload twice.
        Json attachment = message.content.data;
        attachment.erase("caption");
        attachment.erase("groupId");
        entry.attachment = std::move(attachment);
    }
    if (message.replyTo)
        entry.replyTo = message.replyTo->messageId;
    entry.attachmentId = attachmentId;
    entry.forwardMode = forwardMode;
    entry.forwardOf = forwardOf;
    return entry;
}

} // namespace quillora
