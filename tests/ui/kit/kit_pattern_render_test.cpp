// The pattern backgrounds on screen: pictures at a fixed phase in both themes (OpenGL run), the
// conversation grid following the mouse over content that takes hover itself, the brand glow
// following the pointer, and the platform's reduce-motion setting.

#include "ui/patterns/brand_dot_field.h"
#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/qml_types/brand_dot_field_item.h"
#include "ui/kit/qml_types/chat_dot_field_item.h"
#include "ui/kit/qml_types/ui_kit.h"
#include "event_loop.h"
#include "kit_render_support.h"
#include "render_harness.h"

#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

template<typename Field>
Field *fieldOf(QQuickItem &root, const char *name)
{
    QQuickItem *pattern = findItem(root, name);
    return pattern ? qobject_cast<Field *>(pattern->property("field").value<QQuickItem *>()) : nullptr;
}

void moveMouse(QQuickWindow &window, QPointF to)
{
    QMouseEvent move(QEvent::MouseMove, to, to, window.mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
}

// A still frame: the clock stopped, a pointer with a trail of rings, the brand lattice held.
void stillFrame(QQuickItem &root)
{
    auto *chat = fieldOf<ChatDotFieldItem>(root, "chat");
    auto *brand = fieldOf<BrandDotFieldItem>(root, "brand");
    ASSERT_TRUE(chat && brand);
    qint64 now = 10'000;
    chat->setClock([&now] { return now; });
    chat->movePointer({120, 80});
    now += 100;
    chat->movePointer({220, 140}); // leaves a ring at (120, 80), 180 ms old below
    now += 80;
    chat->movePointer({300, 180}); // and one at (220, 140), 100 ms old
    now += 100;
    chat->finishAnimations();
    brand->pointAt({380, 90});
    brand->holdAt(0.25);
    chat->setClock([] { return qint64(10'280); });
}

} // namespace

TEST(PatternRender, StillFramesInBothThemes)
{
    if (!openGl())
        GTEST_SKIP() << "the patterns' shaders need the OpenGL run";
    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        const auto &palette = AppColorPalette::of(theme.brightness);
        const RenderResult result = harness.render(
            fixture("PatternFixture.qml"),
            {.screenshotName = pictureName(QStringLiteral("PatternRender.%1").arg(QLatin1String(theme.name))),
             .prepare = stillFrame});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
        // Conversation grid: a dot differs from the gap beside it; the base shows between.
        EXPECT_NE(result.pixel(12, 60), result.pixel(24, 60));
        // Brand canvas and dots differ; the page is still the page.
        EXPECT_NE(result.pixel(500 + 150, 200), palette.background.rgb() & 0xFFFFFF);
        // The profile mesh lies on the header base.
        EXPECT_NE(result.pixel(400, 480), palette.background.rgb() & 0xFFFFFF);
    }
}

TEST(PatternRender, ConversationGridFollowsTheMouseOverHoverTakingContent)
{
    RenderHarness harness;
    AppTheme::forEngine(harness.engine())->showBrightness(Brightness::Dark);
    const RenderResult result = harness.render(
        fixture("PatternFixture.qml"),
        {.screenshotName = pictureName(QStringLiteral("PatternRender.hover")),
         .inspect = [](QQuickItem &root) {
             auto *chat = fieldOf<ChatDotFieldItem>(root, "chat");
             QQuickItem *area = findItem(root, "chat-hover-area");
             ASSERT_TRUE(chat && area);
             QQuickWindow &window = *root.window();
             moveMouse(window, {100, 100});
             // (Where the cursor was when the window appeared may have left a ring already.)
             const int before = chat->trailLength();
             moveMouse(window, {104, 100});
             EXPECT_TRUE(chat->hasPointer());
             EXPECT_EQ(chat->pointer(), QPointF(104, 100));
             EXPECT_TRUE(area->property("containsMouse").toBool()); // the content still hovers
             EXPECT_EQ(chat->trailLength(), before);                // 4 px leaves no ring
             moveMouse(window, {160, 100});
             EXPECT_EQ(chat->trailLength(), before + 1);
             EXPECT_EQ(chat->trail().back().position, QPointF(104, 100));
             // Leaving: the last position becomes a ring and the pointer is forgotten.
             moveMouse(window, {700, 420});
             EXPECT_FALSE(chat->hasPointer());
             EXPECT_EQ(chat->trailLength(), before + 2);
             EXPECT_EQ(chat->trail().back().position, QPointF(160, 100));
             ASSERT_TRUE(runUntil([&] { return chat->emphasis() == 0; }, 5'000));
             EXPECT_FALSE(chat->hasPointer());
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

TEST(PatternRender, BrandGlowFollowsThePointerAndGoesBackToRest)
{
    RenderHarness harness;
    const RenderResult result = harness.render(
        fixture("PatternFixture.qml"),
        {.screenshotName = pictureName(QStringLiteral("PatternRender.brandPointer")),
         .inspect = [](QQuickItem &root) {
             auto *brand = fieldOf<BrandDotFieldItem>(root, "brand");
             ASSERT_TRUE(brand);
             EXPECT_TRUE(brand->running());
             EXPECT_EQ(brand->highlightTarget(), kBrandHighlightRest);
             QQuickWindow &window = *root.window();
             moveMouse(window, {500 + 250, 80});
             EXPECT_EQ(brand->highlightTarget(), QPointF(0.5, 0.25));
             // The glow glides there on the lattice's ticks.
             ASSERT_TRUE(runUntil([&] { return brand->highlight() == QPointF(0.5, 0.25); }, 10'000));
             moveMouse(window, {100, 420});
             EXPECT_EQ(brand->highlightTarget(), kBrandHighlightRest);
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

TEST(PatternRender, WithAnimationsOffThePatternsStandStill)
{
    RenderHarness harness;
    UiKit::forEngine(harness.engine())->setDisableAnimations(true);
    const RenderResult result = harness.render(
        fixture("PatternFixture.qml"),
        {.screenshotName = pictureName(QStringLiteral("PatternRender.reducedMotion")),
         .inspect = [&](QQuickItem &root) {
             auto *brand = fieldOf<BrandDotFieldItem>(root, "brand");
             auto *chat = fieldOf<ChatDotFieldItem>(root, "chat");
             ASSERT_TRUE(brand && chat);
             EXPECT_FALSE(brand->running());
             EXPECT_DOUBLE_EQ(brand->motion(), kBrandStillPhase);
             // The glow jumps to the pointer.
             brand->pointAt({250, 80});
             EXPECT_EQ(brand->highlight(), QPointF(0.5, 0.25));
             // The grid shows the halo at full strength at once and leaves no rings.
             chat->movePointer({100, 100});
             EXPECT_EQ(chat->emphasis(), 1);
             chat->movePointer({200, 100});
             EXPECT_EQ(chat->trailLength(), 0);
             chat->leave();
             EXPECT_EQ(chat->emphasis(), 0);
             EXPECT_FALSE(chat->hasPointer());
             EXPECT_EQ(chat->trailLength(), 0);
             // Turning animations back on sets the lattice moving from where it stood.
             UiKit::forEngine(*qmlEngine(&root))->setDisableAnimations(false);
             EXPECT_TRUE(brand->running());
             EXPECT_NEAR(brand->motion(), kBrandStillPhase, 0.01);
             UiKit::forEngine(*qmlEngine(&root))->setDisableAnimations(true);
             EXPECT_FALSE(brand->running());
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}
