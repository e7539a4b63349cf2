// The rail button on screen: the transparent tiles and the accent and danger badges in both themes, the label
// accessibility reads, and the press held by a mouse button (tap down), released by tap up (a
// tap) and by dragging away (cancel).

#include "ui/kit/qml_types/app_theme.h"
#include "event_loop.h"
#include "kit_render_support.h"
#include "render_harness.h"
#include "render_input.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

TEST(RailButtonRender, TransparentTilesAndAccentOrDangerBadgesInBothThemes)
{
    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        const auto &palette = AppColorPalette::of(theme.brightness);
        const RenderResult result = harness.render(
            fixture("RailFixture.qml"),
            {.screenshotName = pictureName(QStringLiteral("RailButtonRender.%1").arg(QLatin1String(theme.name))),
             .inspect = [](QQuickItem &root) {
                 QQuickItem *chats = findItem(root, "rail-button-Чаты");
                 ASSERT_NE(chats, nullptr);
                 EXPECT_EQ(sceneRect(chats).size(), QSizeF(40, 40));
                 // The pill overhangs the tile 2 px up and 4 px to the right, at least 16 wide.
                 QQuickItem *badge = findItem(*chats, "rail-button-badge");
                 ASSERT_NE(badge, nullptr);
                 const QRectF pill = sceneRect(badge);
                 EXPECT_EQ(pill.top(), sceneRect(chats).top() - 2);
                 EXPECT_EQ(pill.right(), sceneRect(chats).right() + 4);
                 EXPECT_GE(pill.width(), 16);
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
        // The selected tile is not filled: the rail shows through near its corner.
        const unsigned rail = palette.insetSurface.rgb() & 0xFFFFFF;
        EXPECT_EQ(result.pixel(8 + 3, 14 + 20), rail);
        EXPECT_EQ(result.pixel(8 + 3, 14 + 2 * 52 + 20), rail);
        // The first badge in the accent colour, the highlighted one in the danger colour.
        EXPECT_EQ(result.pixel(8 + 44 - 13, 14 - 2 + 8), palette.accent.rgb() & 0xFFFFFF);
        EXPECT_EQ(result.pixel(8 + 44 - 2, 14 + 52 - 2 + 8), palette.danger.rgb() & 0xFFFFFF);
    }
}

TEST(RailButtonRender, TapDownPressesTapUpTapsDraggingAwayCancels)
{
    RenderHarness harness;
    const RenderResult result = harness.render(
        fixture("RailFixture.qml"),
        {.screenshotName = QStringLiteral("RailButtonRender.press.png"),
         .inspect = [](QQuickItem &root) {
             QQuickItem *button = findItem(root, "plain");
             ASSERT_NE(button, nullptr);
             QQuickWindow &window = *button->window();
             QSignalSpy taps(button, SIGNAL(tapped()));
             const QPointF centre = sceneRect(button).center();

             mouse(window, QEvent::MouseButtonPress, centre, Qt::LeftButton);
             EXPECT_TRUE(button->property("pressed").toBool());
             mouse(window, QEvent::MouseButtonRelease, centre, Qt::NoButton);
             EXPECT_FALSE(button->property("pressed").toBool());
             EXPECT_EQ(taps.size(), 1);

             mouse(window, QEvent::MouseButtonPress, centre, Qt::LeftButton);
             EXPECT_TRUE(button->property("pressed").toBool());
             for (int step = 1; step <= 6; ++step)
                 mouse(window, QEvent::MouseMove, centre - QPointF(0, 10 * step), Qt::LeftButton);
             mouse(window, QEvent::MouseButtonRelease, centre - QPointF(0, 60), Qt::NoButton);
             EXPECT_FALSE(button->property("pressed").toBool());
             EXPECT_EQ(taps.size(), 1);
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

TEST(RailButtonRender, AccessibilityReadsTheUnreadCount)
{
    RenderHarness harness;
    const RenderResult result = harness.render(
        fixture("RailFixture.qml"),
        {.screenshotName = QStringLiteral("RailButtonRender.accessible.png"),
         .inspect = [](QQuickItem &root) {
             QQuickItem *threads = findItem(root, "rail-button-Ветки");
             ASSERT_NE(threads, nullptr);
             QAccessibleInterface *face = QAccessible::queryAccessibleInterface(threads);
             ASSERT_NE(face, nullptr);
             EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Ветки — непрочитанных: 120"));
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}
