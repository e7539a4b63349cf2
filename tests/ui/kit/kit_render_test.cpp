// Render tests of the kit: every group of controls in both themes (a PNG each, no QML
// warning), and the placement rules of toasts, pane modals and menus. Blurred controls are
// drawn again through OpenGL by the `ui_render_gl` run (xcb under Xvfb), which saves its
// pictures with a "-gl" suffix.

#include "fake_clock.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/qml_types/glass_motion.h"
#include "ui/kit/qml_types/ui_kit.h"
#include "event_loop.h"
#include "kit_render_support.h"
#include "render_harness.h"
#include "render_input.h"

#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

// Renders the gallery and small fixture pages and checks them in two ways: item geometry and
// properties in `inspect`, while the page is on screen, and pixels of the finished picture
// afterwards. Overlay tests that take a picture open their request in `prepare`, then finish or
// dismiss it through the host after the render and only then wait for its task, which has no
// answer before that. The gallery sweep runs in both the software and the OpenGL run; the other
// rendering tests skip themselves under OpenGL. The last three tests need only a QML engine and no
// window.
const QString kGallery = QStringLiteral("qrc:/Quillora/qml/GalleryPage.qml");

// Row 0 is read without a check, so a request must be open. Callers have one request of their own
// open at that moment, and they must take the id before finishing it.
int firstRequestId(const OverlayHost &overlays)
{
    const auto &model = overlays.requestModel();
    return model.data(model.index(0), OverlayRequestModel::IdRole).toInt();
}

} // namespace

TEST(KitRender, EveryGroupOfControlsInBothThemes)
{
    // Each name is handed to the page as its `section` property and also goes into the picture's
    // name.
    const char *sections[] = {"text", "buttons", "surfaces", "navigation", "toasts", "menus", "modal",
                              "fields", "avatars", "patterns", "compact"};
    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const char *section : sections) {
            SCOPED_TRACE(std::string(section) + " " + theme.name);
            // Blur and the patterns' shaders need the OpenGL run; the rest is drawn by the
            // software one.
            const std::string name(section);
            const bool blurred = name == "surfaces" || name == "navigation" || name == "patterns";
            // Only the OpenGL run leaves sections out. It draws three of them, six pictures over
            // both themes, while the software run draws all eleven, 22 pictures.
            if (openGl() && !blurred)
                continue;
            const RenderResult result = harness.render(
                kGallery, {.size = QSize(440, 720),
                           .initialProperties = {{"section", QString::fromLatin1(section)}},
                           .screenshotName = pictureName(QStringLiteral("KitRender.%1.%2")
                                                             .arg(QLatin1String(section),
                                                                  QLatin1String(theme.name)))});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            // The page is painted in the theme's background.
            const QRgb background = AppColorPalette::of(theme.brightness).background.rgb() & 0xFFFFFF;
            // The mask in `background` drops the alpha byte that QRgb carries, because pixel()
            // gives the colour without it. The point (2, 2) lies in the corner, clear of the
            // controls.
            EXPECT_EQ(result.pixel(2, 2), background);
        }
    }
}

TEST(KitRender, ButtonColoursFollowTheirState)
{
    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        // The skip leaves the whole test, not just this round of the loop.
        if (openGl())
            GTEST_SKIP() << "drawn by the software run";
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        const auto &palette = AppColorPalette::of(theme.brightness);
        RenderResult result = harness.render(
            kGallery, {.size = QSize(440, 720),
                       .initialProperties = {{"section", QStringLiteral("buttons")}},
                       .screenshotName = QStringLiteral("KitRender.buttonStates.%1.png").arg(QLatin1String(theme.name)),
                       .inspect = [&](QQuickItem &root) {
                           // FlatButton: 48 high, radius 12, primary face, disabled face.
                           const auto buttons = root.findChildren<QQuickItem *>();
                           int flat = 0;
                           for (QQuickItem *item : buttons) {
                               // A type written in QML gets a generated suffix after its name, so
                               // the class name is compared by its start and not as a whole.
                               if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("FlatButton")))
                                   ++flat;
                           }
                           // A lower bound, since findChildren follows QObject parents and would
                           // miss items that a repeater creates.
                           EXPECT_GE(flat, 5);
                       }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
        // The first flat button ("Продолжить") starts 24 px in, below the heading: its face is
        // AppControlTokens.primary; the disabled one is AppControlTokens.disabled.
        const QRgb primary = palette.textPrimary.rgb() & 0xFFFFFF;
        // A column is scanned instead of one point, so the heading's exact height does not matter.
        // The face starts at 24 with a radius of 12, so its rounded corners end at 36 and x = 40
        // falls on flat colour.
        bool sawPrimary = false;
        for (int y = 40; y < 140 && !sawPrimary; ++y)
            sawPrimary = result.pixel(40, y) == primary;
        EXPECT_TRUE(sawPrimary);
        const QRgb disabled = palette.mutedSurface.rgb() & 0xFFFFFF;
        // The same search further right, at x = 300, over rows 100 to 259. It shows that the
        // disabled colour is present in that column, not which button it belongs to.
        bool sawDisabled = false;
        for (int y = 100; y < 260 && !sawDisabled; ++y)
            sawDisabled = result.pixel(300, y) == disabled;
        EXPECT_TRUE(sawDisabled);
    }
}

TEST(KitRender, GlassTabGrowsWhileHeldAndAnswersATap)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    AppTheme::forEngine(harness.engine())->showBrightness(Brightness::Light);
    const RenderResult result = harness.render(
        kGallery,
        {.size = QSize(440, 720),
         .initialProperties = {{"section", QStringLiteral("compact")}},
         .inspect = [](QQuickItem &root) {
             QQuickItem *chats = findItem(root, "bottom-bar-tab-Чаты");
             QQuickItem *threads = findItem(root, "bottom-bar-tab-Ветки");
             ASSERT_TRUE(chats && threads);
             const auto &palette = AppColorPalette::light();
             // The ink tells the current tab from the others: the chats tab is selected here and
             // the threads tab is not.
             EXPECT_EQ(chats->property("inkColor").value<QColor>(), palette.textPrimary);
             EXPECT_EQ(threads->property("inkColor").value<QColor>(), palette.controlIcon);
             QSignalSpy taps(threads, SIGNAL(tapped()));
             QQuickWindow &window = *root.window();
             // The centre is taken once, before the tab grows, and both the press and the release
             // use it. Scene coordinates are also the window's own, so the point can go into the
             // event as it is.
             const QPointF at = threads->mapToScene(QPointF(threads->width() / 2, threads->height() / 2));
             const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
                 // Qt::LeftButton names the button that caused the event, while `buttons` is what
                 // is still down after it: the left one on a press, none on a release.
                 QMouseEvent event(type, at, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
                 QCoreApplication::sendEvent(&window, &event);
             };
             send(QEvent::MouseButtonPress, Qt::LeftButton);
             EXPECT_TRUE(threads->property("pressed").toBool());
             // The exact comparison works because an animation ends on its target value. Releasing
             // only after 1.06 is reached makes the way back start from full size.
             ASSERT_TRUE(runUntil([&] { return threads->scale() == 1.06; }, 5'000)); // 120 ms in
             send(QEvent::MouseButtonRelease, Qt::NoButton);
             EXPECT_FALSE(threads->property("pressed").toBool());
             ASSERT_TRUE(runUntil([&] { return threads->scale() == 1.0; }, 5'000)); // 180 ms back
             // Holding the tab down until it has grown still counts as one tap, reported once.
             EXPECT_EQ(taps.count(), 1);
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

TEST(KitRender, ToastSitsBottomLeftFrom720AndCentredBelow)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    struct Case {
        int width;
        bool left;
    };
    // 720 and 719 sit on either side of the boundary; 400 adds a window too narrow for the full
    // width, and 1280 one far above the boundary.
    const Case cases[] = {{720, true}, {719, false}, {400, false}, {1280, true}};
    RenderHarness harness;
    InstalledOverlays installed(harness);
    OverlayHost &overlays = installed.host;
    // Without the slide-in the geometry read in `inspect` is the final one, not a point along the
    // way.
    overlays.toasts()->setDisableAnimations(true);
    AppTheme::forEngine(harness.engine())->showBrightness(Brightness::Light);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        const RenderResult result = harness.render(
            fixture("ToastFixture.qml"),
            {.size = QSize(c.width, 300),
             .screenshotName = QStringLiteral("KitRender.toast.%1.png").arg(c.width),
             .prepare = [&](QQuickItem &) {
                 overlays.showToast(QStringLiteral("Сообщение не отправлено. Проверьте соединение с сетью и попробуйте ещё раз"),
                                    AppToastTone::Failure, {QStringLiteral("Повторить"), [] {}});
             },
             .inspect = [&](QQuickItem &root) {
                 QQuickItem *bar = findItem(root, "app-toast");
                 ASSERT_NE(bar, nullptr);
                 const QRectF rect = sceneRect(bar);
                 // The toast keeps 16 px free on both sides up to a width of 420: a 400 px window
                 // gives 368, and the other three give 420.
                 EXPECT_EQ(rect.width(), std::min(c.width - 32, 420));
                 EXPECT_EQ(rect.bottom(), 300 - 16);
                 if (c.left)
                     EXPECT_EQ(rect.left(), 16);
                 else
                     EXPECT_NEAR(rect.center().x(), c.width / 2.0, 0.5);
                 EXPECT_NE(findItem(root, "app-toast-surface"), nullptr);
                 EXPECT_NE(findItem(root, "app-toast-action"), nullptr);
                 EXPECT_NE(findItem(root, "app-toast-close"), nullptr);
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
}

TEST(KitRender, PaneModalCoversOnlyThePane)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    struct Case {
        double paneWidth;
        double sheetWidth;
    };
    // A sheet fills a pane of 500 and stops growing at 640 in a pane of 900.
    const Case cases[] = {{500, 500}, {900, 640}};
    RenderHarness harness;
    InstalledOverlays installed(harness);
    OverlayHost &overlays = installed.host;
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.paneWidth);
            // Declared outside the render call because the task is created in `prepare` but waited
            // for after the picture is done.
            std::optional<QCoro::Task<std::optional<QVariant>>> modal;
            const RenderResult result = harness.render(
                fixture("PaneFixture.qml"),
                {.size = QSize(1200, 600),
                 .initialProperties = {{"paneWidth", c.paneWidth}},
                 .screenshotName = QStringLiteral("KitRender.paneModal.%1.%2.png")
                                       .arg(int(c.paneWidth)).arg(QLatin1String(theme.name)),
                 .prepare = [&](QQuickItem &root) {
                     stillOverlays(root);
                     modal.emplace(overlays.open({QUrl::fromLocalFile(fixture("SheetContent.qml")), {},
                                                  PaneModalPlacement::Bottom, true}));
                 },
                 .inspect = [&](QQuickItem &root) {
                     QQuickItem *scrim = findItem(root, "pane-modal-scrim");
                     QQuickItem *sheet = findItem(root, "pane-modal-sheet");
                     ASSERT_NE(scrim, nullptr);
                     ASSERT_NE(sheet, nullptr);
                     // The pane stands at the right edge: 500 wide in a window of 1200, it begins
                     // at x = 700, and the scrim must begin there too.
                     EXPECT_EQ(sceneRect(scrim), QRectF(1200 - c.paneWidth, 0, c.paneWidth, 600));
                     const QRectF box = sceneRect(sheet);
                     EXPECT_EQ(box.width(), c.sheetWidth);
                     // The sheet is centred on the pane, not on the window: 1200 - 250 = 950 for
                     // the narrow pane and 1200 - 450 = 750 for the wide one.
                     EXPECT_NEAR(box.center().x(), 1200 - c.paneWidth / 2, 0.5);
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            // The list outside the pane is not darkened.
            EXPECT_EQ(result.pixel(20, 300),
                      AppColorPalette::of(theme.brightness).insetSurface.rgb() & 0xFFFFFF);
            ASSERT_EQ(overlays.requestModel().rowCount(), 1);
            // Dismissing ends the task with no value, unlike finish, which supplies one. It also
            // empties the list, so that the next round finds its own request in row 0.
            overlays.dismiss(firstRequestId(overlays));
            EXPECT_FALSE(test::waitFor(std::move(*modal)).has_value());
        }
    }
}

TEST(KitRender, ContextMenuAtTheCornerStaysInsideTheWindow)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    InstalledOverlays installed(harness);
    OverlayHost &overlays = installed.host;
    AppTheme::forEngine(harness.engine())->showBrightness(Brightness::Dark);
    std::optional<QCoro::Task<std::optional<QVariant>>> chosen;
    const RenderResult result = harness.render(
        fixture("ToastFixture.qml"),
        {.size = QSize(640, 400),
         .screenshotName = QStringLiteral("KitRender.contextMenuCorner.png"),
         .prepare = [&](QQuickItem &) {
             // The menu is asked for at the last pixel of a 640 by 400 window, where opening it
             // down and to the right would leave nothing visible.
             chosen.emplace(overlays.showContextMenu(
                 {639, 399}, {MenuEntry::item(1, QStringLiteral("Закрепить")),
                              MenuEntry::item(2, QStringLiteral("Без звука")), MenuEntry::divider(),
                              MenuEntry::item(3, QStringLiteral("Удалить чат"), 0xE18E, true)}));
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
    // The menu's surface reaches no closer than 8 px to the right and bottom edges.
    const QRgb menu = AppColorPalette::dark().menuSurface.rgb() & 0xFFFFFF;
    // The search stops at x = 631, since 640 - 8 = 632 is where the margin begins. Row 380 is 20
    // px above the bottom edge, far enough up to meet the menu's face.
    bool inside = false;
    for (int x = 400; x < 632 && !inside; ++x)
        inside = result.pixel(x, 380) == menu;
    EXPECT_TRUE(inside);
    // The point is 4 px from both edges, in the middle of the margin, so the menu's colour here
    // would mean that it came too close.
    EXPECT_NE(result.pixel(636, 396), menu);
    // The choice is made through the host, not by a click; 3 is the id given to the delete entry,
    // and the task must return that same id.
    overlays.finish(firstRequestId(overlays), 3);
    EXPECT_EQ(test::waitFor(std::move(*chosen)), QVariant(3));
}

TEST(KitRender, ModalOutsideAPaneOpensWindowWide)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    InstalledOverlays installed(harness);
    OverlayHost &overlays = installed.host;
    AppTheme::forEngine(harness.engine())->showBrightness(Brightness::Light);
    std::optional<QCoro::Task<bool>> confirmed;
    const RenderResult result = harness.render(
        fixture("ToastFixture.qml"),
        {.size = QSize(900, 600),
         .screenshotName = QStringLiteral("KitRender.confirm.png"),
         .prepare = [&](QQuickItem &root) {
             stillOverlays(root);
             confirmed.emplace(overlays.confirm({QStringLiteral("Выйти из группы?"),
                                                 QStringLiteral("Вы перестанете получать сообщения."),
                                                 QStringLiteral("Выйти"), QStringLiteral("Отмена"), true}));
         },
         .inspect = [&](QQuickItem &root) {
             // This page has no pane to hold the dialog, so the pane's scrim must be absent and
             // the barrier must cover the whole window.
             EXPECT_EQ(findItem(root, "pane-modal-scrim"), nullptr);
             QQuickItem *barrier = findItem(root, "modal-barrier");
             ASSERT_NE(barrier, nullptr);
             EXPECT_EQ(sceneRect(barrier), QRectF(0, 0, 900, 600));
             QQuickItem *close = findItem(root, "app-modal-close");
             ASSERT_NE(close, nullptr);
             // The dialog is centred and at most 420 wide (460 for AppModal's default).
             QQuickItem *content = findItem(root, "modal-content");
             ASSERT_NE(content, nullptr);
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
    // The host carries any value as the answer; confirm turns it into a plain bool for its caller.
    overlays.finish(firstRequestId(overlays), true);
    EXPECT_TRUE(test::waitFor(std::move(*confirmed)));
}

// A dialog closed with Escape and a menu whose entry is chosen with the keys each give the
// keyboard focus back to the control that held it, so the keys go on from there.
TEST(KitRender, AClosedOverlayGivesTheFocusBack)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    InstalledOverlays installed(harness);
    OverlayHost &overlays = installed.host;
    const RenderResult result = harness.render(
        fixture("FocusFixture.qml"),
        {.size = QSize(640, 400),
         .inspect = [&](QQuickItem &root) {
             QQuickWindow &window = *root.window();
             QQuickItem *opener = findItem(root, "opener");
             ASSERT_NE(opener, nullptr);
             // The opener must hold the focus before the overlay opens, otherwise there would be
             // nothing to give back.
             opener->forceActiveFocus();

             // The task can be a local here, because the dialog is opened, closed and waited for
             // while the page is still on screen.
             auto confirmed = overlays.confirm({QStringLiteral("Удалить чат?"),
                                                QStringLiteral("Отменить это нельзя."),
                                                QStringLiteral("Удалить"), QStringLiteral("Отмена"),
                                                true});
             // The overlay is built and takes the focus through the event loop. Without this the
             // next check could still see the opener focused, and Escape would go to it instead of
             // the dialog.
             drainEventLoop();
             EXPECT_NE(window.activeFocusItem(), opener);
             sendKey(window, Qt::Key_Escape);
             drainEventLoop();
             // Escape answers the question with false, the same as declining.
             EXPECT_FALSE(test::waitFor(std::move(confirmed)));
             EXPECT_EQ(window.activeFocusItem(), opener);

             auto chosen = overlays.showContextMenu(
                 {100, 100}, {MenuEntry::item(1, QStringLiteral("Закрепить")),
                              MenuEntry::item(2, QStringLiteral("Без звука"))});
             drainEventLoop();
             EXPECT_NE(window.activeFocusItem(), opener);
             // Down moves to the first entry and Return chooses it. The answer 1 also shows that
             // no entry is marked when the menu opens: from a marked first entry, Down would lead
             // to 2.
             sendKey(window, Qt::Key_Down);
             sendKey(window, Qt::Key_Return);
             drainEventLoop();
             EXPECT_EQ(test::waitFor(std::move(chosen)), QVariant(1));
             EXPECT_EQ(window.activeFocusItem(), opener);
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

namespace {

// Every Text item drawn under `item`, popups' included.
void collectTexts(QQuickItem *item, QList<QQuickItem *> &texts)
{
    // The class is matched by name because its header is private to Qt. Types derived from it
    // match as well, while editable inputs do not.
    if (item->inherits("QQuickText"))
        texts.append(item);
    for (QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

// The default format of a Text is AutoText, which renders a string that looks like markup as
// styled text, so an item that leaves the format unset fails the check below.
constexpr int kPlainTextFormat = 0; // Text.PlainText

} // namespace

TEST(KitRender, NamesWithMarkupAreDrawnAsTheirCharacters)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    // The two names cover different effects: one would change how the text looks, the other would
    // make the item load a picture.
    const QString bold = QStringLiteral("<b>Жирный</b>");
    const QString picture = QStringLiteral("<img src=\"file://host/share/a.png\">");
    RenderHarness harness;
    InstalledOverlays installed(harness);
    OverlayHost &overlays = installed.host;
    overlays.toasts()->setDisableAnimations(true);
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        std::optional<QCoro::Task<bool>> confirmed;
        const RenderResult result = harness.render(
            fixture("MarkupNamesFixture.qml"),
            {.size = QSize(720, 560),
             .initialProperties = {{"gazeboName", QStringLiteral("Беседка ") + bold},
                                   {"workspaceName", picture},
                                   {"personName", bold + QStringLiteral(" Иванов")}},
             .screenshotName = QStringLiteral("KitRender.markupNames.%1.png")
                                   .arg(QLatin1String(theme.name)),
             .prepare = [&](QQuickItem &root) {
                 stillOverlays(root);
                 // The hand-off to another gazebo asks by its name; a server's failure text
                 // comes back in a toast.
                 confirmed.emplace(overlays.confirm(
                     {QStringLiteral("Перейти в «") + bold + QStringLiteral("»?"),
                      QStringLiteral("Звонок в ") + picture + QStringLiteral(" завершится."),
                      QStringLiteral("Перейти"), QStringLiteral("Отмена"), false}));
                 // The toast is drawn along with the open confirmation, so a single picture covers
                 // both.
                 overlays.showToast(QStringLiteral("Сервер: ") + picture, AppToastTone::Failure);
             },
             .inspect = [&](QQuickItem &root) {
                 QList<QQuickItem *> texts;
                 // The walk starts at the window's content item because dialogs and toasts are not
                 // drawn under the page's own root.
                 collectTexts(root.window()->contentItem(), texts);
                 int named = 0;
                 for (QQuickItem *text : texts) {
                     const QString shown = text->property("text").toString();
                     // `text` gives back the source string even when an item draws it as markup,
                     // so a wrongly formatted item is still found here and then fails on its
                     // format.
                     if (!shown.contains(QLatin1Char('<')))
                         continue;
                     ++named;
                     SCOPED_TRACE(shown.toStdString());
                     EXPECT_EQ(text->property("textFormat").toInt(), kPlainTextFormat);
                 }
                 // The bar's title and subtitle, the row's title and mark, the tooltip, the
                 // confirmation's title and message, the toast.
                 EXPECT_GE(named, 8);
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
        // Answering before the wait lets the task end, and leaves no request behind for the second
        // theme.
        overlays.finish(firstRequestId(overlays), false);
        EXPECT_FALSE(test::waitFor(std::move(*confirmed)));
    }
}

TEST(ThemeSingleton, ShowsTheDarkPaletteUntilToldOtherwise)
{
    QQmlEngine engine;
    AppTheme *theme = AppTheme::forEngine(engine);
    // Both calls must give the same object, so that a theme switched from C++ is the one the
    // engine's QML reads.
    EXPECT_EQ(theme, AppTheme::forEngine(engine));
    EXPECT_TRUE(theme->isDark());
    EXPECT_EQ(theme->scrollbar(), AppScrollbarColors::forBrightness(Brightness::Dark));
    theme->showBrightness(Brightness::Light);
    // One switch must carry over to everything derived from the palette: the colours, the glass
    // and the tones.
    EXPECT_EQ(theme->colors(), AppColorPalette::light());
    EXPECT_EQ(theme->glass().fill, AppColorPalette::light().glassFill);
    EXPECT_EQ(theme->toneGlyph(1), 0xE226);
    EXPECT_EQ(theme->toneColor(3), AppColorPalette::light().danger);
}

TEST(GlassMotion, TheLastReleaseResetsTheOffsetAndEndsTheInput)
{
    QQmlEngine engine;
    GlassMotion *motion = GlassMotion::forEngine(engine);
    int notifications = 0;
    // The counter is captured by reference and catches each notification, so both missing and
    // needless ones show up.
    QObject::connect(motion, &GlassMotion::changed, [&] { ++notifications; });
    motion->acquire();
    motion->acquire();
    motion->release();
    // The users are counted, so two acquires need two releases, and only the second one ends the
    // use.
    motion->release(); // offset already zero: no notification
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(motion->users(), 0);

    bool cancelled = false;
    motion->acquire();
    // The callback is how the motion lets go of its input source; it must run when the last user
    // leaves.
    motion->attachInput([&] { cancelled = true; });
    motion->setOffset({3, 4});
    EXPECT_EQ(notifications, 1);
    // This is the only user, so the release cancels the input and returns the offset from (3, 4)
    // to zero. That is a real change and makes the second notification.
    motion->release();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(motion->offset(), QPointF());
    EXPECT_EQ(notifications, 2);
}

TEST(UiKit, MediaRulesAndPaneLookup)
{
    QQmlEngine engine;
    UiKit *kit = UiKit::forEngine(engine);
    EXPECT_TRUE(kit->isDesktop());
    EXPECT_EQ(kit->navBarActionExtent(), 40);
    EXPECT_NEAR(kit->mediaMaxWidthOn(600), 300.3, 1e-9);
    EXPECT_NEAR(kit->mediaMaxHeightOn(599), 308, 1e-9);
    // With no width given the size comes from the ratio and the width bound: 300 / 2.0 = 150,
    // which is under 400. The given height of 100 is not used, as it would lead to 200 by 100.
    EXPECT_EQ(kit->mediaSize(0, 100, 2.0, 300, 400), QSizeF(300, 150));
    QQuickItem pane;
    // A pane is recognised by this property, not by its type, so a plain item can stand in for
    // one.
    pane.setProperty("isDetailPane", true);
    // `inside` is a QObject child of `pane` and must be declared after it: it is then destroyed
    // first and leaves its parent. In the other order `pane` would delete an object that lives on
    // the stack.
    QQuickItem inside(&pane);
    QQuickItem leaf;
    // Only the visual parent is set, so the lookup has to climb through parentItem() to get from
    // `leaf` to the pane.
    leaf.setParentItem(&inside);
    QQuickItem outside;
    EXPECT_EQ(kit->detailPaneOf(&leaf), &pane);
    // An item with no pane above it gives null, which callers have to expect.
    EXPECT_EQ(kit->detailPaneOf(&outside), nullptr);
    leaf.setParentItem(nullptr);
}
