/*
 * Drives a PushLinkFollower over a PushInbox fed by fake push messages and a fake clock. A test
 * taps a notification, which leaves a link in the inbox, then calls follow() and looks at whether
 * the link was shown, kept for later or dropped. The follower sees the app through callbacks that
 * read and write the fixture's fields, so a test sets the scene by changing activeWorkspace, chats
 * or preferWorkspace between calls.
 */
#include "fake_clock.h"
#include "event_loop.h"
#include "fake_push_messages.h"
#include "features/push/data/push_link_follower.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

class PushLinkFollowerTest : public ::testing::Test {
protected:
    FakeClock clock;
    test::FakePushMessages messages;
    PlatformAppBadge badge{[](int) -> QCoro::Task<> { co_return; }};
    PushInbox inbox{messages, badge, clock};

    QString activeWorkspace = QStringLiteral("w1");
    QStringList chats{QStringLiteral("c1")};
    QStringList shown; // "chat" or "chat@message"
    QStringList preferred;
    // The follower's callback looks this up at call time, so a test can replace it after the
    // follower is built. It must hold a function before a link into another workspace is followed,
    // since calling an empty std::function throws.
    std::function<QCoro::Task<bool>(QString)> preferWorkspace;

    // Declared last because members are built in order and destroyed in reverse: the inbox and the
    // fields its callbacks touch outlive it.
    PushLinkFollower follower{
        inbox,
        {[this] { return std::optional(activeWorkspace); },
         [this](QString workspaceId) { return preferWorkspace(std::move(workspaceId)); },
         [this](const QString &chatId) { return chats.contains(chatId); },
         [this](const QString &chatId, const std::optional<QString> &messageId) {
             shown << (messageId ? chatId + u'@' + *messageId : chatId);
         }}};

    // By default a switch succeeds and takes effect at once. The inbox is fully started before a
    // test can tap.
    void SetUp() override
    {
        preferWorkspace = [this](QString workspaceId) -> QCoro::Task<bool> {
            preferred << workspaceId;
            activeWorkspace = workspaceId;
            co_return true;
        };
        test::waitFor(inbox.start());
    }
    void tap(const QString &chatId, std::optional<QString> workspaceId = std::nullopt)
    {
        PushNotification n;
        n.chatId = chatId;
        n.messageId = QStringLiteral("m1");
        n.link = PushDeepLink{chatId, QStringLiteral("m1"), std::move(workspaceId)};
        messages.tap(n);
    }
    void follow() { test::waitFor(follower.follow()); }
};

} // namespace

TEST_F(PushLinkFollowerTest, OpensTheChatOnceTheListHoldsIt)
{
    tap(QStringLiteral("c2"), QStringLiteral("w1"));
    follow();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(inbox.link());
    chats << QStringLiteral("c2"); // a later chat list change brings it
    follow();
    EXPECT_EQ(shown, QStringList{"c2@m1"});
    EXPECT_FALSE(inbox.link());
    EXPECT_TRUE(preferred.isEmpty());
}

TEST_F(PushLinkFollowerTest, ALinkIntoAnotherWorkspaceSwitchesFirst)
{
    // c9 is absent from the chat list, so one follow() can switch the workspace but not yet show
    // the chat.
    tap(QStringLiteral("c9"), QStringLiteral("w2"));
    clock.advance(20s);
    follow();
    EXPECT_EQ(preferred, QStringList{"w2"});
    EXPECT_TRUE(shown.isEmpty());
    // Deferred: a fresh 30 s from the switch.
    clock.advance(20s);
    // This is 40 s after the tap but 20 s after the switch: a limit still counted from the tap
    // would have dropped the link by now.
    ASSERT_TRUE(inbox.link());
    chats << QStringLiteral("c9"); // the new workspace's chat list
    follow();
    EXPECT_EQ(shown, QStringList{"c9@m1"});
    EXPECT_FALSE(inbox.link());
}

TEST_F(PushLinkFollowerTest, ALinkIntoAWorkspaceThatCannotBeEnteredIsDropped)
{
    struct Case {
        const char *name;
        std::function<QCoro::Task<bool>(QString)> prefer;
        bool fails;
    };
    const Case cases[] = {
        {"not a member there", [](QString) -> QCoro::Task<bool> { co_return false; }, false},
        {"the switch fails",
         [](QString) -> QCoro::Task<bool> {
             // The unreachable co_return below makes this lambda a coroutine, so the exception is
             // held in the task and surfaces when it is awaited, not at the call.
             throw std::runtime_error("storage failed");
             co_return true;
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        preferWorkspace = c.prefer;
        // c1 is in the chat list, so an empty `shown` is due to the refused workspace and not to a
        // missing chat.
        tap(QStringLiteral("c1"), QStringLiteral("w3"));
        if (c.fails)
            EXPECT_THROW(follow(), std::runtime_error);
        else
            follow();
        EXPECT_FALSE(inbox.link());
        EXPECT_FALSE(follower.isSwitching());
        // Chat list changes find nothing to follow: no more switch requests, no deferrals.
        follow();
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_EQ(clock.pendingTimers(), 0);
    }
}

TEST_F(PushLinkFollowerTest, NothingIsFollowedWhileSwitching)
{
    Completer<bool> answer;
    int asked = 0;
    // The captures live in the closure stored in preferWorkspace, not in the coroutine's frame, so
    // preferWorkspace must not be reassigned while this waits for the answer.
    preferWorkspace = [&](QString) -> QCoro::Task<bool> {
        ++asked;
        const bool switched = co_await answer.future();
        activeWorkspace = QStringLiteral("w2");
        co_return switched;
    };
    tap(QStringLiteral("c1"), QStringLiteral("w2"));
    bool done = false;
    // Spawned instead of awaited: this follow() cannot finish until `answer` is completed further
    // down.
    spawnCall([&]() -> QCoro::Task<> {
        co_await follower.follow();
        done = true;
    });
    EXPECT_TRUE(follower.isSwitching());
    // Returns although the first call is still suspended; if it joined that switch, waitFor could
    // not finish here.
    follow(); // a chat list change meanwhile
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(shown.isEmpty());
    answer.complete(true);
    ASSERT_TRUE(test::runUntil([&] { return done; }));
    EXPECT_FALSE(follower.isSwitching());
    follow(); // now in w2, which lists c1
    EXPECT_EQ(shown, QStringList{"c1@m1"});
}
