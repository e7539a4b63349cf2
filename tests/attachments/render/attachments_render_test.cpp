// The attachment menu on the desktop (above the attach button, two entries, driven by the
// keyboard) and on a touch platform (the four-row sheet), and the camera sheet opening, live
// (a generated frame through the scripted camera), reviewing a photo and refused, in both
// themes at 1280 x 720 (the review also at 480 x 800), with the keyboard's way through it.

#include "../../ui/kit/render_input.h"
#include "../uploads/scripted_camera.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "features/attachments/presentation/attachment_menu.h"
#include "features/attachments/presentation/camera_sheet_view_model.h"
#include "features/attachments/presentation/quick_file_dialog.h"
#include "render_harness.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/qml_types/ui_kit.h"

#include <QAccessible>
#include <QBuffer>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

const QString kCameraSheet = cameraSheetSource();
// The directory is a string literal supplied by the build, joined to the file name at compile
// time.
const QString kComposer = QStringLiteral(QUILLORA_ATTACHMENTS_TEST_QML_DIR "/ComposerFixture.qml");

struct Themed {
    Brightness brightness;
    const char *name;
};
constexpr Themed kThemes[] = {{Brightness::Light, "light"}, {Brightness::Dark, "dark"}};

// True when the scene graph uses a hardware backend on a real platform. Both conditions are
// needed: the offscreen platform counts as a software run even if the graphics API is not set to
// Software. Tests use this to skip themselves, so that each picture is drawn by one of the two
// runs.
bool openGl()
{
    return QQuickWindow::graphicsApi() != QSGRendererInterface::Software
           && qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen");
}

// Depth-first search through the visual tree, starting with the item itself. It follows
// childItems() and not QObject children, so it also finds items whose QObject parent lies
// elsewhere. The first match wins, and null means no item has the name.
QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

// The search starts at the window's content item when there is a window, because menus and sheets
// may be placed beside the fixture's root and not below it. Callers must check for null.
QQuickItem *findItem(QQuickItem &root, const char *name)
{
    QQuickItem *top = root.window() ? root.window()->contentItem() : &root;
    return findIn(top, QString::fromUtf8(name));
}

// Maps the item's own bounds to scene coordinates, so that positions can be compared with window
// pixels whatever the item's parents are.
QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Reads the name a screen reader would get. An item without an accessible interface gives an empty
// string, which fails the comparison in the test instead of crashing it.
QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name) : QString();
}

// The object name of the item with active focus, or an empty string when nothing has it. The root
// must already be in a window.
QString focusedName(QQuickItem &root)
{
    QQuickItem *focused = root.window()->activeFocusItem();
    return focused ? focused->objectName() : QString();
}

// The id of the request in row 0, needed to dismiss or finish an overlay from outside. The callers
// have one overlay open at a time, so the first row is theirs.
int firstRequestId(const OverlayHost &overlays)
{
    const auto &model = overlays.requestModel();
    return model.data(model.index(0), OverlayRequestModel::IdRole).toInt();
}

// A camera picture: a sky, a hill and a sun left of centre, so mirroring shows.
QImage generatedFrame(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x4A, 0x90, 0xD9));
    sky.setColorAt(1, QColor(0xB8, 0xD8, 0xF0));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0xF5, 0xC5, 0x18));
    painter.setPen(Qt::NoPen);
    // The sun's centre is a quarter of the way across: at 1280 x 720 it lies at (320, 216) with a
    // radius of 72.
    painter.drawEllipse(QPointF(size.width() * 0.25, size.height() * 0.3), size.height() * 0.1,
                        size.height() * 0.1);
    painter.setBrush(QColor(0x3E, 0x8E, 0x41));
    // The ellipse is 1.4 times the picture's width and starts 0.2 to its left, so its ends lie
    // outside the frame. Its top is at 65 percent of the height and its lower part is cut off.
    painter.drawEllipse(QRectF(-size.width() * 0.2, size.height() * 0.65, size.width() * 1.4,
                               size.height()));
    return image;
}

// Encodes in memory, giving the scripted camera the kind of bytes a real photo would arrive in.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(AttachmentsRender, DesktopMenuOpensAboveTheAttachButton)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    // Declared after the harness, so it is destroyed first, while the engine still exists.
    InstalledOverlays installed(harness);
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        // The task is started inside prepare but awaited after the render, so it lives out here.
        // The optional lets it stay empty until then.
        std::optional<QCoro::Task<std::optional<AttachmentChoice>>> chosen;
        const RenderResult result = harness.render(
            kComposer,
            {.size = QSize(1280, 720),
             .screenshotName = QStringLiteral("attachment-menu-desktop-%1.png").arg(QLatin1String(theme.name)),
             .prepare = [&](QQuickItem &root) {
                 stillOverlays(root);
                 chosen.emplace(showAttachmentMenu(installed.host, QPointF(16, 676), true, false));
             },
             .inspect = [&](QQuickItem &root) {
                 QQuickItem *panel = findItem(root, "popup-menu");
                 // A fatal assertion in this lambda leaves only the lambda. The test body goes on,
                 // which is why the result is checked again after the render.
                 ASSERT_NE(panel, nullptr);
                 // 2 entries: 38 x 2 + 16 above the point, and 8 more.
                 const QRectF box = sceneRect(panel);
                 // The panel is 38 x 2 + 16 = 92 high, so its top is at 676 - 92 - 8 = 576.
                 EXPECT_EQ(box.top(), 676 - (38 * 2 + 16) - 8);
                 EXPECT_EQ(box.left(), 16);
                 EXPECT_EQ(box.height(), 38 * 2 + 16);
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
        // The menu is still open when the render returns. Dismissing its request is what completes
        // the task, and a dismissed menu gives no choice; without this the wait below would have
        // nothing to end it.
        installed.host.dismiss(firstRequestId(installed.host));
        EXPECT_FALSE(test::waitFor(std::move(*chosen)).has_value());
    }
}

TEST(AttachmentsRender, TheMenuTakesArrowsEnterAndEscape)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    // Each row is a key sequence and the choice it must end in. Return, Enter and Space all
    // activate an entry. Up as the first key lands on the last of the two entries, and Escape
    // gives no choice even after an entry was reached.
    const struct {
        const char *name;
        QList<int> keys;
        std::optional<AttachmentChoice> choice;
    } cases[] = {
        {"down enter", {Qt::Key_Down, Qt::Key_Return}, AttachmentChoice::document},
        {"down down enter", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, AttachmentChoice::snippet},
        {"up wraps", {Qt::Key_Up, Qt::Key_Space}, AttachmentChoice::snippet},
        {"escape", {Qt::Key_Down, Qt::Key_Escape}, std::nullopt},
    };
    RenderHarness harness;
    InstalledOverlays installed(harness);
    AppTheme::forEngine(harness.engine())->showBrightness(Brightness::Light);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QCoro::Task<std::optional<AttachmentChoice>>> chosen;
        const RenderResult result = harness.render(
            kComposer,
            {.size = QSize(1280, 720),
             .screenshotName = QStringLiteral("attachment-menu-keys.png"),
             .prepare = [&](QQuickItem &root) {
                 stillOverlays(root);
                 chosen.emplace(showAttachmentMenu(installed.host, QPointF(16, 676), true, false));
             },
             .inspect = [&](QQuickItem &root) {
                 QQuickWindow *window = root.window();
                 // Focus reaches the menu through the event loop. Keys sent before an item has
                 // focus would not get to the menu, so the test waits first.
                 ASSERT_TRUE(runUntil([&] { return window->activeFocusItem() != nullptr; }));
                 for (qsizetype i = 0; i < c.keys.size(); ++i) {
                     QTest::keyClick(window, Qt::Key(c.keys.at(i)));
                     // The first arrow down reaches the first entry.
                     if (i == 0 && c.keys.at(0) == Qt::Key_Down)
                         EXPECT_EQ(accessibleName(window->activeFocusItem()), QStringLiteral("Файл"));
                 }
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
        // No dismiss is needed here: the last key of each row has already closed the menu and
        // completed the task.
        EXPECT_EQ(test::waitFor(std::move(*chosen)), c.choice);
    }
}

TEST(AttachmentsRender, TouchSheetListsFourRows)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    InstalledOverlays installed(harness);
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        std::optional<QCoro::Task<std::optional<AttachmentChoice>>> chosen;
        const RenderResult result = harness.render(
            kComposer,
            {.size = QSize(1280, 720),
             .screenshotName = QStringLiteral("attachment-menu-touch-%1.png").arg(QLatin1String(theme.name)),
             .prepare = [&](QQuickItem &root) {
                 stillOverlays(root);
                 // The last argument asks for the touch sheet in place of the popup. The point is
                 // the same as on the desktop, yet the sheet stands on the window's bottom edge,
                 // as the last check shows.
                 chosen.emplace(showAttachmentMenu(installed.host, QPointF(16, 676), true, true));
             },
             .inspect = [&](QQuickItem &root) {
                 const char *rows[] = {"attachment-sheet-camera", "attachment-sheet-media",
                                       "attachment-sheet-document", "attachment-sheet-snippet"};
                 const char *labels[] = {"Сфотографировать", "Фото или видео", "Документ", "Сниппет"};
                 // A negative value marks that there is no row above yet, so the first row is not
                 // compared with anything.
                 double top = -1;
                 for (int i = 0; i < 4; ++i) {
                     QQuickItem *row = findItem(root, rows[i]);
                     ASSERT_NE(row, nullptr) << rows[i];
                     EXPECT_EQ(accessibleName(row), QString::fromUtf8(labels[i]));
                     const QRectF box = sceneRect(row);
                     // 16 above and below a 15 px label on a 1.3 line: 52 (20 rounded).
                     EXPECT_EQ(box.height(), 16 + 20 + 16);
                     // Rows must touch without a gap: each starts exactly 52 px below the one
                     // before. With the last check this fixes the whole stack, whose final row
                     // starts at 720 - 8 - 52 = 660.
                     if (top >= 0)
                         EXPECT_EQ(box.top(), top + 52);
                     top = box.top();
                 }
                 // The rows and 8 px stand on the window's bottom edge.
                 EXPECT_EQ(top + 52 + 8, 720);
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
        // Finishing the request with a row's string stands in for a tap on it. The string must be
        // turned back into the matching choice, unlike a dismissal, which gives none.
        installed.host.finish(firstRequestId(installed.host), QStringLiteral("media"));
        EXPECT_EQ(test::waitFor(std::move(*chosen)), AttachmentChoice::media);
    }
}

namespace {

enum class SheetState { Opening, Live, Review, Refused };

// One picture to draw: the state to reach, the window size, and a name used both in the trace and
// in the screenshot's file name.
struct SheetShot {
    const char *name;
    SheetState state;
    QSize size;
};

// Drives a camera sheet into `state` with a scripted camera.
void drive(CameraSheetViewModel &sheet, ScriptedCamera &camera, SheetState state)
{
    sheet.start();
    // An opening sheet has to be left before the wait, because its held camera gives no answer and
    // the wait would fail.
    if (state == SheetState::Opening)
        return;
    ASSERT_TRUE(runUntil([&] { return !sheet.opening(); }));
    if (state == SheetState::Review) {
        sheet.shoot();
        // The photo arrives after shoot() returns, so the review state is reached only once the
        // image is there.
        ASSERT_TRUE(runUntil([&] { return !sheet.photo().isNull(); }));
    }
    Q_UNUSED(camera);
}

} // namespace

TEST(AttachmentsRender, CameraSheetInEachState)
{
    // The compact review is there for the letterbox: the same portrait photo gets its bars above
    // and below instead of at the sides.
    const SheetShot shots[] = {
        {"camera-sheet-opening", SheetState::Opening, {1280, 720}},
        {"camera-sheet-live", SheetState::Live, {1280, 720}},
        {"camera-sheet-review", SheetState::Review, {1280, 720}},
        {"camera-sheet-refused", SheetState::Refused, {1280, 720}},
        {"camera-sheet-review-compact", SheetState::Review, {480, 800}},
    };
    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const SheetShot &shot : shots) {
            SCOPED_TRACE(std::string(shot.name) + " " + theme.name);
            // The live picture goes through the video output, which only the OpenGL run draws;
            // the other states are drawn by the software run.
            if (openGl() != (shot.state == SheetState::Live))
                continue;
            // Each shot gets a new camera and sheet, so no answer or photo carries over from the
            // shot before.
            ScriptedCamera camera;
            if (shot.state == SheetState::Refused) {
                camera.answerRefusal(CameraRefusal::denied);
            } else if (shot.state == SheetState::Opening) {
                // The request stays unanswered, which keeps the spinner on screen for as long as
                // the render takes.
                camera.hold();
            } else {
                auto stream = camera.answerStream(true, generatedFrame(QSize(1280, 720)));
                // The live frame is landscape and the photo portrait, so the review has bars to
                // check and cannot be confused with the live picture.
                stream->frameBytes = pngOf(generatedFrame(QSize(1080, 1440)));
            }
            // The sheet refers to the camera, so it is declared after it and destroyed before it.
            CameraSheetViewModel sheet(camera, std::make_unique<CameraPreview>());
            drive(sheet, camera, shot.state);
            const RenderResult result = harness.render(
                kCameraSheet,
                {.size = shot.size,
                 .initialProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(&sheet)}},
                 .screenshotName = QStringLiteral("%1-%2.png").arg(QLatin1String(shot.name), QLatin1String(theme.name)),
                 .prepare = [&](QQuickItem &) {
                     // The cast gives null when the preview has no scripted stream as its source,
                     // so shots without a live stream pass through here untouched. The frame is
                     // sent in prepare, when the page with its video output exists.
                     if (auto stream = std::dynamic_pointer_cast<ScriptedStream>(sheet.preview()->source()))
                         stream->showPicture();
                 },
                 .inspect = [&](QQuickItem &root) {
                     // The close button is checked before the switch because it must be present,
                     // named and in the same corner in every state.
                     QQuickItem *close = findItem(root, "camera-close");
                     ASSERT_NE(close, nullptr);
                     EXPECT_EQ(accessibleName(close), QStringLiteral("Закрыть"));
                     EXPECT_EQ(sceneRect(close).topLeft(), QPointF(16, 16));
                     QQuickItem *flip = findItem(root, "camera-flip");
                     QQuickItem *shutter = findItem(root, "camera-shutter");
                     QQuickItem *again = findItem(root, "camera-again");
                     QQuickItem *use = findItem(root, "camera-use");
                     QQuickItem *photo = findItem(root, "camera-shot");
                     QQuickItem *refusal = findItem(root, "camera-refusal");
                     QQuickItem *preview = findItem(root, "camera-preview");
                     // All the controls exist in each state and differ only in visibility. A
                     // missing item is therefore an error, and the checks below can use the
                     // pointers freely.
                     ASSERT_TRUE(flip && shutter && again && use && photo && refusal && preview);
                     switch (sheet.view()) {
                     case CameraSheetViewModel::View::Live:
                         EXPECT_TRUE(preview->isVisible());
                         EXPECT_TRUE(flip->isVisible());
                         EXPECT_EQ(accessibleName(flip), QStringLiteral("Задняя камера"));
                         EXPECT_TRUE(shutter->isVisible());
                         EXPECT_EQ(accessibleName(shutter), QStringLiteral("Снять"));
                         // The shutter's lower edge stays 32 px above the window's bottom: at 720
                         // that is 688.
                         EXPECT_EQ(sceneRect(shutter).bottom(), shot.size.height() - 32);
                         break;
                     case CameraSheetViewModel::View::Photo:
                         EXPECT_TRUE(photo->isVisible());
                         EXPECT_FALSE(flip->isVisible());
                         EXPECT_FALSE(shutter->isVisible());
                         EXPECT_TRUE(again->isVisible() && use->isVisible());
                         EXPECT_EQ(accessibleName(again), QStringLiteral("Переснять"));
                         EXPECT_EQ(accessibleName(use), QStringLiteral("Отправить"));
                         // Retaking stands to the left of sending, with no overlap.
                         EXPECT_LT(sceneRect(again).right(), sceneRect(use).left());
                         break;
                     case CameraSheetViewModel::View::Refusal:
                         EXPECT_TRUE(refusal->isVisible());
                         EXPECT_EQ(refusal->property("text").toString(), kCameraDeniedText);
                         EXPECT_FALSE(flip->isVisible() || shutter->isVisible() || again->isVisible());
                         break;
                     case CameraSheetViewModel::View::Spinner:
                         EXPECT_FALSE(preview->isVisible() || shutter->isVisible());
                         break;
                     }
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            // Black in both themes around the picture and away from the controls; the photo is
            // letterboxed (portrait: bars at the sides of a wide window, above and below in the
            // compact one), the live picture covers the page.
            const bool wide = shot.size.width() > shot.size.height();
            // A 1080 x 1440 photo fitted into 1280 x 720 becomes 540 x 720 and leaves 370 px on
            // each side, so x = 8 is in a bar. In 480 x 800 it becomes 480 x 640 and leaves 80 px
            // above and below, so y = 8 is. The other states are probed at the middle of the
            // width, 100 px down.
            const QPoint bar = shot.state != SheetState::Review ? QPoint(shot.size.width() / 2, 100)
                               : wide ? QPoint(8, shot.size.height() / 2)
                                      : QPoint(shot.size.width() / 2, 8);
            if (shot.state != SheetState::Live)
                EXPECT_EQ(result.pixel(bar.x(), bar.y()), 0x000000u);
            else
                EXPECT_NE(result.pixel(bar.x(), bar.y()), 0x000000u);
            // Black bars alone would also pass on an empty page, so the centre must show the
            // photo.
            if (shot.state == SheetState::Review)
                EXPECT_NE(result.pixel(shot.size.width() / 2, shot.size.height() / 2), 0x000000u);
            // Answers the request held since the start, so that it does not stay pending when the
            // sheet and the camera go out of scope.
            if (shot.state == SheetState::Opening)
                camera.release({nullptr, CameraRefusal::failed, false});
        }
    }
}

TEST(AttachmentsRender, CameraSheetKeyboardGoesCloseSwitchShutterAndReviewButtons)
{
    if (openGl())
        GTEST_SKIP() << "driven by the software run";
    RenderHarness harness;
    AppTheme::forEngine(harness.engine())->showBrightness(Brightness::Dark);
    ScriptedCamera camera;
    auto stream = camera.answerStream(true);
    stream->frameBytes = pngOf(generatedFrame(QSize(400, 300)));
    CameraSheetViewModel sheet(camera, std::make_unique<CameraPreview>());
    // The sheet is live before the page is created, so the page starts with the switch and the
    // shutter already available to Tab.
    drive(sheet, camera, SheetState::Live);
    const RenderResult result = harness.render(
        kCameraSheet,
        {.size = QSize(1280, 720),
         .initialProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(&sheet)}},
         .screenshotName = QStringLiteral("camera-sheet-keys.png"),
         .inspect = [&](QQuickItem &root) {
             QQuickWindow *window = root.window();
             // The close button takes focus by itself. Waiting for it gives the Tab sequence a
             // known starting point.
             ASSERT_TRUE(runUntil([&] { return focusedName(root) == QLatin1String("camera-close"); }));
             QTest::keyClick(window, Qt::Key_Tab);
             EXPECT_EQ(focusedName(root), QStringLiteral("camera-flip"));
             QTest::keyClick(window, Qt::Key_Tab);
             EXPECT_EQ(focusedName(root), QStringLiteral("camera-shutter"));
             QTest::keyClick(window, Qt::Key_Return); // takes the photo
             // The photo arrives through the event loop. The next Tab would still meet the live
             // controls if it were sent earlier.
             ASSERT_TRUE(runUntil([&] { return sheet.photoBytes().has_value(); }));
             // The shutter that had focus is hidden in the review, and the order starts again at
             // the close button, now followed by the two review buttons.
             QTest::keyClick(window, Qt::Key_Tab);
             EXPECT_EQ(focusedName(root), QStringLiteral("camera-close"));
             QTest::keyClick(window, Qt::Key_Tab);
             EXPECT_EQ(focusedName(root), QStringLiteral("camera-again"));
             QTest::keyClick(window, Qt::Key_Tab);
             EXPECT_EQ(focusedName(root), QStringLiteral("camera-use"));
             // Escape closes the sheet even with a photo under review. The check after the render
             // makes sure that closing also stops the camera stream.
             QTest::keyClick(window, Qt::Key_Escape);
             EXPECT_FALSE(sheet.isShown());
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
    EXPECT_TRUE(stream->stopped);
}

TEST(AttachmentsRender, TheFileDialogOpensOverTheWindowAndGivesItsAnswer)
{
    if (openGl())
        GTEST_SKIP() << "driven by the software run";
    RenderHarness harness;
    const RenderResult result = harness.render(
        kComposer,
        {.size = QSize(1280, 720),
         .screenshotName = QStringLiteral("attachment-file-dialog.png"),
         .inspect = [&](QQuickItem &root) {
             // The window is passed as a function, so it is looked up when asked for. The later
             // check on parentWindow shows that the dialog is attached to it.
             QuickFileDialog dialogs(harness.engine(), [&root] { return root.window(); });
             const QStringList filters{QStringLiteral("Фото и видео (*.png *.jpg)")};
             // The call runs as far as opening the dialog before it returns, so the dialog can be
             // examined while the answer is still pending.
             auto chosen = dialogs.chooseFiles(QStringLiteral("Фото или видео"), filters);
             QObject *dialog = dialogs.openDialog();
             ASSERT_NE(dialog, nullptr);
             EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("Фото или видео"));
             EXPECT_EQ(dialog->property("nameFilters").toStringList(), filters);
             EXPECT_EQ(dialog->property("parentWindow").value<QWindow *>(), root.window());
             // One dialog at a time.
             EXPECT_TRUE(test::waitFor(dialogs.chooseFiles(QStringLiteral("Файл"), {})).isEmpty());
             QMetaObject::invokeMethod(dialog, "reject");
             EXPECT_TRUE(test::waitFor(std::move(chosen)).isEmpty());
             // The answer may come before the dialog is gone. As long as one is open a further
             // request gets an empty list, so the next part has to wait for it to go.
             ASSERT_TRUE(runUntil([&] { return dialogs.openDialog() == nullptr; }));

             auto picked = dialogs.chooseFiles(QStringLiteral("Файл"), {});
             dialog = dialogs.openDialog();
             ASSERT_NE(dialog, nullptr);
             // The folder removes itself and the report when the lambda ends, so the file exists
             // for as long as the dialog refers to it.
             QTemporaryDir folder;
             QFile report(folder.filePath(QStringLiteral("report.pdf")));
             ASSERT_TRUE(report.open(QIODevice::WriteOnly));
             report.close();
             const QUrl file = QUrl::fromLocalFile(report.fileName());
             // The person picks the file, and the dialog announces its answer.
             dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder.path()));
             dialog->setProperty("selectedFile", file);
             // Raises the signal directly, so the answer is read from selectedFile without a click
             // in the dialog.
             QMetaObject::invokeMethod(dialog, "accepted");
             EXPECT_EQ(test::waitFor(std::move(picked)), QList<QUrl>{file});
             ASSERT_TRUE(runUntil([&] { return dialogs.openDialog() == nullptr; }));
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

TEST(AttachmentsRender, TakePhotographOpensTheSheetOverTheWholeWindow)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    InstalledOverlays installed(harness);
    AppTheme::forEngine(harness.engine())->showBrightness(Brightness::Light);
    ScriptedCamera camera;
    // Refused for a missing camera, where the other test uses a denied one: the two reasons have
    // different texts.
    camera.answerRefusal(CameraRefusal::missing);
    std::optional<QCoro::Task<std::optional<QByteArray>>> taking;
    const RenderResult result = harness.render(
        kComposer,
        {.size = QSize(1280, 720),
         .screenshotName = QStringLiteral("camera-sheet-in-window.png"),
         .prepare = [&](QQuickItem &root) {
             stillOverlays(root);
             // The sheet makes its own preview through the factory. As with the menus, the task is
             // started here and awaited after the render.
             taking.emplace(takePhotograph(installed.host, camera,
                                           [] { return std::make_unique<CameraPreview>(); }));
         },
         .inspect = [&](QQuickItem &root) {
             QQuickItem *refusal = findItem(root, "camera-refusal");
             ASSERT_NE(refusal, nullptr);
             // The refusal reaches the page through the event loop, so the item exists before it
             // is visible.
             ASSERT_TRUE(runUntil([&] { return refusal->isVisible(); }));
             EXPECT_EQ(refusal->property("text").toString(), kCameraMissingText);
             QQuickItem *page = refusal->parentItem();
             // The refusal's parent is the page itself, and it must fill all of the 1280 x 720
             // window. The modal barrier stays hidden behind it.
             EXPECT_EQ(sceneRect(page), QRectF(0, 0, 1280, 720));
             EXPECT_EQ(findItem(root, "modal-barrier")->isVisible(), false);
             // Escape closes the page with nothing.
             QQuickWindow *window = root.window();
             ASSERT_TRUE(runUntil([&] { return window->activeFocusItem() != nullptr; }));
             QTest::keyClick(window, Qt::Key_Escape);
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
    EXPECT_FALSE(test::waitFor(std::move(*taking)).has_value());
    // Closing must also take the request out of the host, or the page would remain over the
    // composer.
    EXPECT_EQ(installed.host.requestModel().rowCount(), 0);
    // A page drawn black over the composer: nothing of the window shows through.
    EXPECT_EQ(result.pixel(640, 100), 0x000000u);
}
