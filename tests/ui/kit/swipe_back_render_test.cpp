// The swipe-back page on screen, driven by synthesised touch, pen and mouse input: slow drags
// released either side of 30 % of a 400 px window, flings either side of 24 px, mouse drags
// that never move the page, the left-edge strip, and closing from the controller.

#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/swipe_back_state.h"
#include "event_loop.h"
#include "kit_render_support.h"
#include "render_harness.h"

#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

// One touch device is created on first use and shared by every later drag in the process.
QPointingDevice *touchScreen()
{
    static QPointingDevice *device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

// Static, because events carry a pointer to their device, which therefore has to outlive each
// event sent with it.
const QPointingDevice *pen()
{
    static const QPointingDevice device(QStringLiteral("pen"), 4242, QInputDevice::DeviceType::Stylus,
                                        QPointingDevice::PointerType::Pen,
                                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure,
                                        1, 3);
    return &device;
}

// A one-finger drag from `from` by `dx` in `steps` moves `stepMs` apart, delivered to the window
// as touch events with those timestamps (the velocity at the release comes from them).
void touchDrag(QQuickWindow &window, QPointF from, double dx, int steps, int stepMs)
{
    // The clock is static and jumps ten seconds before each drag, so timestamps keep rising from
    // one drag to the next and a new touch is never close in time to the last.
    static ulong clock = 1'000'000;
    clock += 10'000;
    const auto send = [&](QEvent::Type type, QEventPoint::State state, QPointF at) {
        QEventPoint point(1, state, at, window.mapToGlobal(at));
        QTouchEvent event(type, touchScreen(), Qt::NoModifier, {point});
        event.setTimestamp(clock);
        QCoreApplication::sendEvent(&window, &event);
    };
    send(QEvent::TouchBegin, QEventPoint::State::Pressed, from);
    for (int i = 1; i <= steps; ++i) {
        clock += ulong(stepMs);
        // Each position is worked out from the start, so the last step lands on the full distance.
        // With 25 px in 5 steps of 6 ms, a move is 5 px and the speed about 833 px/s; 121 px in 24
        // steps of 40 ms gives only about 126 px/s.
        send(QEvent::TouchUpdate, QEventPoint::State::Updated, from + QPointF(dx * i / steps, 0));
    }
    // The release has the time and place of the last move: a pause here would lower the measured
    // velocity.
    send(QEvent::TouchEnd, QEventPoint::State::Released, from + QPointF(dx, 0));
}

// A drag of `device` (a pen, or the mouse) as the mouse events it reaches items with.
void mouseDrag(QQuickWindow &window, const QPointingDevice *device, QPointF from, double dx)
{
    ulong clock = 5'000'000;
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier, device);
        event.setTimestamp(clock);
        // Events are 40 ms apart, so 200 px in 20 moves runs at 250 px/s, slow enough that
        // distance decides and not a fling.
        clock += 40;
        QCoreApplication::sendEvent(&window, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 20; ++i)
        send(QEvent::MouseMove, from + QPointF(dx * i / 20, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPointF(dx, 0), Qt::NoButton);
}

// Null when the fixture has no item called "swipe" or its state is of another type, so callers
// assert on the result before using it.
SwipeBackState *stateOf(QQuickItem &root)
{
    QQuickItem *swipe = findItem(root, "swipe");
    return swipe ? swipe->property("state").value<SwipeBackState *>() : nullptr;
}

// Waits for the page to be in place and still: entered, not settling.
bool settled(SwipeBackState &state)
{
    // Gives up after five seconds and returns false, so a page that never comes to rest fails the
    // test instead of hanging it.
    return runUntil([&] { return state.enter() == 1 && state.pageX() == 0 && !state.closing(); }, 5'000);
}

enum class Pointer { Touch, Pen, Mouse };

// An edgeWidth of 0 lets a drag start in the middle of the page, while 24 limits it to the strip
// at the left. `back` is the expected outcome.
struct SwipeCase {
    const char *name;
    double edgeWidth;
    QPointF from;
    double dx;
    Pointer pointer;
    int stepMs; // touch only
    bool back;
};

void runSwipe(const SwipeCase &c)
{
    SCOPED_TRACE(c.name);
    RenderHarness harness;
    AppTheme::forEngine(harness.engine())->showBrightness(Brightness::Light);
    const RenderResult result = harness.render(
        fixture("SwipeFixture.qml"),
        {.size = QSize(400, 600),
         .initialProperties = {{"edgeWidth", c.edgeWidth}},
         .screenshotName = QStringLiteral("SwipeBack.%1.png").arg(QLatin1String(c.name)),
         // The picture shows the page slid in over the list, before the drag.
         .prepare = [](QQuickItem &root) {
             SwipeBackState *state = stateOf(root);
             ASSERT_TRUE(state && settled(*state));
         },
         .inspect = [&](QQuickItem &root) {
             SwipeBackState *state = stateOf(root);
             ASSERT_TRUE(state);
             // Waits again, because a drag sent while the page was still sliding in would be
             // measured against a moving page.
             ASSERT_TRUE(settled(*state));
             QQuickWindow &window = *root.window();
             switch (c.pointer) {
             case Pointer::Touch:
                 // The step time also picks the number of moves: slow drags take 24 moves over 960
                 // ms, flings 5 moves over 30 ms.
                 touchDrag(window, c.from, c.dx, c.stepMs > 10 ? 24 : 5, c.stepMs);
                 break;
             case Pointer::Pen:
                 mouseDrag(window, pen(), c.from, c.dx);
                 break;
             case Pointer::Mouse:
                 mouseDrag(window, QPointingDevice::primaryPointingDevice(), c.from, c.dx);
                 break;
             }
             if (c.back) {
                 // The events are delivered synchronously, so the decision is already made here,
                 // while `backs` rises only once the page has slid out.
                 EXPECT_TRUE(state->closing()) << "let go at " << state->dragOffset();
                 ASSERT_TRUE(runUntil([&] { return root.property("backs").toInt() == 1; }, 5'000));
             } else {
                 // Waiting for rest first gives a wrongly started close the time to show up in the
                 // count.
                 ASSERT_TRUE(settled(*state));
                 EXPECT_EQ(root.property("backs").toInt(), 0);
             }
             // Either way the drag leaves no offset behind, so the page is ready for another one.
             EXPECT_EQ(state->dragOffset(), 0);
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

} // namespace

TEST(SwipeBackRender, TouchAndPenDragsDecideAndTheMouseNeverMovesThePage)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    // Pairs differ in one thing only. 30 % of 400 px is 120, so 121 goes back and 119 does not; 24
    // px in 30 ms is 800 px/s, fast enough, yet too short. The last two make the same 200 px drag
    // from x = 10, inside the 24 px strip, and from x = 60, outside it.
    const SwipeCase cases[] = {
        {"touch121", 0, {150, 300}, 121, Pointer::Touch, 40, true},   // slow, past 30 % of 400
        {"touch119", 0, {150, 300}, 119, Pointer::Touch, 40, false},  // slow, short of it
        {"fling25", 0, {150, 300}, 25, Pointer::Touch, 6, true},      // ~830 px/s after 25 px
        {"fling24", 0, {150, 300}, 24, Pointer::Touch, 6, false},     // the same after 24 px
        {"pen200", 0, {100, 300}, 200, Pointer::Pen, 0, true},
        {"mouse200", 0, {100, 300}, 200, Pointer::Mouse, 0, false},
        {"edgeInside", 24, {10, 300}, 200, Pointer::Touch, 40, true},
        {"edgeOutside", 24, {60, 300}, 200, Pointer::Touch, 40, false},
    };
    for (const SwipeCase &c : cases)
        runSwipe(c);
}

TEST(SwipeBackRender, ControllerClosesThePageOnce)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    const RenderResult result = harness.render(
        fixture("SwipeFixture.qml"),
        {.size = QSize(400, 600),
         .inspect = [&](QQuickItem &root) {
             SwipeBackState *state = stateOf(root);
             ASSERT_TRUE(state);
             ASSERT_TRUE(settled(*state));
             auto *controller = state->controller();
             ASSERT_TRUE(controller);
             controller->close();
             // The second call comes while the page is still closing and must not add another
             // back.
             controller->close();
             EXPECT_TRUE(state->closing());
             // Waits for the close to end and not for the count to reach 1, so the check below
             // sees the final total.
             ASSERT_TRUE(runUntil([&] { return !state->closing(); }, 5'000));
             EXPECT_EQ(root.property("backs").toInt(), 1);
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

TEST(SwipeBackRender, TheMouseBackButtonClosesThePage)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    const RenderResult result = harness.render(
        fixture("SwipeFixture.qml"),
        {.size = QSize(400, 600),
         .inspect = [&](QQuickItem &root) {
             SwipeBackState *state = stateOf(root);
             ASSERT_TRUE(state);
             ASSERT_TRUE(settled(*state));
             QQuickWindow &window = *root.window();
             const QPointF at(200, 300);
             // The press reports the back button as held and the release reports no buttons, as a
             // real click would.
             for (const auto &[type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::BackButton)},
                                                 std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons()}}) {
                 QMouseEvent event(type, at, at, window.mapToGlobal(at), Qt::BackButton, buttons, Qt::NoModifier);
                 QCoreApplication::sendEvent(&window, &event);
             }
             // Checked once both events are delivered: the click starts the same slide-out as a
             // drag, and the back follows when it ends.
             EXPECT_TRUE(state->closing());
             ASSERT_TRUE(runUntil([&] { return root.property("backs").toInt() == 1; }, 5'000));
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}
