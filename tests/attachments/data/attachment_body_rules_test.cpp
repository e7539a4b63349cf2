/*
 * Checks the pure rules that decide how an attachment is drawn: which kind of body it gets, which
 * state a picture is in, how large it is shown, and when its download must start again. A small
 * builder makes attachments that differ only in type, upload state, scan state and local copy, and
 * the tests feed them to the rule functions directly, with no server, event loop or view. Most
 * rules are tested as tables whose rows also pin which condition wins when several apply.
 */
#include "features/attachments/presentation/attachment_body_rules.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Id, name and address are fixed, so two results differ only in what the caller passes. Width and
// height are left unset; the size test fills them in itself.
Attachment attachment(const QString &mimeType, UploadStatus status, ScanStatus scan,
                      std::optional<QString> local = std::nullopt)
{
    Attachment a;
    a.id = QStringLiteral("a1");
    a.fileName = QStringLiteral("file");
    a.mimeType = mimeType;
    a.downloadUrl = QStringLiteral("/v1/attachments/a1/download");
    a.status = status;
    a.scanStatus = scan;
    a.localLocator = std::move(local);
    return a;
}

const QString kImage = QStringLiteral("image/png");
const QString kVideo = QStringLiteral("video/mp4");
const QString kPdf = QStringLiteral("application/pdf");

} // namespace

// Pictures and videos keep their kind even after a failed upload or scan. For other types a
// failure on either side gives refused, ahead of anything still pending; ready on both sides gives
// fileRow, and what remains is uploading. So a PDF with a failed upload and a pending scan is
// refused, not uploading.
TEST(AttachmentBodyRules, TheKindComesFromTheTypeFirstThenTheServersStates)
{
    using U = UploadStatus;
    using S = ScanStatus;
    using K = AttachmentBodyKind;
    struct Case {
        Attachment attachment;
        AttachmentBodyKind kind;
    };
    const Case cases[] = {
        {attachment(kImage, U::ready, S::ready), K::picture},
        {attachment(kImage, U::failed, S::pending), K::picture},
        {attachment(kVideo, U::failed, S::failed), K::video},
        {attachment(kVideo, U::pending, S::pending), K::video},
        {attachment(kPdf, U::ready, S::failed), K::refused},
        {attachment(kPdf, U::failed, S::pending), K::refused},
        {attachment(kPdf, U::ready, S::ready), K::fileRow},
        {attachment(kPdf, U::ready, S::pending), K::uploading},
        {attachment(kPdf, U::pending, S::ready), K::uploading},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.attachment.mimeType + QLatin1Char(' ') + toName(c.attachment.status)
                      + QLatin1Char('/') + toName(c.attachment.scanStatus))
                         .toStdString());
        EXPECT_EQ(attachmentBodyKindOf(c.attachment), c.kind);
    }
}

TEST(AttachmentBodyRules, PictureStates)
{
    using U = UploadStatus;
    using S = ScanStatus;
    using P = PictureState;
    const QString local = QStringLiteral("/tmp/photo.png");
    struct Case {
        Attachment attachment;
        PictureState state;
    };
    // Order of precedence: a failure rejects the picture even when a local copy exists, then ready
    // on both sides wins. Only an unfinished picture depends on the local copy: with one it is
    // uploading, without one it is loading, and an empty locator counts as none.
    const Case cases[] = {
        {attachment(kImage, U::ready, S::failed, local), P::rejected},
        {attachment(kImage, U::failed, S::ready), P::rejected},
        {attachment(kImage, U::ready, S::ready, local), P::ready},
        {attachment(kImage, U::pending, S::pending), P::loading},
        {attachment(kImage, U::pending, S::pending, QString()), P::loading},
        {attachment(kImage, U::ready, S::pending, local), P::uploading},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toName(c.state).toStdString());
        EXPECT_EQ(pictureStateOf(c.attachment), c.state);
    }
}

TEST(AttachmentBodyRules, TheDisplaySizeFitsTheWindowsMediaBox)
{
    struct Case {
        double window;
        std::optional<qint64> width;
        std::optional<qint64> height;
        std::optional<QSize> measured;
        QSizeF expected;
    };
    // The picture is scaled to fit the box with its proportions kept, and small ones are enlarged.
    // At a window of 1280, 1000 x 500 is limited by width: 300.3 / 1000 = 0.3003, giving 300.3 x
    // 150.15. 500 x 2000 is limited by height: 400.4 / 2000 = 0.2002, giving 100.1 x 400.4. An
    // unknown or zero side falls back to 3:2, so 300.3 x 200.2.
    const Case cases[] = {
        {1280, 1000, 500, std::nullopt, {300.3, 150.15}},
        {1280, 500, 2000, std::nullopt, {100.1, 400.4}},
        {1280, 100, 100, std::nullopt, {300.3, 300.3}},
        {1280, std::nullopt, std::nullopt, std::nullopt, {300.3, 200.2}},
        {1280, 0, 500, std::nullopt, {300.3, 200.2}},
        {500, std::nullopt, std::nullopt, std::nullopt, {231, 154}},
        {500, 600, 800, std::nullopt, {231, 308}},
        // A measured size wins over what the server said.
        {1280, 1000, 500, QSize(500, 2000), {100.1, 400.4}},
        {1280, std::nullopt, std::nullopt, QSize(1000, 500), {300.3, 150.15}},
    };
    for (const Case &c : cases) {
        Attachment a = attachment(kImage, UploadStatus::ready, ScanStatus::ready);
        a.width = c.width;
        a.height = c.height;
        const QSizeF size = pictureDisplaySize(a, c.measured, c.window);
        SCOPED_TRACE(QStringLiteral("%1 wide").arg(c.window).toStdString());
        // The sizes come from floating-point scaling, so they are compared with a tolerance.
        EXPECT_NEAR(size.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(size.height(), c.expected.height(), 1e-9);
    }
}

// The rule compares the attachment before and after an update. Becoming ready restarts the
// download though the addresses are unchanged, and so does a preview address that appears later; a
// new file name, or an update that leaves the picture pending, does not.
TEST(AttachmentBodyRules, ADownloadStartsAgainOnNewAddressesOrOnBecomingReady)
{
    const Attachment pending = attachment(kImage, UploadStatus::pending, ScanStatus::pending);
    const Attachment ready = attachment(kImage, UploadStatus::ready, ScanStatus::ready);
    Attachment moved = ready;
    moved.downloadUrl = QStringLiteral("/v1/attachments/a2/download");
    Attachment previewed = ready;
    previewed.previewUrl = QStringLiteral("/v1/attachments/a1/preview");
    Attachment renamed = ready;
    renamed.fileName = QStringLiteral("other name");

    EXPECT_TRUE(pictureDownloadRestarts(pending, ready));
    EXPECT_TRUE(pictureDownloadRestarts(ready, moved));
    EXPECT_TRUE(pictureDownloadRestarts(ready, previewed));
    EXPECT_FALSE(pictureDownloadRestarts(ready, ready));
    EXPECT_FALSE(pictureDownloadRestarts(ready, renamed));
    EXPECT_FALSE(pictureDownloadRestarts(pending, pending));
}
