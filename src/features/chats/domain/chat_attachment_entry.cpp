/*
 * Reads the server's attachment catalogue into entries and derives what is shown or downloaded
 * from them. A page passes each list element through the entry parser and drops the ones it
 * rejects, so a malformed record costs only itself, while a malformed cursor fails the whole page.
 * Formatting the duration and converting to an attachment only read a parsed entry.
 */
#include "features/chats/domain/chat_attachment_entry.h"

#include "core/json/json.h"

namespace quillora {

std::optional<ChatAttachmentEntry> ChatAttachmentEntry::tryFrom(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto attachmentId = lenientString(json, "attachmentId");
    const auto messageId = lenientString(json, "messageId");
    const auto fileName = lenientString(json, "fileName");
    const auto mimeType = lenientString(json, "mimeType");
    const auto byteSize = lenientInt(json, "byteSize");
    const auto downloadUrl = lenientString(json, "downloadUrl");
    const auto createdText = lenientString(json, "messageCreatedAt");
    const auto createdAt = createdText ? parseIso8601(*createdText) : std::nullopt;
    // Only the two ids must be non-empty; an empty file name or a byteSize of 0 still passes.
    if (!attachmentId || attachmentId->isEmpty() || !messageId || messageId->isEmpty()
        || !fileName || !mimeType || !byteSize || !downloadUrl || !createdAt)
        return std::nullopt;

    ChatAttachmentEntry entry;
    entry.attachmentId = *attachmentId;
    entry.messageId = *messageId;
    entry.fileName = *fileName;
    entry.mimeType = *mimeType;
    entry.byteSize = *byteSize;
    entry.downloadUrl = *downloadUrl;
    entry.messageCreatedAt = *createdAt;
    // Caught here so that a wrongly typed previewUrl rejects this entry alone instead of ending
    // the loop in ChatAttachmentPage::fromJson.
    try {
        entry.previewUrl = optionalString(json, "previewUrl");
    } catch (const TypeError &) {
        return std::nullopt;
    }
    // An unknown status name falls back to pending, the same value an absent one leaves.
    if (const auto status = lenientString(json, "previewStatus"))
        entry.previewStatus = fromName<PreviewStatus>(*status).value_or(PreviewStatus::pending);
    if (const Json *author = lenientObject(json, "author"))
        entry.authorName = lenientString(*author, "displayName");
    // Zero or negative lengths leave duration empty, so readableDuration returns none rather than
    // "0:00".
    if (const auto ms = lenientInt(json, "durationMs"); ms && *ms > 0)
        entry.duration = std::chrono::milliseconds(*ms);
    return entry;
}

std::optional<QString> ChatAttachmentEntry::readableDuration() const
{
    if (!duration)
        return std::nullopt;
    // Integer division drops the partial second: 3 725 900 ms gives 3725 s, hence 1 h, 62 % 60 = 2
    // min and 5 s, "1:02:05".
    const qint64 totalSeconds = duration->count() / 1000;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = (totalSeconds / 60) % 60;
    const qint64 seconds = totalSeconds % 60;
    const auto twoDigits = [](qint64 value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    // The leading unit is not padded: 65 000 ms reads "1:05".
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes).arg(twoDigits(seconds));
    return QStringLiteral("%1:%2:%3").arg(hours).arg(twoDigits(minutes), twoDigits(seconds));
}

Attachment ChatAttachmentEntry::asAttachment() const
{
    Attachment attachment;
    attachment.id = attachmentId;
    attachment.fileName = fileName;
    attachment.mimeType = mimeType;
    attachment.byteSize = byteSize;
    attachment.downloadUrl = downloadUrl;
    // The entry holds no upload or scan state, so both are fixed at ready.
    attachment.status = UploadStatus::ready;
    attachment.scanStatus = ScanStatus::ready;
    attachment.previewUrl = previewUrl;
    attachment.previewStatus = previewStatus;
    attachment.playbackStatus = PreviewStatus::unsupported;
    return attachment;
}

ChatAttachmentPage ChatAttachmentPage::fromJson(const Json &json)
{
    ChatAttachmentPage page;
    if (const Json *items = lenientArray(json, "items")) {
        for (const Json &element : *items) {
            if (auto entry = ChatAttachmentEntry::tryFrom(element))
                page.items.push_back(std::move(*entry));
        }
    }
    // Reading a bad cursor as none would make it indistinguishable from an absent one.
    page.nextCursor = typeErrorsAsFormat([&] { return optionalString(json, "nextCursor"); });
    return page;
}

} // namespace quillora
