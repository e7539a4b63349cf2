// The foreground call service and the picture-in-picture bridge over a loopback pair of
// messengers: "host" plays the platform side of each channel.

#include "core/platform/method_channel.h"
#include "core/util/errors.h"
#include "event_loop.h"
#include "features/gazebos/call/gazebo_system_pip_controller.h"
#include "features/gazebos/call/platform_gazebo_call_foreground_service.h"
#include "loopback_messenger.h"

#include <gtest/gtest.h>

using namespace quillora;
using codec::Map;
using codec::MethodCall;
using codec::MethodResult;
using codec::Value;

namespace {

// The platform's side of a channel: records what the application sent and answers it.
struct PlatformSide {
    PlatformSide(LoopbackMessenger &messenger, const QString &channelName)
        : channel(channelName, messenger)
    {
    }
    // A channel on which this is not called has no handler, and what the application sends goes
    // unanswered; some tests below depend on that. The handler keeps `this`, so the object must
    // stay in place while messages can still arrive.
    void serve(std::function<MethodResult(const MethodCall &)> answer)
    {
        channel.setMethodCallHandler([this, answer](MethodCall call) -> QCoro::Task<MethodResult> {
            // Recorded before the answer is made, so `received` shows the arrival order whatever
            // the answer is.
            received.append(call);
            co_return answer(call);
        });
    }
    QStringList methods() const
    {
        QStringList names;
        for (const MethodCall &call : received)
            names.append(QString::fromStdString(call.method));
        return names;
    }
    MethodChannel channel;
    QList<MethodCall> received;
};

// `app` goes to the code under test and `host` to the test's PlatformSide. Linking in the
// constructor body works because both messengers are built by then, and a Channels object has to
// outlive everything that holds one of them.
struct Channels {
    Channels() { LoopbackMessenger::link(app, host); }
    LoopbackMessenger app;
    LoopbackMessenger host;
};

Value actionArguments(Map entries)
{
    return Value(std::move(entries));
}

// A complete action that passes every check. The table below changes one entry at a time, so a
// rejected case can be traced to that entry.
Map validAction(const char *action)
{
    return Map{{Value("gazeboId"), Value("g1")},
               {Value("sessionNonce"), Value("n1")},
               {Value("generation"), Value(std::int64_t(7))},
               {Value("actionId"), Value("a1")},
               {Value("action"), Value(action)}};
}

// Works on its own copy and returns it. Map is a sequence of pairs and does not prevent a repeated
// key, hence the search first: setting "generation" on a valid action keeps five entries, while
// adding "microphoneEnabled" makes six.
Map with(Map map, const char *key, Value value)
{
    for (auto &[k, v] : map) {
        if (k == Value(key)) {
            v = std::move(value);
            return map;
        }
    }
    map.emplace_back(Value(key), std::move(value));
    return map;
}

struct HandledAction {
    QString gazeboId;
    QString nonce;
    qint64 generation;
    GazeboForegroundCallAction action;
    // Empty means that the action carried no value, which is different from an explicit false.
    std::optional<bool> microphoneEnabled;
};

} // namespace

// The platform would answer true to everything. That start() still gives false shows that the
// answers are made locally.
TEST(GazeboCallForegroundService, TheDesktopAnswersAtOnceAndSendsNothing)
{
    Channels channels;
    PlatformSide platform(channels.host, PlatformGazeboCallForegroundService::kChannel);
    platform.serve([](const MethodCall &) { return MethodResult::success(true); });
    PlatformGazeboCallForegroundService service(channels.app);
    const GazeboForegroundCall call{QStringLiteral("g1"), 3, true, QStringLiteral("n"),
                                    GazeboForegroundCallState::connected, QStringLiteral("Чай")};

    EXPECT_TRUE(test::waitFor(service.prepare(call)));
    EXPECT_FALSE(test::waitFor(service.start(call)));
    test::waitFor(service.update(call));
    test::waitFor(service.stop(QStringLiteral("g1"), 3, QStringLiteral("n")));
    test::waitFor(service.clearPreparedCall());
    EXPECT_TRUE(test::waitFor(service.prepareScreenCapture()));
    test::waitFor(service.stopScreenCapture());
    // A message sent without waiting for a reply would still be on its way; this lets it arrive
    // before the list is checked.
    test::drain();
    EXPECT_TRUE(platform.received.isEmpty());
}

// The audio notice is answered with false and an unknown method with a null value; neither counts
// as an error for the platform.
TEST(GazeboCallForegroundService, PlatformCallsOtherThanActions)
{
    Channels channels;
    PlatformSide platform(channels.host, PlatformGazeboCallForegroundService::kChannel);
    platform.serve([](const MethodCall &) { return MethodResult::success(); });
    PlatformGazeboCallForegroundService service(channels.app);

    EXPECT_EQ(test::waitFor(platform.channel.invokeMethod(
                  QStringLiteral("audioActivationChanged"),
                  Value(Map{{Value("active"), Value(true)}}))),
              Value(false));
    EXPECT_EQ(test::waitFor(platform.channel.invokeMethod(QStringLiteral("somethingElse"))),
              Value());

    // "ready" goes out only once somebody handles actions.
    test::waitFor(platform.channel.invokeMethod(QStringLiteral("requestReady")));
    test::drain();
    EXPECT_TRUE(platform.received.isEmpty());
    // The platform asks again after this, because the earlier request was passed over in silence
    // and is not made up for by itself.
    service.setActionHandler([](QString, QString, qint64, GazeboForegroundCallAction,
                                std::optional<bool>) -> QCoro::Task<> { co_return; });
    test::waitFor(platform.channel.invokeMethod(QStringLiteral("requestReady")));
    // The reply to requestReady and the "ready" message are separate messages, so the second is
    // waited for on its own.
    ASSERT_TRUE(test::runUntil([&] { return !platform.received.isEmpty(); }));
    EXPECT_EQ(platform.methods(), QStringList{QStringLiteral("ready")});
}

// Three outcomes are told apart: an invalid action is dropped without an acknowledgement, a valid
// one is handled and acknowledged, and a hang-up with an unusable value is acknowledged without
// being handled. A handler that throws does not prevent the acknowledgement.
TEST(GazeboCallForegroundService, ActionsAreValidatedHandledAndAcknowledged)
{
    struct Case {
        const char *name;
        Value arguments;
        bool withHandler;
        bool handlerFails;
        // Whether the handler was called, which also holds when it then failed.
        bool handled;
        std::optional<bool> microphoneEnabled;
        // Whether "ackAction" was sent. It is checked apart from `handled`, because the hang-up
        // with a text has one without the other.
        bool acknowledged;
    };
    const Case cases[] = {
        {"microphone on", actionArguments(with(validAction("setMicrophoneEnabled"),
                                               "microphoneEnabled", Value(true))),
         true, false, true, true, true},
        {"microphone without a boolean", actionArguments(validAction("setMicrophoneEnabled")),
         true, false, false, std::nullopt, false},
        {"microphone with a text", actionArguments(with(validAction("setMicrophoneEnabled"),
                                                        "microphoneEnabled", Value("yes"))),
         true, false, false, std::nullopt, false},
        {"hang up without a value", actionArguments(validAction("hangUp")), true, false, true,
         std::nullopt, true},
        {"hang up with null", actionArguments(with(validAction("hangUp"), "microphoneEnabled",
                                                   Value())),
         true, false, true, std::nullopt, true},
        {"hang up with a text: acknowledged, not carried out",
         actionArguments(with(validAction("hangUp"), "microphoneEnabled", Value("x"))), true,
         false, false, std::nullopt, true},
        {"a failing handler is still acknowledged",
         actionArguments(with(validAction("setMicrophoneEnabled"), "microphoneEnabled",
                              Value(false))),
         true, true, true, false, true},
        {"generation 0", actionArguments(with(validAction("hangUp"), "generation",
                                              Value(std::int64_t(0)))),
         true, false, false, std::nullopt, false},
        {"generation as text", actionArguments(with(validAction("hangUp"), "generation",
                                                    Value("7"))),
         true, false, false, std::nullopt, false},
        {"empty action id", actionArguments(with(validAction("hangUp"), "actionId", Value(""))),
         true, false, false, std::nullopt, false},
        {"unknown action", actionArguments(validAction("mute")), true, false, false,
         std::nullopt, false},
        {"no gazebo id", actionArguments(with(validAction("hangUp"), "gazeboId", Value(1))), true,
         false, false, std::nullopt, false},
        {"not a map", Value("hangUp"), true, false, false, std::nullopt, false},
        {"no handler", actionArguments(validAction("hangUp")), false, false, false, std::nullopt,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets fresh channels and a fresh service, so an acknowledgement from one case
        // cannot be counted in the next.
        Channels channels;
        PlatformSide platform(channels.host, PlatformGazeboCallForegroundService::kChannel);
        platform.serve([](const MethodCall &) { return MethodResult::success(); });
        PlatformGazeboCallForegroundService service(channels.app);
        QList<HandledAction> handled;
        // Leaving the handler unset is a case of its own: a valid hang-up then has nobody to carry
        // it out, and it is not acknowledged.
        if (c.withHandler) {
            const bool fails = c.handlerFails;
            service.setActionHandler([&handled, fails](QString gazeboId, QString nonce,
                                                       qint64 generation,
                                                       GazeboForegroundCallAction action,
                                                       std::optional<bool> enabled)
                                         -> QCoro::Task<> {
                // Appended before the throw, so the failing case is still seen as handled.
                handled.append({gazeboId, nonce, generation, action, enabled});
                if (fails)
                    throw StateError("The microphone state was not applied");
                co_return;
            });
        }
        // The direct reply is null in every case, rejected ones included. The platform learns that
        // an action was taken only from the separate "ackAction".
        EXPECT_EQ(test::waitFor(platform.channel.invokeMethod(QStringLiteral("action"),
                                                              c.arguments)),
                  Value());
        // The acknowledgement may be sent after the reply, so it is given time to arrive before
        // anything is counted.
        test::drain();
        ASSERT_EQ(handled.size(), c.handled ? 1 : 0);
        if (c.handled) {
            EXPECT_EQ(handled[0].gazeboId, QStringLiteral("g1"));
            EXPECT_EQ(handled[0].nonce, QStringLiteral("n1"));
            EXPECT_EQ(handled[0].generation, 7);
            EXPECT_EQ(handled[0].microphoneEnabled, c.microphoneEnabled);
        }
        if (c.acknowledged) {
            ASSERT_EQ(platform.received.size(), 1);
            EXPECT_EQ(platform.received[0].method, "ackAction");
            // Only the action id goes back, which is why an action with an empty id cannot be
            // acknowledged and is dropped.
            EXPECT_EQ(platform.received[0].arguments, Value(Map{{Value("actionId"), Value("a1")}}));
        } else {
            EXPECT_TRUE(platform.received.isEmpty());
        }
    }
}

// Losing the acknowledgement must not disturb the action itself: the handler runs once and the
// platform still gets its ordinary null reply.
TEST(GazeboCallForegroundService, AnUnansweredAcknowledgementIsIgnored)
{
    Channels channels;
    // A bare channel without a call handler in place of PlatformSide, so "ackAction" finds no
    // receiver.
    MethodChannel platform(PlatformGazeboCallForegroundService::kChannel, channels.host);
    PlatformGazeboCallForegroundService service(channels.app);
    int handled = 0;
    service.setActionHandler([&handled](QString, QString, qint64, GazeboForegroundCallAction,
                                        std::optional<bool>) -> QCoro::Task<> {
        ++handled;
        co_return;
    });
    // Nobody serves the application's messages on the host side.
    EXPECT_EQ(test::waitFor(platform.invokeMethod(QStringLiteral("action"),
                                                  Value(validAction("hangUp")))),
              Value());
    EXPECT_EQ(handled, 1);
}

// --- picture-in-picture ----------------------------------------------------------------------

namespace {

// `actions` is declared before `pip` because the callback given to `pip` writes to it.
// PlatformSide is built without serve(), so the channel stays unanswered until a test calls it.
struct PipFixture {
    Channels channels;
    PlatformSide platform{channels.host, GazeboSystemPipController::kChannel};
    QList<GazeboPipNativeAction> actions;
    GazeboSystemPipController pip{channels.app, [this](GazeboPipNativeAction action) -> QCoro::Task<> {
                                      actions.append(action);
                                      co_return;
                                  }};
    QObject renderer;
    // A second owner, for the test that tries to take over an attached session.
    QObject otherRenderer;

    // Uses the same gazebo id and nonce as identity(), so the generation alone decides whether a
    // native call matches. A null owner stands for `renderer`. A refusal comes out of waitFor as
    // an exception, which failureOf() turns into text.
    void attach(qint64 generation = 5, QObject *owner = nullptr)
    {
        test::waitFor(pip.attachExistingRenderer(QStringLiteral("g1"), generation, true,
                                                 owner ? owner : &renderer, QStringLiteral("n1")));
    }
    // What the platform sends to name a session, and also what the controller is expected to send
    // with "exit".
    Value identity(qint64 generation = 5)
    {
        return Value(Map{{Value("gazeboId"), Value("g1")},
                         {Value("sessionNonce"), Value("n1")},
                         {Value("generation"), Value(std::int64_t(generation))}});
    }
};

// Catches only E and what derives from it; an exception of another type passes through and fails
// the test. The text "no failure" makes a missing exception show up as a readable mismatch.
template<typename E>
std::string failureOf(std::function<void()> run)
{
    try {
        run();
    } catch (const E &error) {
        return error.what();
    }
    return "no failure";
}

} // namespace

// The platform would agree, so the false comes from the missing renderer and is decided before
// anything is sent.
TEST(GazeboSystemPip, EnterWithoutARendererAnswersFalseAndSendsNothing)
{
    PipFixture f;
    f.platform.serve([](const MethodCall &) { return MethodResult::success(true); });
    EXPECT_FALSE(test::waitFor(f.pip.enterSystemPip()));
    test::drain();
    EXPECT_TRUE(f.platform.received.isEmpty());
    EXPECT_FALSE(f.pip.systemPipAvailable());
}

// An attached renderer is not enough: with no answer from the platform the enter counts as
// refused. Asking for the in-app view afterwards is harmless and leaves the full surface.
TEST(GazeboSystemPip, EnterOnAnUnansweredChannelStaysFull)
{
    PipFixture f; // the host serves nothing
    f.attach();
    EXPECT_TRUE(f.pip.isAttached());
    EXPECT_FALSE(test::waitFor(f.pip.enterSystemPip()));
    EXPECT_EQ(f.pip.surface(), GazeboPipSurface::full);
    test::waitFor(f.pip.setInAppMini());
    EXPECT_EQ(f.pip.surface(), GazeboPipSurface::full);
}

TEST(GazeboSystemPip, AnAnsweredEnterShowsTheSystemSurfaceAndCallersShareIt)
{
    PipFixture f;
    f.platform.serve([](const MethodCall &) { return MethodResult::success(true); });
    f.attach();
    // Both are started before either is awaited, so the second meets an enter that is still under
    // way. It joins that one: both answer true while the platform receives a single "enter".
    auto first = f.pip.enterSystemPip();
    auto second = f.pip.enterSystemPip();
    // A task can be moved but not copied, so it is handed over to waitFor.
    EXPECT_TRUE(test::waitFor(std::move(first)));
    EXPECT_TRUE(test::waitFor(std::move(second)));
    EXPECT_EQ(f.platform.methods(), QStringList{QStringLiteral("enter")});
    EXPECT_EQ(f.pip.surface(), GazeboPipSurface::system);
    // Coming back while the window shows: "exit" with the identity, then the full surface.
    test::waitFor(f.pip.setInAppMini());
    EXPECT_EQ(f.platform.received.last().method, "exit");
    EXPECT_EQ(f.platform.received.last().arguments, f.identity());
    EXPECT_EQ(f.pip.surface(), GazeboPipSurface::full);
}

// The platform does answer true, but the wish to come back is newer and wins. Without that the
// late answer would put the call into the system window after the user had left it.
TEST(GazeboSystemPip, ComingBackDuringAnEnterMakesTheEnterAnswerFalse)
{
    PipFixture f;
    f.platform.serve([](const MethodCall &) { return MethodResult::success(true); });
    f.attach();
    auto entering = f.pip.enterSystemPip();
    test::waitFor(f.pip.setInAppMini());
    EXPECT_FALSE(test::waitFor(std::move(entering)));
    EXPECT_EQ(f.pip.surface(), GazeboPipSurface::full);
}

TEST(GazeboSystemPip, AttachRefusesASecondOwnerAndAnIncompleteSession)
{
    PipFixture f;
    f.attach();
    // Same session, different owner: the first renderer keeps the session, and the refusal comes
    // as an exception instead of a silent takeover.
    EXPECT_EQ(failureOf<StateError>([&] { f.attach(5, &f.otherRenderer); }),
              "A Gazebo PiP renderer owner is already attached");
    // Frees the owner, so the two attempts below can be refused only because of their session
    // data.
    test::waitFor(f.pip.detach());
    // A generation has to be above zero; the next attempt has a valid generation, 3, but an empty
    // gazebo id.
    EXPECT_EQ(failureOf<ArgumentError>([&] { f.attach(0); }),
              "PiP requires a complete generation-scoped session");
    EXPECT_EQ(failureOf<ArgumentError>([&] {
                  test::waitFor(f.pip.attachExistingRenderer(QString(), 3, false, &f.renderer,
                                                             QStringLiteral("n")));
              }),
              "PiP requires a complete generation-scoped session");
}

// Attaching generation 6 requires the platform to stop generation 5 first. As that is not
// confirmed, the session is not replaced, and attach still returns without an error.
TEST(GazeboSystemPip, ANewIdentityKeepsTheOldOneWhileItsStopIsUnconfirmed)
{
    PipFixture f; // unanswered: "stop" is never confirmed
    f.attach(5);
    f.attach(6);
    // A native call of the old identity still matches: the old session stayed attached.
    test::waitFor(f.platform.channel.invokeMethod(QStringLiteral("hangUp"), f.identity(5)));
    EXPECT_EQ(f.actions, QList{GazeboPipNativeAction::hangUp});
}

// A native call counts only if its identity matches the attached session. The first carries
// generation 4 instead of 5, and the second has arguments that are not a map; neither reaches the
// callback nor causes an error for the platform.
TEST(GazeboSystemPip, NativeCallsOfAnotherSessionAreIgnored)
{
    PipFixture f;
    f.attach(5);
    test::waitFor(f.platform.channel.invokeMethod(QStringLiteral("hangUp"), f.identity(4)));
    test::waitFor(f.platform.channel.invokeMethod(QStringLiteral("hangUp"), Value("g1")));
    EXPECT_TRUE(f.actions.isEmpty());
    // The platform can open the window by itself. The surface follows its "entered" and "exited"
    // notices even though enterSystemPip() was not called.
    test::waitFor(f.platform.channel.invokeMethod(QStringLiteral("entered"), f.identity(5)));
    EXPECT_EQ(f.pip.surface(), GazeboPipSurface::system);
    test::waitFor(f.platform.channel.invokeMethod(QStringLiteral("toggleMicrophone"),
                                                  f.identity(5)));
    test::waitFor(f.platform.channel.invokeMethod(QStringLiteral("exited"), f.identity(5)));
    EXPECT_EQ(f.pip.surface(), GazeboPipSurface::full);
    // Exactly the three matching calls, in the order they came. The two ignored hang-ups would
    // otherwise stand at the front.
    EXPECT_EQ(f.actions, (QList{GazeboPipNativeAction::entered,
                                GazeboPipNativeAction::toggleMicrophone,
                                GazeboPipNativeAction::exited}));
    // After dispose nothing is heard any more.
    f.pip.dispose();
    // dispose() is called without being awaited, so the turns it queued are run before the state
    // is checked.
    test::drain();
    EXPECT_FALSE(f.pip.isAttached());
}
