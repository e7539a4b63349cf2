/*
 * Tests the photo viewer's view model through loading, saving and failing, and the choice between
 * opening a single item and a pager. The view model gets its downloader, saver, clipboard and
 * session through one scope, which the fixture assembles over a fake server and a temporary
 * folder. Bytes must have loaded before saving is possible.
 */
#include "core/platform/app_paths.h"
#include "download_fixture.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/attachments/presentation/photo_viewer_view_model.h"
#include "picture_bytes.h"
#include "temp_dir.h"

#include <QFileInfo>

using namespace quillora;
using namespace quillora::test;

namespace {

// Members are built top to bottom, each from those above it: the paths need the root, the saver
// and clipboard need the paths, and the scope needs them all. Destruction runs in reverse, so the
// scope goes before the objects it was given.
class PhotoViewerTest : public DownloadTest {
protected:
    TempDir root;
    AppPaths paths = AppPaths::underRoot(root.path());
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(paths, clock);
    AttachmentStagingFolder clipboardCopies{
        PlatformAttachmentClipboard::folderIn(*paths.temporary()), clock};
    PlatformAttachmentClipboard clipboard{&clipboardCopies};
    std::optional<QString> session = QStringLiteral("tok-viewer");
    // The lambda reads the session member when called, so a test signs out or in just by changing
    // that member.
    AttachmentsScope scope{downloader, *saver, clipboard, [this] { return session; }};
};

Attachment item(const QString &id, const QString &mimeType = QStringLiteral("image/png"))
{
    Attachment a;
    a.id = id;
    a.mimeType = mimeType;
    return a;
}

} // namespace

TEST_F(PhotoViewerTest, DownloadsOnceAndSavesUnderTheSniffedTypesName)
{
    // The bytes are PNG although the viewer is given photo.jpg, which is why the saved file must
    // be called photo.png.
    files.files.insert(QStringLiteral("p1"), pngBytes(40, 30));
    PhotoViewerViewModel viewer(&scope, apiPath(QStringLiteral("p1")), QStringLiteral("photo.jpg"),
                                QStringLiteral("photo.jpg"));
    // Loading is already under way once the constructor returns, and saving stays off until bytes
    // arrive.
    EXPECT_TRUE(viewer.loading());
    EXPECT_FALSE(viewer.canSave());
    test::waitFor(viewer.loaded());
    test::waitFor(viewer.loaded()); // once only
    EXPECT_FALSE(viewer.loading());
    EXPECT_TRUE(viewer.hasBytes());
    EXPECT_EQ(server.requestCount(apiPath(QStringLiteral("p1")), "GET"), 1);

    test::waitFor(viewer.saveNow(std::nullopt));
    ASSERT_TRUE(viewer.notice().startsWith(QStringLiteral("Фото сохранено: ")));
    // The notice is a fixed prefix followed by the full path, so cutting the prefix yields the
    // file to check.
    const QString path = viewer.notice().mid(QStringLiteral("Фото сохранено: ").size());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("photo.png"));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(viewer.saving());
}

TEST_F(PhotoViewerTest, FailuresShowTheirMessage)
{
    // Without a session the load fails before anything is sent, so the server sees no request.
    session.reset();
    PhotoViewerViewModel unsigned_(&scope, apiPath(QStringLiteral("p1")), QStringLiteral("x"), {});
    test::waitFor(unsigned_.loaded());
    EXPECT_EQ(unsigned_.failure(), QStringLiteral("Файл недоступен"));
    EXPECT_FALSE(unsigned_.canSave());
    EXPECT_TRUE(server.requests().isEmpty());

    session = QStringLiteral("tok-viewer");
    files.files.insert(QStringLiteral("junk"), "no picture");
    PhotoViewerViewModel junk(&scope, apiPath(QStringLiteral("junk")), QStringLiteral("x"), {});
    test::waitFor(junk.loaded());
    // The download itself succeeds, since the bytes are not judged while loading. The failure
    // appears only once pictureUndecodable reports that they cannot be shown, and that also turns
    // saving off.
    EXPECT_TRUE(junk.failure().isEmpty());
    junk.pictureUndecodable();
    EXPECT_EQ(junk.failure(), QStringLiteral("Не удалось показать изображение"));
    EXPECT_FALSE(junk.canSave());
}

TEST(GalleryOpening, APagerOnlyForTwoOrMoreItemsHoldingTheTappedOne)
{
    using K = GalleryOpening::Kind;
    const Attachment photo = item(QStringLiteral("a"));
    const Attachment video = item(QStringLiteral("b"), QStringLiteral("video/mp4"));
    const Attachment stranger = item(QStringLiteral("z"), QStringLiteral("video/webm"));
    struct Case {
        const char *name;
        QList<Attachment> items;
        Attachment tapped;
        K kind;
        int start;
    };
    // A pager needs at least two items with the tapped one among them, and starts at its index,
    // here 1. Otherwise the tapped item's own type picks photo or video and the start is 0, even
    // when it is not in the list.
    const Case cases[] = {
        {"one picture", {photo}, photo, K::photo, 0},
        {"one video", {video}, video, K::video, 0},
        {"a picture and a video", {photo, video}, video, K::pager, 1},
        {"tapped item missing", {photo, video}, stranger, K::video, 0},
        {"empty album", {}, photo, K::photo, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const GalleryOpening opening = galleryOpening(c.items, c.tapped);
        EXPECT_EQ(opening.kind, c.kind);
        EXPECT_EQ(opening.start, c.start);
    }
}
