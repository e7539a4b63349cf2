/*
 * Decides how an attachment is drawn in a message and where its picture is fetched from. The
 * upload and scan states are folded into two tests, failed if either failed and ready only if both
 * are ready; what matches neither is still in progress.
 */
#include "features/attachments/presentation/attachment_body_rules.h"

#include "ui/theme/media_metrics.h"

#include <algorithm>
#include <cmath>

namespace quillora {

namespace {

bool serverFailed(const Attachment &attachment)
{
    return attachment.scanStatus == ScanStatus::failed
           || attachment.status == UploadStatus::failed;
}

bool serverReady(const Attachment &attachment)
{
    return attachment.status == UploadStatus::ready && attachment.scanStatus == ScanStatus::ready;
}

std::optional<int> side(std::optional<qint64> value)
{
    if (!value)
        return std::nullopt;
    // The value is limited before the cast because a 64-bit side could overflow an int.
    return static_cast<int>(std::clamp<qint64>(*value, 0, 1'000'000'000));
}

} // namespace

// Pictures and videos are settled by type before any server state is looked at, so a failed
// picture is still a picture here and pictureStateOf reports the rejection.
AttachmentBodyKind attachmentBodyKindOf(const Attachment &attachment)
{
    if (attachment.mimeType.startsWith(QStringLiteral("image/")))
        return AttachmentBodyKind::picture;
    if (attachment.mimeType.startsWith(QStringLiteral("video/")))
        return AttachmentBodyKind::video;
    if (serverFailed(attachment))
        return AttachmentBodyKind::refused;
    if (serverReady(attachment))
        return AttachmentBodyKind::fileRow;
    return AttachmentBodyKind::uploading;
}

PictureState pictureStateOf(const Attachment &attachment)
{
    if (serverFailed(attachment))
        return PictureState::rejected;
    if (serverReady(attachment))
        return PictureState::ready;
    // With no local copy to show while the server works, the picture counts as loading.
    if (!attachment.localLocator || attachment.localLocator->isEmpty())
        return PictureState::loading;
    return PictureState::uploading;
}

QSizeF pictureDisplaySize(const Attachment &attachment, std::optional<QSize> measured,
                          double windowWidth)
{
    std::optional<int> width = side(attachment.width);
    std::optional<int> height = side(attachment.height);
    // Measured sides replace both stated ones together, so the two sources never mix in one ratio.
    if (measured) {
        width = measured->width();
        height = measured->height();
    }
    return messageMediaSize(width, height, 1.5, messageMediaMaxWidthOn(windowWidth),
                            messageMediaMaxHeightOn(windowWidth));
}

bool pictureDownloadRestarts(const Attachment &previous, const Attachment &next)
{
    // Becoming ready restarts the download even when both addresses stay the same; the opposite
    // change does not.
    return previous.downloadUrl != next.downloadUrl || previous.previewUrl != next.previewUrl
           || (!serverReady(previous) && serverReady(next));
}

QString pictureFetchUrl(const Attachment &attachment)
{
    if (attachment.hasPreview() && attachment.previewUrl)
        return *attachment.previewUrl;
    return attachment.downloadUrl;
}

} // namespace quillora
