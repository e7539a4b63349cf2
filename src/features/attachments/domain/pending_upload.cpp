/*
 * Derives changed copies of a tray entry and the attachment that a message shows or carries for
 * it. The real attachment wins; until it exists, a provisional one is made from the local file and
 * the client id.
 */
#include "features/attachments/domain/pending_upload.h"

#include <QUrl>

namespace quillora {

PendingUpload PendingUpload::copyWith(const Changes &changes) const
{
    PendingUpload copy = *this;
    if (changes.phase)
        copy.phase = *changes.phase;
    if (changes.sentBytes)
        copy.sentBytes = *changes.sentBytes;
    // None means keep, so an attachment once set can be replaced here but not removed.
    if (changes.attachment)
        copy.attachment = changes.attachment;
    copy.error = changes.error;
    if (changes.isRetryable)
        copy.isRetryable = *changes.isRetryable;
    return copy;
}

bool PendingUpload::isSendable() const
{
    // The phase alone is not enough: the attachment's own upload and scan states must both be
    // ready too.
    return phase == UploadPhase::ready && attachment && attachment->status == UploadStatus::ready
        && attachment->scanStatus == ScanStatus::ready;
}

std::optional<Attachment> PendingUpload::messageAttachment() const
{
    if (attachment)
        return attachment;
    if (!operationId)
        return std::nullopt;
    // The id is one path segment, encoded so that no id can reach another path.
    const QString path = QStringLiteral("/v1/attachments/")
        + QString::fromLatin1(QUrl::toPercentEncoding(clientId)) + QStringLiteral("/download");
    return Attachment::provisional(file, clientId, path);
}

Attachment PendingUpload::optimisticAttachment() const
{
    if (auto message = messageAttachment())
        return *message;
    return Attachment::provisional(file, clientId, QString());
}

} // namespace quillora
