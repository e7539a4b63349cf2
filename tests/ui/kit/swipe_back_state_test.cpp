// The swipe-back page's rules: when a drag goes back, how it settles, closing from outside and
// the controller's one attached page.

#include "ui/kit/horizontal_drag_tracker.h"
#include "ui/kit/motion_curves.h"
#include "ui/kit/swipe_back_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Runs the settle animation to its end as the view would.
void settleFully(SwipeBackState &state)
{
    for (int i = 1; i <= 10; ++i)
        state.setSettle(i / 10.0);
    state.settleArrived();
}

} // namespace

TEST(SwipeBack, DecisionTable)
{
    struct Case {
        double offset;
        double velocity;
        double width;
        bool back;
    };
    const Case cases[] = {
        {121, 0, 400, true},    // slow drag past 30 %
        {119, 0, 400, false},   // slow drag short of it
        {120, 0, 400, false},   // exactly 30 % is not past it
        {25, 701, 400, true},   // a fling after more than 24 px
        {24, 701, 400, false},  // the same fling after 24 px
        {25, 700, 400, false},  // 700 px/s is not faster than 700
        {200, -900, 400, true}, // far enough, whatever the speed
        {60, -900, 400, false}, // flung back to the left
        {0, 2000, 0, false},    // no width, no offset
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " px at " << c.velocity << " px/s");
        EXPECT_EQ(swipeGoesBack(c.offset, c.velocity, c.width), c.back);
    }
}

TEST(SwipeBack, ReleasedPastThirtyPercentSlidesOutThenGoesBack)
{
    SwipeBackState state;
    state.setWidth(400);
    QSignalSpy back(&state, &SwipeBackState::back);
    QSignalSpy settle(&state, &SwipeBackState::settleRequested);
    state.dragUpdate(100);
    state.dragUpdate(21);
    EXPECT_EQ(state.dragOffset(), 121);
    state.dragEnd(0);
    EXPECT_TRUE(state.closing());
    EXPECT_EQ(settle.size(), 1);
    state.setSettle(0.5);
    EXPECT_NEAR(state.dragOffset(), 121 + (400 - 121) * curves::easeOut.transform(0.5), 1e-9);
    EXPECT_TRUE(back.isEmpty());
    settleFully(state);
    EXPECT_EQ(back.size(), 1);
    EXPECT_FALSE(state.closing());
    EXPECT_EQ(state.dragOffset(), 0);
}

TEST(SwipeBack, ReleasedShortSettlesBack)
{
    SwipeBackState state;
    state.setWidth(400);
    QSignalSpy back(&state, &SwipeBackState::back);
    state.dragUpdate(119);
    state.dragEnd(0);
    EXPECT_FALSE(state.closing());
    state.setSettle(1);
    EXPECT_EQ(state.dragOffset(), 0);
    state.settleArrived();
    EXPECT_TRUE(back.isEmpty());
}

TEST(SwipeBack, DragsAreClampedToTheWindowAndStopTheSettle)
{
    SwipeBackState state;
    state.setWidth(400);
    QSignalSpy stop(&state, &SwipeBackState::settleStopRequested);
    state.dragUpdate(-30);
    EXPECT_EQ(state.dragOffset(), 0);
    state.dragUpdate(900);
    EXPECT_EQ(state.dragOffset(), 400);
    EXPECT_EQ(stop.size(), 2);
    // A cancelled drag settles back without going back.
    state.dragCancel();
    EXPECT_FALSE(state.closing());
    settleFully(state);
    EXPECT_EQ(state.dragOffset(), 0);
    // A drag during the closing settle takes the page back from it.
    state.close();
    EXPECT_TRUE(state.closing());
    state.dragUpdate(5);
    EXPECT_FALSE(state.closing());
}

TEST(SwipeBack, ASecondCloseWhileClosingDoesNothing)
{
    SwipeBackState state;
    state.setWidth(400);
    QSignalSpy back(&state, &SwipeBackState::back);
    QSignalSpy settle(&state, &SwipeBackState::settleRequested);
    state.close();
    state.setSettle(0.4);
    state.close();
    EXPECT_EQ(settle.size(), 1);
    settleFully(state);
    EXPECT_EQ(back.size(), 1);
}

TEST(SwipeBack, SlidesInOnceAndLaysOutPageAndBackground)
{
    SwipeBackState state;
    state.setWidth(400);
    QSignalSpy enter(&state, &SwipeBackState::enterRequested);
    EXPECT_EQ(state.enter(), 1);
    EXPECT_EQ(state.pageX(), 0);
    state.start();
    state.start();
    EXPECT_EQ(enter.size(), 1);
    // Off to the right at the start: the page beneath fully shown and in place.
    EXPECT_EQ(state.pageX(), 400);
    EXPECT_EQ(state.backgroundX(), 0);
    EXPECT_EQ(state.backgroundOpacity(), 1);
    state.setEnter(0.5);
    const double e = curves::linearToEaseOut.transform(0.5);
    EXPECT_NEAR(state.pageX(), (1 - e) * 400, 1e-9);
    const double p = (1 - e);
    EXPECT_NEAR(state.backgroundX(), -0.28 * 400 * (1 - p), 1e-9);
    EXPECT_NEAR(state.backgroundOpacity(), curves::easeIn.transform(p), 1e-9);
    // In place: the page beneath is hidden and moved 28 % of the width to the left.
    state.setEnter(1);
    EXPECT_EQ(state.pageX(), 0);
    EXPECT_NEAR(state.backgroundX(), -112, 1e-9);
    EXPECT_EQ(state.backgroundOpacity(), 0);
    // open() restarts the slide-in.
    state.open();
    EXPECT_EQ(enter.size(), 2);
    EXPECT_EQ(state.enter(), 0);
}

TEST(SwipeBack, ControllerReachesTheAttachedPageOnly)
{
    SwipeBackController first;
    SwipeBackController second;
    first.close(); // nothing attached: nothing happens
    auto page = std::make_unique<SwipeBackState>();
    page->setWidth(400);
    page->setController(&first);
    EXPECT_EQ(first.page(), page.get());
    QSignalSpy settle(page.get(), &SwipeBackState::settleRequested);
    QSignalSpy enter(page.get(), &SwipeBackState::enterRequested);
    first.close();
    EXPECT_TRUE(page->closing());
    first.open();
    EXPECT_EQ(enter.size(), 1);
    // Moving to another controller detaches from the first one.
    page->setController(&second);
    EXPECT_EQ(first.page(), nullptr);
    EXPECT_EQ(second.page(), page.get());
    // A newer page on the first controller is not detached by the old page going away.
    SwipeBackState newer;
    newer.setController(&second);
    page.reset();
    EXPECT_EQ(second.page(), &newer);
}

TEST(MotionCurves, BezierCurvesMatchTheirEnds)
{
    for (const CubicCurve &curve : {curves::easeOut, curves::easeIn, curves::easeOutCubic, curves::linearToEaseOut}) {
        EXPECT_EQ(curve.transform(0), 0);
        EXPECT_EQ(curve.transform(1), 1);
        EXPECT_EQ(curve.transform(-1), 0);
    }
    EXPECT_NEAR(curves::linear.transform(0.3), 0.3, 1e-6);
    // Ease-out is ahead of linear, ease-in behind it.
    EXPECT_GT(curves::easeOut.transform(0.3), 0.3);
    EXPECT_LT(curves::easeIn.transform(0.3), 0.3);
    EXPECT_NEAR(curves::easeInOut.transform(0.5), 0.5, 1e-6);
}

TEST(HorizontalDragTracker, StartsPastTheSlopSidewaysAndMeasuresTheLastHundredMilliseconds)
{
    using Step = HorizontalDragTracker::Step;
    HorizontalDragTracker tracker;
    double delta = 0;
    EXPECT_EQ(tracker.move({10, 10}, 0, delta), Step::Idle);
    tracker.press({100, 100}, 1000);
    EXPECT_EQ(tracker.move({110, 104}, 1010, delta), Step::Waiting);
    EXPECT_EQ(tracker.move({119, 104}, 1020, delta), Step::Started);
    EXPECT_EQ(delta, 19); // the whole way since the press
    EXPECT_EQ(tracker.move({140, 110}, 1030, delta), Step::Moved);
    EXPECT_EQ(delta, 21);
    // A slow finish: 60 px over the last 200 ms, of which the last 100 ms count.
    tracker.move({170, 110}, 1130, delta);
    tracker.move({200, 110}, 1230, delta);
    EXPECT_NEAR(tracker.release({200, 110}, 1230), 300, 1e-9);
    EXPECT_FALSE(tracker.pressed());
    // Resting before letting go gives no velocity.
    tracker.press({0, 0}, 2000);
    tracker.move({50, 0}, 2010, delta);
    EXPECT_EQ(tracker.release({50, 0}, 2400), 0);
    // Up or down first: not a horizontal drag, whatever comes after.
    tracker.press({0, 0}, 3000);
    EXPECT_EQ(tracker.move({5, 19}, 3010, delta), Step::Refused);
    EXPECT_EQ(tracker.move({80, 19}, 3020, delta), Step::Refused);
    EXPECT_EQ(tracker.release({80, 19}, 3030), 0);
    // Leftward drags report negative steps and velocities.
    tracker.press({100, 0}, 4000);
    tracker.move({80, 0}, 4010, delta);
    EXPECT_EQ(delta, -20);
    EXPECT_LT(tracker.release({60, 0}, 4020), 0);
}
