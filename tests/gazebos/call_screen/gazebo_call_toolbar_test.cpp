// The call screen's toolbar, notices, invite and screen-share flow.

#include "call_screen_fixture.h"

#include "features/gazebos/call/gazebo_media_failures.h"
#include "features/gazebos/presentation/call/call_screen_texts.h"

namespace quillora::test {
namespace {

// The phase view is a pure function of the phase and of whether a gazebo is selected, so the whole
// table runs without a call.
TEST(GazeboCallToolbar, ByPhase)
{
    struct Case {
        const char *name;
        GazeboCallPhase phase;
        QString status;
        bool joinMode;
        bool actionEnabled;
        bool microphone;
        bool callControls;
    };
    const QString reconnecting = QStringLiteral("Восстанавливаем соединение…");
    const QString failed = QStringLiteral("Не удалось выполнить действие звонка");
    // The action button offers to join in the idle and failed phases and is disabled only while
    // leaving. The microphone also works when idle, where it changes the wish, but the other call
    // controls need a connected call. A failed call therefore allows a new join but no microphone
    // change.
    const Case cases[] = {
        {"idle selected", GazeboCallPhase::idle, {}, true, true, true, false},
        {"joining", GazeboCallPhase::joining, {}, false, true, false, false},
        {"connected", GazeboCallPhase::connected, {}, false, true, true, true},
        {"reconnecting", GazeboCallPhase::reconnecting, reconnecting, false, true, false, false},
        {"leaving", GazeboCallPhase::leaving, {}, false, false, false, false},
        {"failed", GazeboCallPhase::failed, failed, true, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const GazeboCallPhaseView view = gazeboCallPhaseView(c.phase, true);
        EXPECT_TRUE(view.drawn);
        EXPECT_EQ(view.status, c.status);
        EXPECT_EQ(view.joinMode, c.joinMode);
        EXPECT_EQ(view.actionEnabled, c.actionEnabled);
        EXPECT_EQ(view.microphoneEnabled, c.microphone);
        EXPECT_EQ(view.callControlsEnabled, c.callControls);
    }
    // Idle without a selection is the one state here that draws nothing.
    EXPECT_FALSE(gazeboCallPhaseView(GazeboCallPhase::idle, false).drawn);
}

TEST(GazeboCallToolbar, TheLiveScreenFollowsTheCallThroughItsPhases)
{
    CallScreenFixture f;
    f.selectGazebo("g1");
    GazeboCallScreenModel &screen = f.open(false);
    // Idle with a selection: the microphone changes only the wish.
    EXPECT_TRUE(screen.joinMode());
    // Before the join the wish can be changed, while devices and live audio stay locked because
    // there is no room yet.
    EXPECT_TRUE(screen.canSetMicrophonePreference());
    EXPECT_FALSE(screen.devicesEnabled());
    EXPECT_FALSE(screen.canControlAudio());
    EXPECT_EQ(screen.microphoneLabel(), QStringLiteral("Выключить микрофон"));
    // No call is running, so the toggle has to end up in the stored preference, and the label
    // follows it.
    screen.toggleMicrophone();
    f.settle();
    EXPECT_FALSE(f.call->microphonePreferenceEnabled());
    EXPECT_EQ(screen.microphoneLabel(), QStringLiteral("Включить микрофон"));
    EXPECT_TRUE(screen.screenShareShown());
    EXPECT_EQ(screen.title(), QStringLiteral("Беседка g1"));

    // Join through the call action: joining, then connected.
    f.hang(f.onTicket);
    // With the ticket held back the join can't finish, so the joining phase lasts long enough to
    // be checked.
    screen.callAction();
    f.settle();
    EXPECT_EQ(f.phase(), GazeboCallPhase::joining);
    EXPECT_FALSE(screen.joinMode());
    // As soon as the join has begun, the microphone button no longer edits the wish.
    EXPECT_FALSE(screen.canSetMicrophonePreference());
}

TEST(GazeboCallToolbar, HangUpKeepsTheSelectionOnlyInThePane)
{
    for (const bool embedded : {false, true}) {
        SCOPED_TRACE(embedded ? "pane" : "page");
        CallScreenFixture f;
        f.joinConnected("g1");
        GazeboCallScreenModel &screen = f.open(embedded);
        EXPECT_TRUE(screen.devicesEnabled());
        EXPECT_EQ(screen.microphoneLabel(), QStringLiteral("Выключить микрофон"));
        // The same action that joins from idle hangs up here, as the phase decides its meaning.
        screen.callAction();
        ASSERT_TRUE(f.waitPhase(GazeboCallPhase::idle));
        f.settle();
        // The pane keeps the gazebo selected and stays drawn, ready for another join. The page
        // drops the selection and with it its content.
        EXPECT_EQ(f.call->selectedGazebo().has_value(), embedded);
        EXPECT_EQ(screen.joinMode(), true);
        EXPECT_EQ(screen.drawn(), embedded);
    }
}

TEST(GazeboCallToolbar, TheScreenShareButtonFollowsTheGazeboSetting)
{
    CallScreenFixture f;
    // The last argument switches screen sharing off for this gazebo. It is stored before the join
    // so that the screen finds the setting when it opens.
    f.known.insert(QStringLiteral("g9"), makeGazebo(QStringLiteral("g9"), QStringLiteral("Без показа"), false));
    f.joinConnected("g9");
    EXPECT_FALSE(f.open(false).screenShareShown());
}

TEST(GazeboCallNotices, MicrophoneNoticesInTheirOrderAndTheFailedActionLine)
{
    // A microphone problem gets its own notice and then suppresses the general line about a failed
    // action, so failedLine is false in every row.
    struct Case {
        const char *name;
        bool permissionDenied;
        std::exception_ptr failure;
        QString notice;
        QString text;
        bool failedLine;
        bool warning;
    };
    const Case cases[] = {
        {"permission refused", true, nullptr, QStringLiteral("permission"),
         QStringLiteral("Разрешите доступ к микрофону в настройках конфиденциальности Windows, "
                        "затем нажмите «Повторить»."),
         false, true},
        {"no microphone", false, std::make_exception_ptr(GazeboMicrophoneUnavailable()),
         QStringLiteral("unavailable"),
         QStringLiteral("Микрофон не найден. Подключите устройство и попробуйте снова."), false,
         true},
        {"an error about the microphone", false,
         std::make_exception_ptr(GazeboMediaStateException(QStringLiteral("busy"))),
         QStringLiteral("error"), QStringLiteral("Не удалось включить микрофон"), false, true},
        {"nothing", false, nullptr, {}, {}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallScreenFixture f;
        // A join with the microphone on already calls the setter, so the failure has to be in
        // place before the room is used.
        if (c.failure) {
            f.rooms.prepare = [&c](FakeMediaRoom &room, int) {
                // Holding and then completing with an error takes a ready exception_ptr, which
                // keeps the exact exception type of the table row. The type matters, because it
                // selects the notice.
                auto held = room.onSetMicrophoneEnabled.hold();
                held.completeError(c.failure);
            };
        }
        // The refusal case joins with the microphone off, so that the permission is asked for by
        // the explicit enabling below.
        f.joinConnected("g1", !c.permissionDenied);
        if (c.permissionDenied) {
            // The refusal has to be set before the request that asks for it.
            f.onPermission.succeed(false);
            test::waitFor(f.call->setMicrophoneEnabled(true));
        }
        GazeboCallScreenModel &screen = f.open(false);
        EXPECT_EQ(screen.microphoneNotice(), c.notice);
        EXPECT_EQ(screen.microphoneNoticeText(), c.text);
        EXPECT_EQ(screen.failedActionShown(), c.failedLine);
        EXPECT_EQ(screen.hasMicrophoneWarning(), c.warning);
        // Retrying stays possible in all rows, including the one without a problem.
        EXPECT_TRUE(screen.retryMicrophoneEnabled());
    }
}

TEST(GazeboCallNotices, AnotherErrorShowsOnlyTheFailedActionLine)
{
    CallScreenFixture f;
    f.joinConnected("g1");
    // The same exception type as in the microphone table, but raised by screen sharing: it must
    // not turn into a microphone notice.
    f.room()->onSetScreenShareEnabled.fail(GazeboMediaStateException(QStringLiteral("x")));
    GazeboCallScreenModel &screen = f.open(false);
    test::waitFor(f.call->setScreenShareEnabled(true, QStringLiteral("screen:1")));
    f.settle();
    ASSERT_TRUE(f.call->error().has_value());
    // Fixes the premise of the test: the error text doesn't mention the microphone, so the general
    // line is the right place for it.
    EXPECT_FALSE(f.call->errorText().toLower().contains(QStringLiteral("микрофон")));
    EXPECT_TRUE(screen.failedActionShown());
    EXPECT_EQ(screen.microphoneNotice(), QString());
}

TEST(GazeboCallNotices, EnablingPlayback)
{
    CallScreenFixture f;
    // Playback is blocked before the join, so the notice is there from the first look at the
    // screen.
    f.rooms.prepare = [](FakeMediaRoom &room, int) { room.setCanPlaybackAudio(false); };
    f.joinConnected("g1");
    GazeboCallScreenModel &screen = f.open(false);
    EXPECT_TRUE(screen.playbackNoticeShown());
    EXPECT_EQ(screen.playbackNoticeText(), callScreenTexts().audioBlockedMessage());

    test::waitFor(screen.runEnableAudioPlayback()); // still blocked
    // A failed try replaces the first explanation with a request to try again.
    EXPECT_EQ(screen.playbackNoticeText(),
              QStringLiteral("Не удалось включить звук. Попробуйте ещё раз."));
    // The failure is told by the notice that stays on screen; a toast is kept for success.
    EXPECT_TRUE(f.overlays.toasts().isEmpty());

    // The room only stops blocking here. The notice goes away through the next press, which asks
    // the call again.
    f.room()->setCanPlaybackAudio(true);
    test::waitFor(screen.runEnableAudioPlayback());
    EXPECT_FALSE(screen.playbackNoticeShown());
    // Asserted because the next line dereferences the pointer.
    ASSERT_NE(f.overlays.lastToast(), nullptr);
    EXPECT_EQ(f.overlays.lastToast()->message, QStringLiteral("Звук включён"));
}

// Stands in for the invitation service: it counts directory loads and query resets, records what
// would be sent and lets a test choose the result. answer may return true or false or throw, which
// covers the three ways a send can end.
class FakeInvites final : public GazeboCallInvites {
public:
    bool needsLoad = true;
    int loads = 0;
    int queryResets = 0;
    QList<QPair<QString, QString>> sent;
    std::function<bool()> answer = [] { return true; };

    bool directoryNeedsLoad() const override { return needsLoad; }
    QCoro::Task<> loadDirectory() override
    {
        ++loads;
        // Loading clears the flag, so a later invite on the same object would find the directory
        // ready.
        needsLoad = false;
        co_return;
    }
    void resetDirectoryQuery() override { ++queryResets; }
    QUrl sheetSource() const override { return QUrl(QStringLiteral("qrc:/sheet.qml")); }
    QCoro::Task<bool> send(QString gazeboId, QString userId) override
    {
        // Recorded before answer() runs, so a send that throws still counts as one attempt.
        sent.append({gazeboId, userId});
        // An exception thrown here is kept in the task and raised again where the caller awaits
        // it.
        const bool result = answer();
        co_return result;
    }
};

TEST(GazeboCallInvite, TheInviteFlow)
{
    struct Case {
        const char *name;
        std::optional<QVariant> chosen;
        std::function<bool()> answer;
        int sends;
        QString toast;
    };
    // A send that returns false is told to the user, while one that throws ends the flow without a
    // toast. Dismissing the sheet sends nothing and says nothing.
    const Case cases[] = {
        {"dismissed", std::nullopt, [] { return true; }, 0, {}},
        {"sent", QVariant(QStringLiteral("u7")), [] { return true; }, 1,
         QStringLiteral("Приглашение отправлено")},
        {"not sent", QVariant(QStringLiteral("u7")), [] { return false; }, 1,
         QStringLiteral("Не удалось отправить приглашение")},
        {"the send throws", QVariant(QStringLiteral("u7")),
         []() -> bool { throw std::runtime_error("offline"); }, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallScreenFixture f;
        FakeInvites invites;
        invites.answer = c.answer;
        f.joinConnected("g1");
        GazeboCallScreenModel::Options options;
        options.invites = &invites;
        GazeboCallScreenModel &screen = f.open(false, options);
        ASSERT_TRUE(screen.inviteEnabled());
        // The answer is scripted before the flow starts, because the sheet is answered within it.
        f.overlays.scriptModal(c.chosen);
        Pending<> inviting(screen.runInvite());
        // The flow has to finish in the throwing case as well, so the exception must not leave it
        // hanging.
        ASSERT_TRUE(inviting.waitDone());
        // One load and one query reset are expected even when the sheet is dismissed, so both
        // happen regardless of the choice.
        EXPECT_EQ(invites.loads, 1);
        EXPECT_EQ(invites.queryResets, 1);
        EXPECT_EQ(invites.sent.size(), c.sends);
        // first() needs a non-empty list, and the dismissed case has none.
        if (c.sends)
            EXPECT_EQ(invites.sent.first(), qMakePair(QStringLiteral("g1"), QStringLiteral("u7")));
        ASSERT_EQ(f.overlays.modals().size(), 1);
        // The sheet receives this very model as its "screen" property, so it works on the call
        // that is open and not on a copy.
        EXPECT_EQ(f.overlays.modals().first().properties.value(QStringLiteral("screen"))
                      .value<QObject *>(),
                  &screen);
        if (c.toast.isEmpty())
            EXPECT_TRUE(f.overlays.toasts().isEmpty());
        else
            EXPECT_EQ(f.overlays.lastToast()->message, c.toast);
    }
}

TEST(GazeboCallInvite, WithoutTheInvitationServiceTheButtonsStayDisabled)
{
    CallScreenFixture f;
    f.joinConnected("g1");
    // Opened without options, so there is no invitation service. The buttons must then be disabled
    // rather than fail when pressed.
    GazeboCallScreenModel &screen = f.open(true);
    EXPECT_FALSE(screen.inviteEnabled());
    EXPECT_FALSE(screen.recordingsEnabled());
    // People already in the call are excluded from the candidates, even while inviting is
    // disabled.
    EXPECT_TRUE(screen.excludedUserIds().contains(f.call->participants().first().identity));
}

} // namespace
} // namespace quillora::test
