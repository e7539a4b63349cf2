// Sending and accepting gazebo invitations: the accept decisions, command ids kept across
// retries, the generation fence of `clear`, single flight, the staged admission's refetch, and
// the accept flow of the invitation card.

#include "fake_overlays.h"
#include "features/gazebos/data/gazebos_api_exception.h"
#include "features/gazebos/screens/gazebo_invitation_accept_flow.h"
#include "features/gazebos/screens/gazebo_invitation_card_inputs.h"
#include "invitation_fixture.h"

#include <functional>

using namespace quillora;
using namespace quillora::test;

namespace {

using GazeboInvitationControllerTest = InvitationFixture;

// One row of the accept table. The loop puts the shared fixture back to a signed-in user with an
// idle call, lets the row disturb it, runs one accept and compares what the controller, the server
// and the call then hold. A row with no request and no action is one that was decided before
// anything left the controller.
struct AcceptCase {
    const char *name;
    // Runs after the reset and before the accept. The arguments are references, so a row can drop
    // the token, script a server failure or put another invitation id in place.
    std::function<void(InvitationFixture &, FakeInvitationCall &, std::optional<QString> &,
                       FakeWorkspaceServer &, QString &id)> arrange;
    bool confirmed;
    // An empty function also means that the ticket request is not held, so such a row runs
    // straight through.
    std::function<void(FakeInvitationCall &)> duringTicket; // while the request runs
    // The expected answer of `accept` and also the expected `isAccepted`. The two agree in each
    // row, even in the first one, where no ticket was asked for.
    bool result;
    const char *error; // "" for none
    int ticketRequests;
    const char *action; // "" for none; "join" or "switch"
};

// The rows go roughly in the order of the decisions: what the running call allows, whether there
// is a session, what the ticket request brings back, and last how the join or switch ends.
TEST_F(GazeboInvitationControllerTest, AcceptDecisions)
{
    // Leaves the reset state as it is: idle call, token "t1", valid invitation. The generic
    // parameters let one lambda fit the five-argument `arrange`.
    const auto none = [](auto &, auto &, auto &, auto &, auto &) {};
    const AcceptCase cases[] = {
        {"already in the gazebo",
         [](auto &f, FakeInvitationCall &call, auto &, auto &, auto &) {
             // `runIn` defaults to the connected phase. With the invitation's own gazebo id the
             // accept succeeds without confirmation, ticket or action.
             call.runIn(f.gazeboId, QStringLiteral("Планёрка"));
         },
         false, {}, true, "", 0, ""},
        {"another call joining, not confirmed",
         [](auto &, FakeInvitationCall &call, auto &, auto &, auto &) {
             // A call that is still joining counts as running: the refusal names its title and
             // comes before any ticket request, hence the 0.
             call.runIn(QStringLiteral("other"), QStringLiteral("Чайная"), GazeboCallPhase::joining);
         },
         false, {}, false, "Сначала завершите «Чайная», затем подключитесь к приглашению", 0, ""},
        {"another call leaving, not confirmed",
         [](auto &, FakeInvitationCall &call, auto &, auto &, auto &) {
             call.runIn(QStringLiteral("other"), QStringLiteral("Чайная"), GazeboCallPhase::leaving);
         },
         false, {}, false, "Сначала завершите «Чайная», затем подключитесь к приглашению", 0, ""},
        {"no session", [](auto &, auto &, std::optional<QString> &token, auto &, auto &) { token.reset(); },
         false, {}, false, "Сессия истекла", 0, ""},
        {"selection moved during the ticket", none, false,
         [](FakeInvitationCall &call) { ++call.selection; }, false,
         "Состояние вызова изменилось. Подтвердите подключение ещё раз", 1, ""},
        {"invitation no longer active",
         [](auto &, auto &, auto &, auto &, QString &id) { id = QStringLiteral("unknown"); }, false,
         {}, false, "Приглашение больше не действует", 1, ""},
        {"gazebo full",
         [](auto &, auto &, auto &, FakeWorkspaceServer &server, auto &) {
             // The reply's code picks the text here. The next row fails without a code and gets
             // the text for an incomplete reply instead.
             server.failNext(QStringLiteral("/v1/gazebo-invitations/:id/ticket"), 409,
                             QStringLiteral("gazebo_capacity_reached"));
         },
         false, {}, false, "В беседке нет свободных мест", 1, ""},
        {"server fails without a reply body",
         [](auto &, auto &, auto &, FakeWorkspaceServer &server, auto &) {
             server.failNext(QStringLiteral("/v1/gazebo-invitations/:id/ticket"), 500);
         },
         false, {}, false, "Сервер вернул неполный ответ", 1, ""},
        {"join that does not connect",
         [](auto &, FakeInvitationCall &call, auto &, auto &, auto &) { call.connects = false; },
         false, {}, false, "Не удалось подключиться к беседке", 1, "join"},
        {"success by join", none, false, {}, true, "", 1, "join"},
        {"success by join after a failed call",
         [](auto &, FakeInvitationCall &call, auto &, auto &, auto &) {
             // A failed call still has its gazebo set but no longer blocks: the row needs no
             // confirmation and goes through `join`, not `switchTo`.
             call.runIn(QStringLiteral("other"), QStringLiteral("Чайная"), GazeboCallPhase::failed);
         },
         false, {}, true, "", 1, "join"},
        {"success by switch",
         [](auto &, FakeInvitationCall &call, auto &, auto &, auto &) {
             // The same other call as in the refused rows, but connected and with `confirmed`
             // true, so the accept leaves it through a switch.
             call.runIn(QStringLiteral("other"), QStringLiteral("Чайная"));
         },
         true, {}, true, "", 1, "switch"},
        // The ids come from a chat message: a "." or ".." never reaches a request path.
        {"invitation id that is no path segment",
         [](auto &, auto &, auto &, auto &, QString &id) { id = QStringLiteral(".."); }, false, {},
         false, "Не удалось подключиться к беседке", 0, ""},
    };
    // All rows share one fixture, so whatever a row can change has to be put back here before the
    // next row runs.
    for (const AcceptCase &c : cases) {
        SCOPED_TRACE(c.name);
        // `ticketRequests()` is compared with a count for this row alone, so requests of earlier
        // rows must go first.
        server.clearRequests();
        // Assigning to the existing object keeps its address, so the controller goes on watching
        // the same call while phase, gazebo, selection and records return to their defaults.
        call = FakeInvitationCall();
        token = QStringLiteral("t1");
        // Most rows use the same invitation id. Without this, an accepted mark or an error from
        // one row would still be there in the next.
        controller.clear();
        // A copy, so that a row which replaces the id leaves the fixture's invitation alone.
        QString id = invitationId;
        c.arrange(*this, call, token, server, id);

        const QString path = QString::fromLatin1(kTicketPath);
        // The hold has to be in place before the accept starts, or the reply could arrive before
        // `duringTicket` has run.
        if (c.duringTicket)
            server.hold(path);
        Pending<bool> accepting(controller.accept(message(id), c.confirmed));
        if (c.duringTicket) {
            ASSERT_TRUE(server.waitForHeld(1, path));
            // In the one row that uses this, the selection goes from 0 to 1 while the ticket is
            // pending. The accept then refuses, although the ticket itself is granted: one
            // request, no join.
            c.duringTicket(call);
            server.release(path);
        }
        ASSERT_TRUE(accepting.waitDone());
        EXPECT_EQ(*accepting.value(), c.result);
        EXPECT_EQ(controller.errorText(id), QString::fromUtf8(c.error));
        EXPECT_EQ(controller.isAccepted(id), c.result);
        EXPECT_FALSE(controller.isBusy(id));
        EXPECT_EQ(ticketRequests(), c.ticketRequests);
        const QString action = QString::fromLatin1(c.action);
        if (action.isEmpty()) {
            // Without an action nothing may be staged either, unless the accept succeeded.
            EXPECT_TRUE(call.actions.isEmpty()) << call.actions.join(' ').toStdString();
            EXPECT_TRUE(call.staged.isEmpty() || c.result);
        } else {
            // This also covers the join that does not connect: the ticket was staged and the join
            // started, and only then did the call end in the failed phase.
            ASSERT_EQ(call.actions.size(), 1);
            // Only the start is compared, because a join record carries the microphone flag after
            // the id and a switch record does not.
            EXPECT_TRUE(call.actions[0].startsWith(action + QLatin1Char(':') + gazeboId));
            ASSERT_EQ(call.staged.size(), 1);
            EXPECT_EQ(call.staged[0].ticket.gazebo.id, gazeboId);
            // The fake call stores the admission without consuming it, so it must still be unused
            // when the accept is done.
            EXPECT_FALSE(call.staged[0].used);
        }
    }
}

TEST_F(GazeboInvitationControllerTest, AJoinUsesTheMicrophoneWish)
{
    call.microphone = false;
    EXPECT_TRUE(accept());
    // The flag is written as a number, so a false wish ends the record in ":0".
    EXPECT_EQ(call.actions, QStringList{QStringLiteral("join:%1:0").arg(gazeboId)});
}

// A command id belongs to one intended accept, not to one request: a failure keeps it for the
// retry, and a success makes the next accept take a new one.
TEST_F(GazeboInvitationControllerTest, AcceptCommandIdsLastUntilASuccess)
{
    server.failNext(QString::fromLatin1(kTicketPath), 503);
    EXPECT_FALSE(accept());
    EXPECT_TRUE(accept()); // the retry repeats the id
    // The call ended: the accepted invitation is accepted again from the start, with a new id.
    call.gazebo.reset();
    // The phase goes back together with the gazebo. A call still connected to this gazebo would be
    // answered without a ticket request, and no second id would be seen.
    call.callPhase = GazeboCallPhase::idle;
    EXPECT_TRUE(accept());
    EXPECT_EQ(commandIds(QString::fromLatin1(kTicketPath)),
              (QStringList{"cmd-1", "cmd-1", "cmd-2"}));
}

// Ids for sending are kept per recipient and gazebo. Two failures and the success after them share
// cmd-1, the repeated send to u2 takes cmd-2, and u3 gets cmd-3.
TEST_F(GazeboInvitationControllerTest, SendCommandIdsLastUntilASuccessPerRecipientAndGazebo)
{
    const QString path = QString::fromLatin1(kInvitePath);
    server.failNext(path, 500);
    EXPECT_FALSE(test::waitFor(controller.send(gazeboId, QStringLiteral("u2"))));
    // A refusal with a code keeps the id just as the plain 500 before it does, so the id does not
    // depend on the kind of failure.
    server.failNext(path, 409, QStringLiteral("gazebo_invitation_refused"));
    EXPECT_FALSE(test::waitFor(controller.send(gazeboId, QStringLiteral("u2"))));
    EXPECT_TRUE(test::waitFor(controller.send(gazeboId, QStringLiteral("u2"))));
    EXPECT_TRUE(test::waitFor(controller.send(gazeboId, QStringLiteral("u2"))));
    EXPECT_TRUE(test::waitFor(controller.send(gazeboId, QStringLiteral("u3"))));
    EXPECT_EQ(commandIds(path), (QStringList{"cmd-1", "cmd-1", "cmd-1", "cmd-2", "cmd-3"}));
    // Three of the five sends succeeded, and they come on top of the one invitation that was there
    // before.
    ASSERT_EQ(state.invitations.size(), 1 + 3);
    EXPECT_EQ(state.invitations.last()["recipientId"], "u3");
    EXPECT_EQ(server.lastRequest(path)->jsonBody()["presentation"], "message");
}

TEST_F(GazeboInvitationControllerTest, OneSendPerRecipientAtATimeAndNoneSignedOut)
{
    const QString path = QString::fromLatin1(kInvitePath);
    server.hold(path);
    Pending<bool> first(controller.send(gazeboId, QStringLiteral("u2")));
    EXPECT_TRUE(controller.isInviting(QStringLiteral("u2")));
    // The gazebo differs and the recipient is the same: the guard goes by recipient. The answer
    // comes while the route is still held, so it does not wait for the server.
    EXPECT_FALSE(test::waitFor(controller.send(QStringLiteral("other"), QStringLiteral("u2"))));
    server.release(path);
    ASSERT_TRUE(first.waitDone());
    EXPECT_TRUE(*first.value());
    EXPECT_FALSE(controller.isInviting(QStringLiteral("u2")));

    token.reset();
    EXPECT_FALSE(test::waitFor(controller.send(gazeboId, QStringLiteral("u4"))));
    // Only the first send reached the server; the doubled one and the signed-out one were turned
    // down before a request.
    EXPECT_EQ(server.requestCount(path, "POST"), 1);
}

TEST_F(GazeboInvitationControllerTest, ClearDuringAnAcceptLeavesNothingBusy)
{
    const QString path = QString::fromLatin1(kTicketPath);
    server.hold(path);
    Pending<bool> accepting(controller.accept(message(), false));
    ASSERT_TRUE(server.waitForHeld(1, path));
    EXPECT_TRUE(controller.isBusy(invitationId));
    // The request is still held here. Busy must drop at once, not when the late reply comes in.
    controller.clear();
    EXPECT_FALSE(controller.isBusy(invitationId));
    server.release(path);
    ASSERT_TRUE(accepting.waitDone());
    // The released reply is a good ticket, but it belongs to the time before `clear`. The accept
    // ends false and leaves no error, no staged admission and no join behind.
    EXPECT_FALSE(*accepting.value());
    EXPECT_FALSE(controller.isBusy(invitationId));
    EXPECT_FALSE(controller.error(invitationId));
    EXPECT_TRUE(call.staged.isEmpty());
    EXPECT_TRUE(call.actions.isEmpty());
}

TEST_F(GazeboInvitationControllerTest, TwoQuickAcceptsSendOneTicketRequest)
{
    const QString path = QString::fromLatin1(kTicketPath);
    server.hold(path);
    Pending<bool> first(controller.accept(message(), false));
    // The second accept is refused while the first is in flight; it neither waits for the first
    // nor shares its result.
    EXPECT_FALSE(test::waitFor(controller.accept(message(), false)));
    server.release(path);
    ASSERT_TRUE(first.waitDone());
    EXPECT_TRUE(*first.value());
    EXPECT_EQ(ticketRequests(), 1);
    // Once inside, a further accept answers at once.
    EXPECT_TRUE(accept());
    EXPECT_EQ(ticketRequests(), 1);
}

TEST_F(GazeboInvitationControllerTest, TheStagedRefetchAsksAgainUntilCleared)
{
    ASSERT_TRUE(accept());
    ASSERT_EQ(call.staged.size(), 1);
    // The refetch repeats the command id of the accept that staged it, although that accept has
    // already succeeded. A plain new accept would take cmd-2.
    const GazeboTicket again = test::waitFor(call.staged[0].refetch());
    EXPECT_EQ(again.gazebo.id, gazeboId);
    EXPECT_EQ(commandIds(QString::fromLatin1(kTicketPath)), (QStringList{"cmd-1", "cmd-1"}));

    controller.clear();
    // The token is still set here, so it is `clear` alone that makes the old admission's refetch
    // fail as an invalid session. The count of 2 below shows that it sent nothing.
    Pending<GazeboTicket> refused(call.staged[0].refetch());
    ASSERT_TRUE(refused.waitDone());
    const auto failure = refused.errorAs<GazebosSessionInvalidException>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "Сессия истекла");
    EXPECT_EQ(failure->code(), "invalid_session");
    EXPECT_EQ(ticketRequests(), 2);
}

// What the card's rule takes from the controller and the call, through an accept's life: none
// without a controller; busy while the ticket is asked; accepted and in the call after it; the
// recorded error after a failure; nothing once the controller is ended.
TEST_F(GazeboInvitationControllerTest, TheCardFollowsTheControllerAndTheCall)
{
    GazeboInvitationCardInputs base;
    base.invitation = message();
    base.busy = true; // whatever the renderer had, the controller's values replace it
    // Captures `base` by reference, so the calls after `base.invitation = other` describe the
    // other invitation.
    auto progress = [&](const GazeboInvitationController *with) {
        return withInvitationProgress(base, with, &call);
    };
    const GazeboInvitationCardInputs none = withInvitationProgress(base, nullptr, nullptr);
    EXPECT_FALSE(none.controllerPresent);
    EXPECT_FALSE(none.busy);
    EXPECT_FALSE(none.inThisCall);

    const QString path = QString::fromLatin1(kTicketPath);
    server.hold(path);
    Pending<bool> accepting(controller.accept(message(), false));
    ASSERT_TRUE(server.waitForHeld(1, path));
    GazeboInvitationCardInputs now = progress(&controller);
    EXPECT_TRUE(now.controllerPresent);
    EXPECT_TRUE(now.busy);
    EXPECT_FALSE(now.acceptedHere);
    EXPECT_FALSE(now.inThisCall);
    server.release(path);
    ASSERT_TRUE(accepting.waitDone());
    now = progress(&controller);
    EXPECT_FALSE(now.busy);
    EXPECT_TRUE(now.acceptedHere);
    EXPECT_TRUE(now.inThisCall);
    EXPECT_EQ(now.error, std::nullopt);

    // An invitation into another gazebo while this call runs, without the confirmation.
    GazeboInvitationMessage other = message(state.newId());
    other.gazeboId = state.newId();
    other.gazeboTitle = QStringLiteral("Кухня");
    // Refused before any request. The error is recorded under the other invitation's id, which is
    // why `base` changes before the inputs are read again.
    EXPECT_FALSE(test::waitFor(controller.accept(other, false)));
    base.invitation = other;
    now = progress(&controller);
    EXPECT_FALSE(now.inThisCall);
    // The title in the text is that of the running call, not "Кухня", the title of the invitation.
    EXPECT_EQ(now.error, QStringLiteral("Сначала завершите «Планёрка», затем подключитесь к приглашению"));
    // The accepted mark belongs to the first invitation and must not show on another card.
    EXPECT_FALSE(now.acceptedHere);

    // A disposed controller is treated like a missing one, and the error shown just before goes
    // with it.
    controller.dispose();
    now = progress(&controller);
    EXPECT_FALSE(now.controllerPresent);
    EXPECT_EQ(now.error, std::nullopt);
}

TEST_F(GazeboInvitationControllerTest, ChangesAreAnnouncedUntilDisposed)
{
    int changes = 0;
    QObject::connect(&controller, &GazeboInvitationController::changed, [&] { ++changes; });
    ASSERT_TRUE(accept());
    EXPECT_EQ(changes, 2); // accepting, then done
    controller.dispose();
    // Empties the call, so the false below comes from the disposed controller and not from the
    // state of the call.
    call.gazebo.reset();
    call.callPhase = GazeboCallPhase::idle;
    EXPECT_FALSE(accept());
    controller.clear();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(ticketRequests(), 1);
}

// --- the accept flow of the card -------------------------------------------------------------

class GazeboInvitationAcceptFlowTest : public InvitationFixture {
protected:
    FakeOverlays overlays;
    int reveals = 0;
    // Declared after `overlays` and `reveals`, since members are initialised in that order and the
    // flow is handed both.
    GazeboInvitationAcceptFlow flow{controller, call, overlays, [this] { ++reveals; }};

    void run() { test::waitFor(flow.run(message())); }
};

TEST_F(GazeboInvitationAcceptFlowTest, InTheGazeboAlreadyRevealsTheCall)
{
    // Reconnecting counts as being in the gazebo: the flow only reveals the call, with no
    // question, ticket or toast.
    call.runIn(gazeboId, QStringLiteral("Планёрка"), GazeboCallPhase::reconnecting);
    run();
    EXPECT_EQ(reveals, 1);
    EXPECT_EQ(ticketRequests(), 0);
    EXPECT_TRUE(overlays.toasts().isEmpty());
}

TEST_F(GazeboInvitationAcceptFlowTest, AnotherGazeboAsksFirst)
{
    struct Case {
        const char *name;
        // What the question returns; no value stands for a dialog closed without a choice, which
        // must act like a refusal.
        std::optional<QVariant> answer;
        QStringList actions;
        const char *toast;
    };
    const Case cases[] = {
        {"confirmed", QVariant(true), {QStringLiteral("switch:") + gazeboId}, "Вы вошли в беседку"},
        {"declined", QVariant(false), {}, ""},
        {"dismissed", std::nullopt, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        call = FakeInvitationCall();
        call.runIn(QStringLiteral("other"), QStringLiteral("Чайная"));
        controller.clear();
        // The answer is scripted before `run`, because `run` waits until the flow has ended.
        overlays.scriptModal(c.answer);
        // The overlays keep their records across rows, so each row compares with the counts it
        // started from.
        const int modalsBefore = int(overlays.modals().size());
        const int toastsBefore = int(overlays.toasts().size());
        run();
        ASSERT_EQ(overlays.modals().size(), modalsBefore + 1);
        EXPECT_TRUE(overlays.modals().last().properties.value("message").toString().contains(
            QStringLiteral("Чайная")));
        EXPECT_EQ(call.actions, c.actions);
        if (*c.toast) {
            ASSERT_EQ(overlays.toasts().size(), toastsBefore + 1);
            EXPECT_EQ(overlays.lastToast()->message, QString::fromUtf8(c.toast));
            EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Success);
        } else {
            EXPECT_EQ(overlays.toasts().size(), toastsBefore);
        }
    }
}

TEST_F(GazeboInvitationAcceptFlowTest, ACallThatChangedDuringTheQuestionIsNotLeft)
{
    call.runIn(QStringLiteral("other"), QStringLiteral("Чайная"));
    // Keeps the question open, so that the test can change the call between asking and answering.
    overlays.holdAnswers(true);
    Pending<> running(flow.run(message()));
    ASSERT_TRUE(runUntil([&] { return overlays.openCount() == 1; }));
    ++call.selection;
    call.runIn(QStringLiteral("third"), QStringLiteral("Кухня"));
    // The user agreed to leave «Чайная», but the running call is «Кухня» by now. The answer no
    // longer fits, so the flow stops before the ticket request.
    overlays.answerConfirm(true);
    ASSERT_TRUE(running.waitDone());
    EXPECT_EQ(ticketRequests(), 0);
    ASSERT_TRUE(overlays.lastToast());
    EXPECT_EQ(overlays.lastToast()->message,
              "Текущий звонок изменился. Нажмите «Планёрка» ещё раз.");
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
    EXPECT_EQ(overlays.lastToast()->action.label, "Повторить");

    // Meanwhile the call went into the invited gazebo: the retry shows it.
    call.runIn(gazeboId, QStringLiteral("Планёрка"));
    overlays.pressLastToastAction();
    // The toast action starts the flow without handing back a task to wait for, so the test runs
    // the event loop until the reveal shows.
    ASSERT_TRUE(runUntil([&] { return reveals == 1; }));
    EXPECT_EQ(ticketRequests(), 0);
}

TEST_F(GazeboInvitationAcceptFlowTest, AFailureOffersARetryThatRunsTheFlowAgain)
{
    // Fails one request only, so the retry from the toast meets a working server.
    server.failNext(QString::fromLatin1(kTicketPath), 409,
                    QStringLiteral("gazebo_invitation_inactive"));
    run();
    ASSERT_TRUE(overlays.lastToast());
    EXPECT_EQ(overlays.lastToast()->message, "Приглашение больше не действует");
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
    EXPECT_EQ(overlays.lastToast()->action.label, "Повторить");

    overlays.pressLastToastAction();
    ASSERT_TRUE(runUntil([&] { return overlays.toasts().size() == 2; }));
    EXPECT_EQ(overlays.lastToast()->message, "Вы вошли в беседку");
    // The retry is a new run of the flow, yet it repeats cmd-1, because the failed accept kept its
    // command id.
    EXPECT_EQ(commandIds(QString::fromLatin1(kTicketPath)), (QStringList{"cmd-1", "cmd-1"}));
}

} // namespace
