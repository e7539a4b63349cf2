/*
 * Drives a fake lifecycle and checks the yes-or-no answer drawn from it: is the application in
 * front? Of the known states, Resumed alone counts as front, and a state not known yet counts as
 * front too. The change signal fires when the answer flips, not on each new state, until dispose()
 * cuts the link.
 */
#include "fake_app_lifecycle.h"
#include "features/notifications/data/app_in_front.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;

TEST(AppInFront, StartsInFrontUnlessTheLifecycleSaysOtherwise)
{
    struct Case {
        const char *name;
        std::optional<AppLifecycleState> initial;
        bool inFront;
    };
    const Case cases[] = {
        {"not known yet", std::nullopt, true},
        {"resumed", AppLifecycleState::Resumed, true},
        {"inactive", AppLifecycleState::Inactive, false},
        {"hidden", AppLifecycleState::Hidden, false},
        {"paused", AppLifecycleState::Paused, false},
        {"detached", AppLifecycleState::Detached, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeAppLifecycle lifecycle(c.initial);
        AppInFront inFront(lifecycle);
        EXPECT_EQ(inFront.value(), c.inFront);
    }
}

TEST(AppInFront, FollowsTheLifecycleUntilDisposed)
{
    FakeAppLifecycle lifecycle;
    AppInFront inFront(lifecycle);
    QSignalSpy changed(&inFront, &AppInFront::changed);

    lifecycle.setState(AppLifecycleState::Resumed); // already in front: no change
    lifecycle.setState(AppLifecycleState::Inactive);
    lifecycle.setState(AppLifecycleState::Hidden);
    lifecycle.setState(AppLifecycleState::Resumed);
    // Four states give two signals: Inactive turns the answer to false, Hidden keeps it false,
    // Resumed turns it back. The assertion also guards the indexing below.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    EXPECT_TRUE(changed.at(1).at(0).toBool());

    inFront.dispose();
    // Paused would turn the answer to false if it were still followed; after dispose() the last
    // value, true, stays.
    lifecycle.setState(AppLifecycleState::Paused);
    EXPECT_TRUE(inFront.value());
    EXPECT_EQ(changed.count(), 2);
}
