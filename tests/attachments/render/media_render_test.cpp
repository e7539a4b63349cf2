// The media of messages and their full-window screens in both themes: an attachment body in each
// of its kinds (a downloaded picture, an uploading one, a file row, the uploading and refused
// notices), the video tile ready and blocked, the photo viewer shown and failed, an album's
// gallery, the video player ready and failed, and the avatar editor ready and failed; with their
// sizes, names and keys.

#include "../../ui/kit/render_input.h"
#include "../data/download_fixture.h"
#include "core/platform/app_paths.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/presentation/attachment_image_provider.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/attachments/presentation/avatar_editor_view_model.h"
#include "features/attachments/presentation/photo_viewer_openers.h"
#include "features/attachments/presentation/qml_types/attachment_views.h"
#include "features/attachments/presentation/video_player_view_model.h"
#include "render_harness.h"
#include "temp_dir.h"
#include "ui/kit/qml_types/app_theme.h"

#include <QAccessible>
#include <QBuffer>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

// The QML scene that holds an attachment body. The body's tests find their root bubble in it by
// the name "fixture-bubble".
const QString kBodyFixture = QStringLiteral(QUILLORA_ATTACHMENTS_TEST_QML_DIR "/MediaBodyFixture.qml");

// The name goes into both the picture's file name and the trace of a failure, so it must differ
// between the themes.
struct MediaThemed {
    Brightness brightness;
    const char *name;
};
constexpr MediaThemed kMediaThemes[] = {{Brightness::Light, "light"}, {Brightness::Dark, "dark"}};

// Searches the item itself and then its visual children, depth first, and returns the first match.
// It walks childItems() and not the QObject tree because items made by a view's delegates need not
// be QObject children of the scene. When a name occurs more than once, the starting item decides
// which one is found.
QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem *named(QQuickItem &root, const char *name)
{
    // Starts from the window's content item where there is one, so that items placed beside the
    // scene's root are found as well.
    QQuickItem *top = root.window() ? root.window()->contentItem() : &root;
    return findNamed(top, QString::fromUtf8(name));
}

QString nameOf(QQuickItem *item)
{
    // A null item is accepted and gives an empty name. A check on a missing item then fails on the
    // text and does not crash, so the calls can be nested as nameOf(named(...)).
    QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return face ? face->text(QAccessible::Name) : QString();
}

// A landscape with a sun, so crops and scales show.
QImage drawnPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // The sky runs from a red value of 60 at the top to 200 at the bottom. At the sun's height, 30
    // % down, it is about 102, far below the sun's 242, so a threshold of 200 tells the two apart.
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x3C, 0x7E, 0xC8));
    sky.setColorAt(1, QColor(0xC8, 0xE0, 0xF4));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF2, 0xB8, 0x1C));
    // The centre is at 70 % across and 30 % down, and the pixel checks look for it there. For a
    // 1000 × 500 picture that is (700, 150) with a radius of 60, wide enough to allow for rounding
    // when the picture is scaled.
    painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.3), size.height() * 0.12,
                        size.height() * 0.12);
    painter.setBrush(QColor(0x2F, 0x7D, 0x3A));
    // The ground begins 62 % down and reaches past both sides, while the sun ends at 42 %, so the
    // two never overlap. Moving either one may spoil the pixel checks.
    painter.drawEllipse(QRectF(-size.width() * 0.2, size.height() * 0.62, size.width() * 1.4,
                               size.height()));
    return image;
}

// The bytes are what the fake server or a local file then hands out, so the views go through real
// decoding. PNG is the default as it keeps the colours exact; the avatar test asks for JPEG.
QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A player that opens at once with a two-second clip and never draws a frame.
class StillPlayback final : public VideoPlayback {
public:
    bool isInitialised() const override { return true; }
    bool isPlaying() const override { return false; }
    qint64 positionMs() const override { return 700; }
    qint64 durationMs() const override { return 2000; }
    QString errorDescription() const override { return {}; }
    void play() override {}
    void pause() override {}
    void seek(qint64) override {}
    void setVideoOutput(QObject *) override {}
};

// The media views have no blur or shader of their own: the software run draws and drives them,
// the OpenGL run (a window under Xvfb that need not hold the keyboard) leaves them out.
bool mediaDrawnThroughOpenGl()
{
    // Both conditions must hold: the offscreen platform counts as a software run whatever graphics
    // API the window reports.
    return QQuickWindow::graphicsApi() != QSGRendererInterface::Software
           && qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen");
}

// Serves attachments from the download fixture's file table through a real scope, which the QML
// side reaches by way of the engine. Note that the member called root is the temporary folder,
// while inside the render callbacks the parameter of the same name hides it and is the scene's
// root item.
class MediaRender : public DownloadTest {
protected:
    void SetUp() override
    {
        // Skipped before the base class sets anything up. The constructor has run by then in any
        // case, so the engine is connected and disconnected in a skipped test too.
        if (mediaDrawnThroughOpenGl())
            GTEST_SKIP() << "drawn by the software run";
        DownloadTest::SetUp();
    }

    MediaRender()
    {
        // The engine receives bare pointers to the scope, both for images and for the attachment
        // views. All members are already built when this body runs.
        installAttachmentImages(harness.engine(), &scope);
        AttachmentViews::forEngine(harness.engine())->setScope(&scope);
    }
    ~MediaRender() override
    {
        // The destructor's body runs before any member is destroyed. The scope goes earlier than
        // the harness, so the engine must forget it here or it would hold a pointer to a destroyed
        // object.
        installAttachmentImages(harness.engine(), nullptr);
        AttachmentViews::forEngine(harness.engine())->setScope(nullptr);
    }

    Attachment stored(const QString &id, const QString &mime, const QByteArray &bytes,
                      std::optional<QSize> size = std::nullopt)
    {
        // The file's bytes and its attachment are made together under one id, so the URL and the
        // size always agree with what the server has. Storing the same id again replaces the
        // bytes, which is why the tests can repeat this for each theme.
        files.files.insert(id, bytes);
        Attachment a;
        a.id = id;
        // The id serves as the file name too, so a test that checks the shown name passes that
        // name as the id.
        a.fileName = id;
        a.mimeType = mime;
        a.byteSize = bytes.size();
        a.downloadUrl = apiPath(id);
        a.status = UploadStatus::ready;
        // The attachment starts out uploaded and passed by the scan. Tests for the other states
        // change scanStatus afterwards.
        a.scanStatus = ScanStatus::ready;
        // Without a size the width and height are left as they were, as for an attachment whose
        // measures are unknown.
        if (size) {
            a.width = size->width();
            a.height = size->height();
        }
        return a;
    }

    RenderHarness harness;
    TempDir root;
    // All the app's folders are placed under the temporary one, so saving and copying do not touch
    // the user's own files.
    AppPaths paths = AppPaths::underRoot(root.path());
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(paths, clock);
    AttachmentStagingFolder clipboardCopies{
        PlatformAttachmentClipboard::folderIn(*paths.temporary()), clock};
    PlatformAttachmentClipboard clipboard{&clipboardCopies};
    // Read through the getter each time it is asked for, so a change of this field takes effect at
    // once.
    std::optional<QString> session = QStringLiteral("tok-media");
    // Refers to the downloader, the saver and the clipboard, so it has to stay below them: members
    // are built in the order of declaration and destroyed in reverse.
    AttachmentsScope scope{downloader, *saver, clipboard, [this] { return session; }};
    MediaShapes shapes;
};

enum class BodyShot { Picture, UploadingPicture, FileRow, Uploading, Refused, VideoReady, VideoBlocked };

// The window's size is part of the case because the same picture is drawn in a smaller box in a
// narrow window.
struct BodyCase {
    const char *name;
    BodyShot shot;
    QSize window;
    QSizeF box; // the drawn size of the picture or tile; empty for the others
};

} // namespace

TEST_F(MediaRender, AttachmentBodyInEachKind)
{
    // Each box keeps the shape of its source: 1000 × 500 gives 300.3 × 150.15, or 231 × 115.5 in
    // the narrow window; 600 × 800 gives 300.3 × 400.4; and a 1920 × 1080 video gives 300.3 × 9 /
    // 16 = 168.91875. A new case needs a box worked out in the same way.
    const BodyCase cases[] = {
        {"attachment-body-picture", BodyShot::Picture, {1280, 720}, {300.3, 150.15}},
        {"attachment-body-picture-compact", BodyShot::Picture, {480, 800}, {231, 115.5}},
        {"attachment-body-uploading-picture", BodyShot::UploadingPicture, {1280, 720}, {300.3, 400.4}},
        {"attachment-body-file-row", BodyShot::FileRow, {1280, 720}, {}},
        {"attachment-body-uploading", BodyShot::Uploading, {1280, 720}, {}},
        {"attachment-body-refused", BodyShot::Refused, {1280, 720}, {}},
        {"video-tile-ready", BodyShot::VideoReady, {1280, 720}, {300.3, 168.91875}},
        {"video-tile-blocked", BodyShot::VideoBlocked, {1280, 720}, {300.3, 168.91875}},
    };
    const QByteArray landscape = encoded(drawnPicture({1000, 500}));
    const QString localPicture = root.path() + QStringLiteral("/portrait.png");
    {
        // The inner block closes the file before any view reads it; until then part of the bytes
        // could still be in its buffer.
        QFile file(localPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encoded(drawnPicture({600, 800})));
    }
    for (const MediaThemed &theme : kMediaThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const BodyCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + theme.name);
            Attachment a;
            switch (c.shot) {
            case BodyShot::Picture:
                a = stored(QStringLiteral("photo.png"), QStringLiteral("image/png"), landscape, QSize(1000, 500));
                break;
            case BodyShot::UploadingPicture:
                // Made by hand and not through stored(): the picture is not on the server and has
                // no download URL, so the body can only draw it from the local file.
                a.id = QStringLiteral("local-1");
                a.fileName = QStringLiteral("portrait.png");
                a.mimeType = QStringLiteral("image/png");
                a.localLocator = localPicture;
                a.width = 600;
                a.height = 800;
                break;
            case BodyShot::FileRow:
            case BodyShot::Uploading:
            case BodyShot::Refused:
                // The three kinds share one file and differ only in the result of the scan: ready
                // draws the row, pending the uploading notice and failed the refused one.
                a = stored(QStringLiteral("Отчёт за квартал.pdf"), QStringLiteral("application/pdf"),
                           QByteArray(245'760, 'x'));
                if (c.shot == BodyShot::Uploading)
                    a.scanStatus = ScanStatus::pending;
                if (c.shot == BodyShot::Refused)
                    a.scanStatus = ScanStatus::failed;
                break;
            case BodyShot::VideoReady:
            case BodyShot::VideoBlocked:
                // The bytes are filler and not a real video. The tile's shape comes from the width
                // and height given here.
                a = stored(QStringLiteral("clip.mp4"), QStringLiteral("video/mp4"), QByteArray(3'400'000, 'v'),
                           QSize(1920, 1080));
                a.durationMs = 83'000;
                if (c.shot == BodyShot::VideoBlocked)
                    a.scanStatus = ScanStatus::failed;
                break;
            }
            // Lives on the stack and is handed to the scene as a bare pointer, so it has to
            // outlast the render. It is made anew for each case so that no state carries over.
            AttachmentBodyViewModel body(&scope, shapes, nullptr, {});
            body.setWindowWidth(c.window.width());
            body.setAttachment(a);
            const RenderResult result = harness.render(
                kBodyFixture,
                {.size = c.window,
                 .initialProperties = {{QStringLiteral("body"), QVariant::fromValue<QObject *>(&body)}},
                 .screenshotName = QStringLiteral("%1-%2.png").arg(QLatin1String(c.name), QLatin1String(theme.name)),
                 .prepare = [&](QQuickItem &root) {
                     // The phase alone is not enough: the model can say "shown" before the scene
                     // has made the picture visible. The size check keeps at(1) within the list
                     // while the children are still being made.
                     if (c.shot == BodyShot::Picture) {
                         ASSERT_TRUE(runUntil([&] { return body.picturePhase() == QLatin1String("shown"); }));
                         ASSERT_TRUE(runUntil([&] {
                             QQuickItem *box = named(root, "attachment-picture");
                             return box && box->childItems().size() > 1
                                    && box->childItems().at(1)->isVisible();
                         }));
                     }
                     if (c.shot == BodyShot::UploadingPicture)
                         QTest::qWait(200); // the local file decodes on the pool
                 },
                 .inspect = [&](QQuickItem &root) {
                     QQuickItem *bubble = named(root, "fixture-bubble");
                     ASSERT_NE(bubble, nullptr);
                     // Cases with no expected box have an empty size, so only pictures and video
                     // tiles are measured. The sizes are fractions, so they are compared within
                     // 0.01.
                     if (!c.box.isEmpty()) {
                         EXPECT_NEAR(bubble->width(), c.box.width(), 0.01);
                         EXPECT_NEAR(bubble->height(), c.box.height(), 0.01);
                     }
                     switch (c.shot) {
                     case BodyShot::FileRow: {
                         QQuickItem *row = named(root, "attachment-file-row");
                         ASSERT_NE(row, nullptr);
                         EXPECT_EQ(nameOf(row), a.fileName);
                         EXPECT_LE(row->width(), 400);
                         break;
                     }
                     case BodyShot::VideoReady:
                     case BodyShot::VideoBlocked: {
                         QQuickItem *tile = named(root, "video-tile");
                         ASSERT_NE(tile, nullptr);
                         EXPECT_EQ(nameOf(tile), c.shot == BodyShot::VideoReady
                                                     ? QStringLiteral("Воспроизвести видео")
                                                     : QStringLiteral("Видео не прошло проверку безопасности"));
                         break;
                     }
                     case BodyShot::UploadingPicture:
                         // The picture is already drawn from the local file, yet the sign of an
                         // upload in progress must be there as well.
                         EXPECT_NE(named(root, "optimistic-attachment-loading"), nullptr);
                         break;
                     default:
                         break;
                     }
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            if (c.shot == BodyShot::Picture) {
                // The sun of the picture, at 70 % across and 30 % down the box.
                const QColor sun = QColor::fromRgb(result.pixel(24 + int(c.box.width() * 0.7),
                                                                24 + int(c.box.height() * 0.3)));
                // The sun is 242 in red and 28 in blue, the sky around it about 102 and 213. A
                // picture that is missing, shifted or wrongly cropped therefore fails one of the
                // two checks.
                EXPECT_GT(sun.red(), 200);
                EXPECT_LT(sun.blue(), 100);
            }
            body.dispose();
        }
    }
}

TEST_F(MediaRender, PhotoViewerShownFailedAndTheGallery)
{
    const QByteArray landscape = encoded(drawnPicture({1600, 900}));
    // The viewer is given only a URL, so the bytes go straight into the server's table with no
    // attachment made for them.
    files.files.insert(QStringLiteral("big"), landscape);
    files.files.insert(QStringLiteral("second"), encoded(drawnPicture({800, 1000})));
    const QString viewerSource = photoViewerSource();
    struct Shot {
        const char *name;
        QSize window;
        bool failed;
    };
    const Shot shots[] = {
        {"photo-viewer-shown", {1280, 720}, false},
        {"photo-viewer-shown-compact", {480, 800}, false},
        {"photo-viewer-failed", {1280, 720}, true},
    };
    for (const MediaThemed &theme : kMediaThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const Shot &shot : shots) {
            SCOPED_TRACE(std::string(shot.name) + " " + theme.name);
            // Without a scope there is nothing to download through, so the viewer ends in its
            // failure. That needs no broken file or server error.
            PhotoViewerViewModel viewer(shot.failed ? nullptr : &scope, apiPath(QStringLiteral("big")),
                                        QStringLiteral("Закат над озером.png"),
                                        QStringLiteral("Закат над озером.png"));
            const RenderResult result = harness.render(
                viewerSource,
                {.size = shot.window,
                 .initialProperties = {{QStringLiteral("viewer"), QVariant::fromValue<QObject *>(&viewer)}},
                 .screenshotName = QStringLiteral("%1-%2.png").arg(QLatin1String(shot.name), QLatin1String(theme.name)),
                 .prepare = [&](QQuickItem &root) {
                     // Both outcomes end the loading, so this wait serves the failed shot too.
                     // Only a shown picture needs the second wait, as it becomes visible after the
                     // model is done.
                     ASSERT_TRUE(runUntil([&] { return !viewer.loading(); }));
                     if (!shot.failed) {
                         ASSERT_TRUE(runUntil([&] {
                             QQuickItem *picture = named(root, "photo-viewer-picture");
                             return picture && picture->isVisible();
                         }));
                     }
                     // The screen fades in. A picture taken earlier would mix its colours with the
                     // window behind and upset the pixel checks.
                     ASSERT_TRUE(runUntil([&] { return root.opacity() == 1.0; }));
                 },
                 .inspect = [&](QQuickItem &root) {
                     EXPECT_EQ(nameOf(named(root, "photo-viewer-barrier")), QStringLiteral("Закрыть просмотр"));
                     EXPECT_EQ(nameOf(named(root, "photo-viewer-close")), QStringLiteral("Закрыть"));
                     EXPECT_EQ(nameOf(named(root, "photo-viewer-save")), QStringLiteral("Сохранить"));
                     // There is nothing to save after a failure, but the button stays in place and
                     // is only disabled.
                     EXPECT_EQ(named(root, "photo-viewer-save")->isEnabled(), !shot.failed);
                     if (shot.failed) {
                         EXPECT_EQ(named(root, "photo-viewer-failure")->property("text").toString(),
                                   QStringLiteral("Файл недоступен"));
                     }
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            // At 1280 × 720 the picture is 720 high and the sun lies at (896, 360 - 360 + 216 =
            // 216). At 480 × 800 it is 270 high and centred, so the sun lies at (336, 400 - 135 +
            // 81 = 346). In the failed case even a white window under black at 87 % keeps only 255
            // × 0.13, about 33, which is below the limit of 40.
            if (!shot.failed) {
                // The fitted picture fills the width; its sun sits at 70 % across.
                const int sunY = shot.window.height() / 2 - int(shot.window.width() * 9.0 / 16 / 2)
                                 + int(shot.window.width() * 9.0 / 16 * 0.3);
                const QColor sun = QColor::fromRgb(result.pixel(int(shot.window.width() * 0.7), sunY));
                EXPECT_GT(sun.red(), 200);
            } else {
                // The barrier: black at 87 % over the clear window.
                EXPECT_LT(QColor::fromRgb(result.pixel(640, 600)).lightness(), 40);
            }
            viewer.close();
        }

        SCOPED_TRACE("gallery");
        Attachment first = stored(QStringLiteral("big"), QStringLiteral("image/png"), landscape);
        Attachment second = stored(QStringLiteral("second"), QStringLiteral("image/png"),
                                   files.files.value(QStringLiteral("second")));
        // Opens on index 1, so the second picture must be the first one shown. This tells a start
        // index that is respected from one that is ignored.
        PhotoGalleryModel gallery(&scope, {first, second}, 1, {});
        const RenderResult result = harness.render(
            photoGallerySource(),
            {.size = QSize(1280, 720),
             .initialProperties = {{QStringLiteral("gallery"), QVariant::fromValue<QObject *>(&gallery)}},
             .screenshotName = QStringLiteral("photo-gallery-%1.png").arg(QLatin1String(theme.name)),
             .prepare = [&](QQuickItem &root) {
                 ASSERT_TRUE(runUntil([&] {
                     QQuickItem *page = named(root, "photo-gallery-page-second");
                     // Each page has its own "photo-viewer-picture", so the search begins at the
                     // second picture's page. Searching from the root could find the picture of
                     // the other page.
                     QQuickItem *picture = page ? findNamed(page, QStringLiteral("photo-viewer-picture")) : nullptr;
                     return picture && picture->isVisible();
                 }));
                 ASSERT_TRUE(runUntil([&] { return root.opacity() == 1.0; }));
             },
             .inspect = [&](QQuickItem &root) {
                 QQuickItem *pager = named(root, "photo-gallery-pager");
                 ASSERT_NE(pager, nullptr);
                 EXPECT_EQ(pager->property("currentIndex").toInt(), 1);
                 // Left goes from 1 to 0, a second Left stays at 0 and does not wrap round to the
                 // end, and Right returns to 1.
                 QTest::keyClick(root.window(), Qt::Key_Left);
                 EXPECT_EQ(pager->property("currentIndex").toInt(), 0);
                 QTest::keyClick(root.window(), Qt::Key_Left);
                 EXPECT_EQ(pager->property("currentIndex").toInt(), 0);
                 QTest::keyClick(root.window(), Qt::Key_Right);
                 EXPECT_EQ(pager->property("currentIndex").toInt(), 1);
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
        gallery.close();
    }
}

TEST_F(MediaRender, VideoPlayerReadyAndFailed)
{
    // The literal is split because "f" is a hex digit: written in one piece, the escape would run
    // on as \x18f. The length of 12 is given since the bytes begin with zeros, where a plain C
    // string would already end.
    Attachment clip = stored(QStringLiteral("clip.mp4"), QStringLiteral("video/mp4"),
                             QByteArray("\0\0\0\x18" "ftypmp42", 12) + QByteArray(4000, 'v'));
    // The view model makes its player through this function. The path is ignored, so the filler
    // bytes of the clip are never decoded.
    const auto still = [](const QString &) -> std::unique_ptr<VideoPlayback> {
        return std::make_unique<StillPlayback>();
    };
    for (const MediaThemed &theme : kMediaThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const bool failed : {false, true}) {
            SCOPED_TRACE(std::string(failed ? "error " : "ready ") + theme.name);
            // As with the photo viewer, a null scope brings about the failure. The folder for
            // playback copies lies in the temporary one.
            VideoPlayerViewModel player(failed ? nullptr : &scope, clip,
                                        root.path() + QStringLiteral("/video-playback"), clock, still);
            const RenderResult result = harness.render(
                videoPlayerSource(),
                {.size = QSize(1280, 720),
                 .initialProperties = {{QStringLiteral("player"), QVariant::fromValue<QObject *>(&player)}},
                 .screenshotName = QStringLiteral("video-player-%1-%2.png")
                                       .arg(QLatin1String(failed ? "error" : "ready"), QLatin1String(theme.name)),
                 .prepare = [&](QQuickItem &) {
                     // Waits for either outcome and does not name the expected one; the checks
                     // below then tell ready from failed by what is visible.
                     ASSERT_TRUE(runUntil([&] { return player.state() != QLatin1String("loading"); }));
                 },
                 .inspect = [&](QQuickItem &root) {
                     EXPECT_EQ(nameOf(named(root, "video-player-close")), QStringLiteral("Закрыть видео"));
                     EXPECT_EQ(named(root, "video-player-scrubber")->isVisible(), !failed);
                     EXPECT_EQ(named(root, "video-player-error")->isVisible(), failed);
                     if (failed)
                         EXPECT_EQ(player.headline(), QStringLiteral("Файл недоступен"));
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            // The path is taken before close(), because afterwards the copy must be gone and there
            // may be no source left to ask. After a failure there is no source, the path is empty
            // and the check is left out.
            const QString copy = player.source() ? player.source()->filePath() : QString();
            player.close();
            if (!copy.isEmpty())
                EXPECT_FALSE(QFile::exists(copy));
        }
    }
}

TEST_F(MediaRender, AvatarEditorReadyAndFailed)
{
    const QString picture = root.path() + QStringLiteral("/me.jpg");
    {
        // Closed at the end of the inner block, so the whole JPEG is on disk when the editor opens
        // it.
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encoded(drawnPicture({1000, 500}), "JPEG"));
    }
    // Declared outside both loops, since each editor holds a pointer to it and must not outlive
    // it.
    AttachmentStagingFolder staging(root.path() + QStringLiteral("/staging"), clock);
    for (const MediaThemed &theme : kMediaThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const bool failed : {false, true}) {
            SCOPED_TRACE(std::string(failed ? "failed " : "ready ") + theme.name);
            PickedFile file;
            file.name = QStringLiteral("me.jpg");
            file.mimeType = QStringLiteral("image/jpeg");
            // No file of this name is ever written, so opening it fails.
            file.locator = failed ? root.path() + QStringLiteral("/missing.jpg") : picture;
            AvatarEditorViewModel editor(file, &staging);
            // Opening is finished before the scene is made. The editor is therefore already ready
            // or failed at the first frame, and prepare has only the fade to wait for.
            test::waitFor(editor.open());
            const RenderResult result = harness.render(
                avatarEditorSource(),
                {.size = QSize(1280, 720),
                 .initialProperties = {{QStringLiteral("editor"), QVariant::fromValue<QObject *>(&editor)}},
                 .screenshotName = QStringLiteral("avatar-editor-%1-%2.png")
                                       .arg(QLatin1String(failed ? "failed" : "ready"), QLatin1String(theme.name)),
                 .prepare = [&](QQuickItem &root) {
                     ASSERT_TRUE(runUntil([&] { return root.opacity() == 1.0; }));
                 },
                 .inspect = [&](QQuickItem &root) {
                     QQuickItem *cancel = named(root, "avatar-editor-cancel");
                     QQuickItem *apply = named(root, "avatar-editor-apply");
                     ASSERT_TRUE(cancel && apply);
                     EXPECT_EQ(nameOf(cancel), QStringLiteral("Отмена"));
                     EXPECT_EQ(nameOf(apply), QStringLiteral("Установить фотографию"));
                     // After a failure there is no picture to set, so applying is disabled and the
                     // stage is hidden, while cancelling remains as the way out.
                     EXPECT_EQ(apply->isEnabled(), !failed);
                     QQuickItem *stage = named(root, "avatar-editor-stage");
                     EXPECT_EQ(stage->isVisible(), !failed);
                     if (!failed) {
                         EXPECT_EQ(nameOf(stage), QStringLiteral("Фотография профиля: перетащите и приблизьте"));
                         // 720 less the actions row (48 + 24) and 16, less 48.
                         EXPECT_EQ(stage->width(), 520); // 720 - 72 - 16 - 48 = 584, kept at 520
                         // The view model works out pans from its own idea of the stage's side, so
                         // it has to agree with the width that is really drawn.
                         EXPECT_EQ(editor.stageSide(), stage->width());
                         // The picture is twice as wide as it is high, which leaves it room to
                         // move sideways across the stage. Left must take the pan below zero.
                         QTest::keyClick(root.window(), Qt::Key_Left);
                         EXPECT_LT(editor.pan().x(), 0);
                     }
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            editor.close();
        }
    }
}
