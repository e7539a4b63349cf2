// The screen-share start flow of the call screen: picker, then publish, dropped when the flow
// loses its gazebo, its selection or its connection.

#include "call_screen_fixture.h"

namespace quillora::test {
namespace {

// Counts the calls in both directions, switching a share on or off. A zero therefore means that
// the room was never asked at all.
int publishes(CallScreenFixture &f)
{
    return f.room()->calls.count(QStringLiteral("setScreenShareEnabled"));
}

TEST(GazeboCallScreenShareFlow, PickerThenPublish)
{
    CallScreenFixture f;
    f.joinConnected("g1");
    GazeboCallScreenModel &screen = f.open(false);
    EXPECT_EQ(screen.screenShareLabel(), QStringLiteral("Демонстрация экрана"));
    // Held answers keep the picker open, so the state in the middle of the flow can be checked.
    // This has to be set before the flow starts.
    f.overlays.holdAnswers(true);
    Pending<> flow(screen.chooseScreenShareSource());
    f.settle();
    ASSERT_EQ(f.overlays.openCount(), 1);
    // While the picker is open the same button offers to cancel, before anything has been
    // published.
    EXPECT_EQ(screen.screenShareLabel(), QStringLiteral("Отменить демонстрацию"));
    // The answer is the source id, and it must arrive unchanged as the sourceId argument of the
    // room call.
    f.overlays.answerModal(QVariant(QStringLiteral("screen:2")));
    ASSERT_TRUE(flow.waitDone());
    f.settle();
    EXPECT_TRUE(f.call->screenSharing());
    EXPECT_FALSE(screen.screenShareFlowBusy());
    EXPECT_EQ(screen.screenShareLabel(), QStringLiteral("Остановить демонстрацию"));
    EXPECT_EQ(f.room()->calls.argsOf(QStringLiteral("setScreenShareEnabled")).last()["sourceId"],
              "screen:2");
}

TEST(GazeboCallScreenShareFlow, OwnershipLosses)
{
    struct Case {
        const char *name;
        std::function<void(CallScreenFixture &)> meanwhile;
        bool clearsAtOnce; // the stale-flow listener or the cancel clears busy before the pick
    };
    const Case cases[] = {
        {"switch to another gazebo",
         [](CallScreenFixture &f) {
             // The ticket never arrives, so the switch stays under way. It is spawned and not
             // waited for, as waiting would not end; the move to g2 alone must make the old flow
             // stale.
             f.hang(f.onTicket);
             spawn(f.call->switchTo(f.gazebo("g2")));
         },
         true},
        {"the connection drops", [](CallScreenFixture &f) { f.room()->emitReconnecting(); },
         false},
        {"a press during the start cancels",
         [](CallScreenFixture &f) { f.screen->screenShareAction(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallScreenFixture f;
        f.joinConnected("g1");
        // The first room is remembered because f.room() may be a different one after the switch,
        // and the flow began here.
        FakeMediaRoom *first = f.room();
        GazeboCallScreenModel &screen = f.open(false);
        f.overlays.holdAnswers(true);
        Pending<> flow(screen.chooseScreenShareSource());
        f.settle();
        ASSERT_EQ(f.overlays.openCount(), 1);
        ASSERT_TRUE(screen.screenShareFlowBusy());
        c.meanwhile(f);
        f.settle();
        // After a dropped connection the flow stays busy until the picker answers. In the other
        // two cases busy is cleared while the picker is still open.
        EXPECT_EQ(screen.screenShareFlowBusy(), !c.clearsAtOnce);
        f.overlays.answerModal(QVariant(QStringLiteral("screen:1")));
        ASSERT_TRUE(flow.waitDone());
        f.settle();
        bool published = false;
        // Only calls that enable sharing count as a publish; one that switches it off would be
        // harmless here.
        for (const Json &args : first->calls.argsOf(QStringLiteral("setScreenShareEnabled")))
            published = published || args["enabled"] == true;
        EXPECT_FALSE(published) << "a late pick is dropped";
        EXPECT_FALSE(screen.screenShareFlowBusy());
    }
}

TEST(GazeboCallScreenShareFlow, NoPickerWhileTheOwnShareRunsAndNoChoiceStartsNothing)
{
    {
        CallScreenFixture f;
        f.joinConnected("g1");
        // The own share is started through the call itself, so the screen opens with it already
        // running.
        ASSERT_TRUE(test::waitFor(f.call->setScreenShareEnabled(true, QStringLiteral("screen:1"))));
        GazeboCallScreenModel &screen = f.open(false);
        // The flow returns by itself without opening a picker. No answer is scripted, so none may
        // be needed.
        test::waitFor(screen.chooseScreenShareSource());
        EXPECT_TRUE(f.overlays.modals().isEmpty());
        EXPECT_FALSE(screen.screenShareFlowBusy());
    }
    {
        CallScreenFixture f;
        f.joinConnected("g1");
        GazeboCallScreenModel &screen = f.open(false);
        // The empty optional stands for a picker closed without a choice.
        f.overlays.scriptModal(std::nullopt);
        test::waitFor(screen.chooseScreenShareSource());
        EXPECT_EQ(f.overlays.modals().size(), 1);
        // Besides publishing nothing, the flow must go back to its starting label and free the
        // button for another try.
        EXPECT_EQ(publishes(f), 0);
        EXPECT_FALSE(screen.screenShareFlowBusy());
        EXPECT_EQ(screen.screenShareLabel(), QStringLiteral("Демонстрация экрана"));
    }
}

} // namespace
} // namespace quillora::test
