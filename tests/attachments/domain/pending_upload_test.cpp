/*
 * Checks what an upload reports about itself on its way from a picked file to an attachment stored
 * by the server. The tests start from two builders, one for the picked file and one for the
 * server's answer, and then set the phase, the attachment or the queued operation by hand. They
 * pin down what a copy carries over, when an upload may go out with a message, and which
 * attachment stands in for it until the server's own is there.
 */
#include "features/attachments/domain/pending_upload.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Name, size, path and the 640 x 480 dimensions are the same for every type, so a difference
// between two results comes from mimeType alone.
PendingUpload upload(const char *mimeType)
{
    PendingUpload upload;
    upload.clientId = "3f2b8c1e-5d4a-4b6c-9e8f-1a2b3c4d5e6f";
    upload.file = PickedFile{"clip", 42, mimeType, "/tmp/clip", 640, 480};
    return upload;
}

// Sets the id and the two statuses and leaves the other fields at their defaults. The id differs
// from the upload's clientId, so the server's attachment cannot be mistaken for a provisional one.
Attachment stored(UploadStatus status, ScanStatus scan)
{
    Attachment attachment;
    attachment.id = "server-id";
    attachment.status = status;
    attachment.scanStatus = scan;
    return attachment;
}

} // namespace

TEST(PendingUpload, CopyWithClearsTheErrorUnlessGiven)
{
    PendingUpload failed = upload("image/png").copyWith(
        {.phase = UploadPhase::failed, .sentBytes = 10, .error = "Нет сети", .isRetryable = true});
    EXPECT_EQ(failed.phase, UploadPhase::failed);
    EXPECT_EQ(failed.error, QStringLiteral("Нет сети"));

    // Only the phase is named here. The error goes, while the 10 sent bytes, the retry flag, the
    // client id and the file come over from the failed upload.
    const PendingUpload retried = failed.copyWith({.phase = UploadPhase::uploading});
    EXPECT_EQ(retried.phase, UploadPhase::uploading);
    EXPECT_FALSE(retried.error);
    EXPECT_EQ(retried.sentBytes, 10);
    EXPECT_TRUE(retried.isRetryable);
    EXPECT_EQ(retried.clientId, failed.clientId);
    EXPECT_EQ(retried.file, failed.file);

    const PendingUpload done =
        retried.copyWith({.attachment = stored(UploadStatus::ready, ScanStatus::ready)});
    ASSERT_TRUE(done.attachment);
    // Unlike the error, an attachment left out of the changes is kept.
    EXPECT_EQ(done.copyWith({}).attachment, done.attachment);
}

TEST(PendingUpload, Sendable)
{
    struct Case {
        UploadPhase phase;
        std::optional<Attachment> attachment;
        bool sendable;
    };
    // The first row has all that sending needs: the ready phase, a ready upload and a ready scan.
    // Each later row takes one thing away, so a condition dropped from isSendable fails on its own
    // row.
    const Case cases[] = {
        {UploadPhase::ready, stored(UploadStatus::ready, ScanStatus::ready), true},
        {UploadPhase::ready, stored(UploadStatus::ready, ScanStatus::pending), false},
        {UploadPhase::ready, stored(UploadStatus::pending, ScanStatus::ready), false},
        {UploadPhase::finishing, stored(UploadStatus::ready, ScanStatus::ready), false},
        {UploadPhase::ready, std::nullopt, false},
    };
    for (const auto &c : cases) {
        PendingUpload pending = upload("image/png");
        pending.phase = c.phase;
        pending.attachment = c.attachment;
        EXPECT_EQ(pending.isSendable(), c.sendable) << toName(c.phase).toStdString();
    }
}

TEST(PendingUpload, MessageAndOptimisticAttachments)
{
    // Without an attachment or a queued operation: nothing for the message, a local preview.
    PendingUpload direct = upload("video/mp4");
    EXPECT_FALSE(direct.messageAttachment());
    const Attachment optimistic = direct.optimisticAttachment();
    // Until the server answers, the client id doubles as the attachment id.
    EXPECT_EQ(optimistic.id, direct.clientId);
    EXPECT_EQ(optimistic.downloadUrl, "");
    EXPECT_EQ(optimistic.fileName, "clip");
    EXPECT_EQ(optimistic.mimeType, "video/mp4");
    EXPECT_EQ(optimistic.byteSize, 42);
    EXPECT_EQ(optimistic.status, UploadStatus::pending);
    EXPECT_EQ(optimistic.scanStatus, ScanStatus::pending);
    EXPECT_FALSE(optimistic.previewUrl);
    // A video waits for both a preview and a playback version. Further down an image waits for the
    // preview alone, and a PDF for neither.
    EXPECT_EQ(optimistic.previewStatus, PreviewStatus::pending);
    EXPECT_EQ(optimistic.playbackStatus, PreviewStatus::pending);
    EXPECT_EQ(optimistic.width, 640);
    EXPECT_EQ(optimistic.height, 480);
    EXPECT_FALSE(optimistic.durationMs);
    EXPECT_EQ(optimistic.localLocator, "/tmp/clip");

    // Queued: the message carries a provisional attachment with its future download path.
    PendingUpload queued = upload("image/png");
    // The operation id alone makes the message attachment appear; the phase stays as the builder
    // left it.
    queued.operationId = "op-1";
    const auto provisional = queued.messageAttachment();
    ASSERT_TRUE(provisional);
    // The path is built from the client id, not from the operation id.
    EXPECT_EQ(provisional->downloadUrl,
              "/v1/attachments/3f2b8c1e-5d4a-4b6c-9e8f-1a2b3c4d5e6f/download");
    EXPECT_EQ(provisional->previewStatus, PreviewStatus::pending);
    EXPECT_EQ(provisional->playbackStatus, PreviewStatus::unsupported);
    EXPECT_EQ(queued.optimisticAttachment(), *provisional);

    PendingUpload document = upload("application/pdf");
    EXPECT_EQ(document.optimisticAttachment().previewStatus, PreviewStatus::unsupported);
    EXPECT_EQ(document.optimisticAttachment().playbackStatus, PreviewStatus::unsupported);

    // An attachment from the server wins.
    queued.attachment = stored(UploadStatus::ready, ScanStatus::ready);
    EXPECT_EQ(queued.messageAttachment(), queued.attachment);
    EXPECT_EQ(queued.optimisticAttachment(), *queued.attachment);
}
