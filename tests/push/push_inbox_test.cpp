/*
 * Follows push notifications through PushInbox to its two results: the pending link, which the app
 * handles or lets expire, and the count on the app icon. Notifications come from a fake source,
 * link expiry runs on a fake clock, and a real PlatformAppBadge writes to a vector. Link changes
 * can be read at once, but badge updates run in a later turn of the event loop, so tests drain it
 * before they look at `shown`. Events count only between a start and the next stop or dispose.
 */
#include "fake_clock.h"
#include "event_loop.h"
#include "fake_push_messages.h"
#include "features/push/data/push_inbox.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

// Ids are derived from the chat id, so c1 gives message m-c1, in the notification and in its link
// alike. Without a badge argument the notification carries no count.
PushNotification notification(const QString &chatId, std::optional<int> badge = std::nullopt)
{
    PushNotification n;
    n.chatId = chatId;
    n.messageId = QStringLiteral("m-") + chatId;
    n.link = PushDeepLink{chatId, n.messageId, std::nullopt};
    n.badge = badge;
    return n;
}

class PushInboxTest : public ::testing::Test {
protected:
    FakeClock clock;
    test::FakePushMessages messages;
    std::vector<int> shown; // what reached the icon
    PlatformAppBadge badge{[this](int count) -> QCoro::Task<> {
        shown.push_back(count);
        co_return;
    }};
    // Built from the three members above and therefore declared after them; it is also destroyed
    // before them.
    PushInbox inbox{messages, badge, clock};

    void start() { test::waitFor(inbox.start()); }
    std::optional<QString> pendingChat() const
    {
        return inbox.link() ? std::optional(inbox.link()->chatId) : std::nullopt;
    }
};

} // namespace

TEST_F(PushInboxTest, TheLaunchNotificationBecomesThePendingLink)
{
    messages.launch = notification(QStringLiteral("c1"), 2);
    QSignalSpy changed(&inbox, &PushInbox::linkChanged);
    start();
    EXPECT_EQ(pendingChat(), QStringLiteral("c1"));
    EXPECT_EQ(inbox.link()->messageId, QStringLiteral("m-c1"));
    EXPECT_EQ(changed.count(), 1);
    test::drain();
    EXPECT_EQ(shown, std::vector<int>{2});
}

TEST_F(PushInboxTest, AnUnhandledLinkExpiresAfterThirtySecondsUnlessDeferred)
{
    start();
    messages.tap(notification(QStringLiteral("c1")));
    const PushDeepLink link = *inbox.link();
    clock.advance(20s);
    // Deferred at 20 s, the link now ends at 50 s instead of 30 s: it is still there at 40 s and
    // gone at 50 s.
    inbox.linkDeferred(link); // another 30 s from now
    // Names a link that is not pending, so c1 must stay as it is.
    inbox.linkDeferred(PushDeepLink{QStringLiteral("other"), std::nullopt, std::nullopt});
    clock.advance(20s);
    EXPECT_EQ(pendingChat(), QStringLiteral("c1"));
    clock.advance(10s);
    EXPECT_FALSE(inbox.link());

    // A newer tap replaces the link and its expiry.
    messages.tap(notification(QStringLiteral("c2")));
    clock.advance(29s);
    // c3 arrives at 29 s and lives until 59 s. The check at 58 s would fail if the expiry of c2,
    // due at 30 s, were still running.
    messages.tap(notification(QStringLiteral("c3")));
    clock.advance(29s);
    EXPECT_EQ(pendingChat(), QStringLiteral("c3"));
    clock.advance(1s);
    EXPECT_FALSE(inbox.link());
}

TEST_F(PushInboxTest, AHandledLinkIsGoneAndItsExpiryWithIt)
{
    start();
    messages.tap(notification(QStringLiteral("c1")));
    // Only the pending link can be handled; naming another one leaves c1 in place.
    inbox.linkHandled(PushDeepLink{QStringLiteral("c2"), std::nullopt, std::nullopt});
    EXPECT_EQ(pendingChat(), QStringLiteral("c1"));
    inbox.linkHandled(*inbox.link());
    EXPECT_FALSE(inbox.link());
    // The timer itself must be cancelled, not merely find nothing to do when it fires.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(PushInboxTest, ANotificationInFrontUpdatesTheBadgeButNotTheLink)
{
    start();
    messages.deliver(notification(QStringLiteral("c1"), 4));
    messages.deliver(notification(QStringLiteral("c2"))); // no count: the last one stays
    test::drain();
    EXPECT_FALSE(inbox.link());
    EXPECT_EQ(shown, std::vector<int>{4});
}

TEST_F(PushInboxTest, TheLocalTotalWinsOverTheNotificationCount)
{
    inbox.reportLocalUnread(7); // before start: ignored
    start();
    test::drain();
    EXPECT_TRUE(shown.empty());

    inbox.reportLocalUnread(3);
    // The 9 arrives after a local total of 3 is known and must not replace it, not even for a
    // moment.
    messages.deliver(notification(QStringLiteral("c1"), 9));
    test::drain();
    EXPECT_EQ(shown, std::vector<int>{3});

    // Several changes in one turn end in one update with the last count.
    inbox.reportLocalUnread(4);
    inbox.reportLocalUnread(5);
    inbox.reportLocalUnread(6);
    test::drain();
    EXPECT_EQ(shown, (std::vector<int>{3, 6}));

    // Stopping clears the icon, and awaiting it is enough: the 0 has arrived without a drain.
    test::waitFor(inbox.stop());
    EXPECT_EQ(shown, (std::vector<int>{3, 6, 0}));
}

TEST_F(PushInboxTest, StopDropsTheLinkAndLaterEvents)
{
    start();
    messages.tap(notification(QStringLiteral("c1"), 5));
    test::waitFor(inbox.stop());
    EXPECT_FALSE(inbox.link());
    EXPECT_EQ(shown.back(), 0);
    // The fake still emits after the stop, so it is the inbox that has to ignore both this tap and
    // the local count below.
    messages.tap(notification(QStringLiteral("c2"), 8));
    inbox.reportLocalUnread(2);
    test::drain();
    EXPECT_FALSE(inbox.link());
    EXPECT_EQ(shown.back(), 0);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(PushInboxTest, ALaunchNotificationOfAnEarlierStartIsShutOut)
{
    messages.launch = notification(QStringLiteral("c1"));
    messages.holdLaunch();
    bool firstDone = false;
    // Spawned rather than awaited, because this start cannot finish until its held launch request
    // is released.
    spawnCall([&]() -> QCoro::Task<> {
        co_await inbox.start();
        firstDone = true;
    });
    // Comes while the first start is still waiting for its launch notification, which makes that
    // start outdated.
    test::waitFor(inbox.stop());
    messages.launch = notification(QStringLiteral("c1"));
    bool secondDone = false;
    spawnCall([&]() -> QCoro::Task<> {
        co_await inbox.start();
        secondDone = true;
    });
    // Lets only the oldest request go, which belongs to the first start. It takes the launch
    // notification out of the fake, so the second request will find none.
    messages.releaseLaunch();
    ASSERT_TRUE(test::runUntil([&] { return firstDone; }));
    // The second start's own launch request is still held; the first one's answer is dropped.
    EXPECT_FALSE(inbox.link());
    messages.releaseLaunch();
    ASSERT_TRUE(test::runUntil([&] { return secondDone; }));
    EXPECT_TRUE(inbox.isStarted());
}

TEST_F(PushInboxTest, DisposeStopsAtOnceAndNotifiesNobodyAfterwards)
{
    start();
    messages.tap(notification(QStringLiteral("c1"), 4));
    ASSERT_EQ(pendingChat(), QStringLiteral("c1"));
    // Created after the tap, so the signal for c1 becoming pending is not counted.
    QSignalSpy changed(&inbox, &PushInbox::linkChanged);

    inbox.dispose();
    // What the stop does at once has happened when dispose returns.
    EXPECT_FALSE(inbox.isStarted());
    EXPECT_FALSE(inbox.link());
    EXPECT_EQ(changed.count(), 1); // the link's end is the last thing announced
    // The badge is cleared afterwards.
    test::drain();
    EXPECT_EQ(shown.back(), 0);

    // Nothing reaches a disposed inbox: no taps, no expiry, no start.
    messages.tap(notification(QStringLiteral("c2")));
    // Runs through a whole link lifetime, so an expiry timer left behind would fire here and could
    // announce another change.
    clock.advance(PushInbox::kLinkLifetime);
    test::waitFor(inbox.start());
    messages.tap(notification(QStringLiteral("c3")));
    EXPECT_FALSE(inbox.link());
    EXPECT_EQ(changed.count(), 1);
    inbox.dispose(); // once only
}
