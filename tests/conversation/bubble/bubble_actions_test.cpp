// What a bubble's taps do through the conversation view model, against the loopback server:
// a link run opens its address (or says it could not), a mention run opens its person, a
// snippet's copy shows "Скопировано" for 2 s on the clock, a long text unfolds, and every row
// of a message carries its bubble's presentation.

#include "conversation_fixture.h"
#include "core/async/spawn.h"
#include "fake_invitation_call.h"
#include "fake_server_gazebos.h"
#include "features/gazebos/screens/gazebo_invitation_accept_flow.h"
#include "features/gazebos/screens/gazebo_invitation_card_inputs.h"
#include "features/gazebos/screens/gazebo_invitation_controller.h"
#include "message_samples.h"
#include "recording_text_clipboard.h"
#include "recording_url_opener.h"

#include <QSignalSpy>

namespace quillora::test {
namespace {

using BubbleActions = ConversationFixture;

// The tests put messages into the fake server, open the chat and act on a conversation view model
// as a tap would, then read the outcome from recorders or from the bubble data of a message's row.
// Most build their own view model from the pane's inputs, replacing the link opener, the clipboard
// or a handler before the inputs are moved in. What those inputs point to is declared before the
// view model, so it lives longer. Actions that finish later are awaited, and where nothing should
// happen the event loop is drained before the check.
QVariantMap presentationOf(TimelineRowsModel &rows, const QString &id)
{
    return rows.data(rows.index(rows.rowOfMessage(id)), TimelineRowsModel::BubbleRole).toMap();
}

TEST_F(BubbleActions, RunsOpenTheirLinkOrTheirPerson)
{
    const QString id =
        h.messagesState
            .addText(g1(), QStringLiteral("u2"), QString(),
                     QStringLiteral("m-runs"))
            .id;
    // The text splits into three runs: run:0 is the mention, run:1 the words between, run:2 the
    // link. The indexes used below depend on this wording.
    h.messagesState.chat(g1())->messages.last().content = samples::textWithMentions(
        QStringLiteral("@Вера, смотри https://example.com/a"), {{"u3", "Вера Кузнецова", "@Вера"}});
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());
    RecordingUrlOpener links;
    QStringList people;
    ConversationInputs in = p.conversationInputs();
    in.links = &links;
    in.onOpenUser = [&people](const QString &userId) { people << userId; };
    ConversationViewModel vm(std::move(in));

    vm.openRun(id, QStringLiteral("run:0"));
    ASSERT_TRUE(runUntil([&] { return !people.isEmpty(); }));
    EXPECT_EQ(people, QStringList{QStringLiteral("u3")});
    // The text run between the two also takes a number, so the link is 2 and not 1.
    vm.openRun(id, QStringLiteral("run:2"));
    ASSERT_TRUE(runUntil([&] { return links.opened().size() == 1; }));
    EXPECT_EQ(links.opened()[0], QUrl(QStringLiteral("https://example.com/a")));
    EXPECT_TRUE(overlays.toasts().isEmpty());
    // An anchor that names no run, or an address instead of a run, does nothing.
    vm.openRun(id, QStringLiteral("run:7"));
    vm.openRun(id, QStringLiteral("https://evil.example"));
    // There is nothing to wait for when nothing should happen, so the loop is drained and the
    // count must still be 1.
    drainEventLoop();
    EXPECT_EQ(links.opened().size(), 1);
    // The system refuses: the failure toast.
    links.setResult(false);
    vm.openRun(id, QStringLiteral("run:2"));
    ASSERT_TRUE(runUntil([&] { return !overlays.toasts().isEmpty(); }));
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Не удалось открыть ссылку"));
    vm.dispose();
}

TEST_F(BubbleActions, ACopiedSnippetSaysSoForTwoSeconds)
{
    FakeMessage &snippet = h.messagesState.addText(g1(), QStringLiteral("u2"), QString(),
                                                   QStringLiteral("m-code"));
    snippet.content = samples::snippet("main.cpp", "cpp", "int main() {}");
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());
    RecordingTextClipboard clipboard;
    ConversationInputs in = p.conversationInputs();
    in.clipboard = &clipboard;
    ConversationViewModel vm(std::move(in));

    vm.copySnippet(QStringLiteral("m-code"));
    // The mark appears once the copy has gone through, so waiting for it also covers the clipboard
    // check.
    ASSERT_TRUE(runUntil([&] { return vm.copiedSnippet() == QStringLiteral("m-code"); }));
    EXPECT_EQ(clipboard.written(), QStringList{QStringLiteral("int main() {}")});
    // A second press while "Скопировано" shows does nothing.
    vm.copySnippet(QStringLiteral("m-code"));
    drainEventLoop();
    EXPECT_EQ(clipboard.written().size(), 1);
    // The fake clock has not moved since the copy, so this is the last millisecond at which the
    // mark still shows; one more makes the full 2000.
    h.clock.advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(vm.copiedSnippet(), QStringLiteral("m-code"));
    h.clock.advance(std::chrono::milliseconds(1));
    // An empty id means that no snippet is marked as copied.
    EXPECT_EQ(vm.copiedSnippet(), QString());
    // A clipboard that cannot be written leaves the button as it was.
    clipboard.failWrites(true);
    vm.copySnippet(QStringLiteral("m-code"));
    drainEventLoop();
    EXPECT_EQ(vm.copiedSnippet(), QString());
    vm.dispose();
}

TEST_F(BubbleActions, RowsCarryTheirBubbleAndALongTextUnfolds)
{
    QString longText;
    // Twelve lines are enough for the text to be folded, which the "collapsedText" body below
    // confirms.
    for (int i = 0; i < 12; ++i)
        longText += QStringLiteral("Строка номер %1 длинного сообщения\n").arg(i);
    h.messagesState.addText(g1(), QStringLiteral("u2"), longText, QStringLiteral("m-long"));
    FakeMessage &edited = h.messagesState.addText(g1(), h.ann, QStringLiteral("Исправлено"),
                                                  QStringLiteral("m-edited"));
    // The two times are equal, so the edited mark comes from the edit time being there and not
    // from its being later.
    edited.editedAt = edited.createdAt;
    signInLive();
    makeHome();
    open(g1());
    const QVariantMap folded = presentationOf(rows(), QStringLiteral("m-long"));
    // The body kind says that the text can be folded; whether it is unfolded now is the separate
    // "expanded" value.
    EXPECT_EQ(folded.value("body").toString(), QStringLiteral("collapsedText"));
    EXPECT_FALSE(folded.value("values").toMap().value("expanded").toBool());
    const QVariantMap mine = presentationOf(rows(), QStringLiteral("m-edited"));
    EXPECT_TRUE(mine.value("meta").toMap().value("edited").toBool());
    EXPECT_EQ(mine.value("style").toMap().value("fill").toString(), QStringLiteral("own"));
    EXPECT_EQ(mine.value("style").toMap().value("bottomRight").toInt(), 4);

    // Created after the rows have loaded, so it counts only what the toggle itself changes.
    QSignalSpy changed(&rows(), &QAbstractItemModel::dataChanged);
    conversation().toggleExpanded(QStringLiteral("m-long"));
    // No event loop runs in between, so the row must be announced within the call, and exactly
    // once.
    ASSERT_EQ(changed.count(), 1);
    // The third argument of dataChanged lists the changed roles; unfolding touches the bubble's
    // data and no other role.
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{TimelineRowsModel::BubbleRole});
    EXPECT_TRUE(presentationOf(rows(), QStringLiteral("m-long")).value("values").toMap().value("expanded").toBool());
    conversation().toggleExpanded(QStringLiteral("m-long"));
    EXPECT_FALSE(presentationOf(rows(), QStringLiteral("m-long")).value("values").toMap().value("expanded").toBool());
}

// A group's summary notice opens the call's recording when the conversation can open the
// recording history; without that, and for a notice whose ids are not UUIDs, it is a disabled
// card that opens nothing.
TEST_F(BubbleActions, ASummaryNoticeOpensTheRecordingOnlyWhenItCan)
{
    FakeChat &chat = *h.messagesState.chat(g1());
    FakeMessage good;
    good.id = QStringLiteral("m-summary");
    // The first id is in upper case. It still counts as a UUID and reaches the handler unchanged,
    // as the expected string below shows.
    good.content = samples::recordingSummary("0F8FAD5B-D9CB-469F-A165-70867728950E",
                                             "7c9e6679-7425-40de-944b-e07fc1f90ae7");
    h.messagesState.appendMessage(chat, good);
    FakeMessage bad;
    bad.id = QStringLiteral("m-summary-bad");
    // Only the first of the two ids is bad, and one is enough to disable the card.
    bad.content = samples::recordingSummary("not-a-uuid", "7c9e6679-7425-40de-944b-e07fc1f90ae7");
    h.messagesState.appendMessage(chat, bad);
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());
    // Also checks that the row is still a recording summary, so an unavailable card is told apart
    // from a message shown as something else.
    const auto available = [](TimelineRowsModel &rows, const char *id) {
        const QVariantMap card = presentationOf(rows, QString::fromLatin1(id));
        EXPECT_TRUE(card.value("recordingSummary").toBool()) << id;
        return card.value("available").toBool();
    };

    QStringList opened;
    {
        // The pane's inputs are used as they come, without a handler for opening a summary. The
        // block ends this view model before the next one is built.
        ConversationViewModel without(p.conversationInputs());
        EXPECT_FALSE(available(*without.rows(), "m-summary"));
        without.openRecordingSummary(QStringLiteral("m-summary"));
        without.dispose();
    }
    ConversationInputs in = p.conversationInputs();
    // Both ids are joined into one string, so a single comparison checks their values and their
    // order.
    in.onOpenRecordingSummary = [&opened](const QString &gazeboId, const QString &sessionId) {
        opened << gazeboId + QLatin1Char('/') + sessionId;
    };
    ConversationViewModel vm(std::move(in));
    EXPECT_TRUE(available(*vm.rows(), "m-summary"));
    EXPECT_FALSE(available(*vm.rows(), "m-summary-bad"));
    // The bad notice is tapped first; had it opened anything, the list below would hold two
    // entries.
    vm.openRecordingSummary(QStringLiteral("m-summary-bad"));
    vm.openRecordingSummary(QStringLiteral("m-summary"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E/"
                                                 "7c9e6679-7425-40de-944b-e07fc1f90ae7")});
    vm.dispose();
}

// The invitation card's button accepts through the accept flow, which asks before leaving the
// running call; the server issues the ticket and the card follows the controller. One's own
// invitation, and a conversation without the controller, offer no accept.
TEST_F(BubbleActions, AnInvitationCardAcceptsThroughTheFlow)
{
    FakeGazebosState &gazebos = h.gazebosState;
    const QString gazeboId = gazebos.newId();
    gazebos.seed(FakeGazebosState::gazebo(gazeboId, QStringLiteral("Планёрка"), 1));
    const QString invitationId = gazebos.newId();
    // The cards below carry the same invitation and gazebo ids as these records, so a ticket
    // request made from a card matches what the server holds.
    gazebos.invitations.append(Json{{"id", invitationId.toStdString()},
                                    {"gazeboId", gazeboId.toStdString()}});
    // Taken from the fake clock and not the system's, so the result does not depend on when the
    // test runs.
    const Instant later = h.clock.now() + std::chrono::hours(2);
    // The sample builder takes C strings, so these locals keep the bytes alive while c_str()
    // points into them.
    const std::string inv = invitationId.toStdString();
    const std::string gz = gazeboId.toStdString();
    h.messagesState.addText(g1(), QStringLiteral("u2"), QString(), QStringLiteral("m-inv"));
    h.messagesState.chat(g1())->messages.last().content = samples::gazeboInvitation(
        inv.c_str(), gz.c_str(), "Планёрка", "u2", "Борис", later);
    // The same invitation again, this time with Ann as the sender and the inviter, so whose it is
    // makes the only difference between the two cards.
    h.messagesState.addText(g1(), h.ann, QString(), QStringLiteral("m-own-inv"));
    h.messagesState.chat(g1())->messages.last().content = samples::gazeboInvitation(
        inv.c_str(), gz.c_str(), "Планёрка", "u1", "Анна", later);
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());

    // The route is counted by its pattern, so a ticket request for any invitation would show up.
    const auto ticketRequests = [&] {
        return h.server.requestCount(QStringLiteral("/v1/gazebo-invitations/:id/ticket"), "POST");
    };
    const auto card = [](TimelineRowsModel &rows, const char *id) {
        return presentationOf(rows, QString::fromLatin1(id)).value("values").toMap();
    };

    // Without the controller: the button shows but has no action, and a tap does nothing.
    {
        ConversationViewModel bare(p.conversationInputs());
        EXPECT_TRUE(card(*bare.rows(), "m-inv").value("showAction").toBool());
        EXPECT_FALSE(card(*bare.rows(), "m-inv").value("hasAction").toBool());
        bare.acceptInvitation(QStringLiteral("m-inv"));
        drainEventLoop();
        EXPECT_EQ(ticketRequests(), 0);
        bare.dispose();
    }

    // The controller refers to the call, and the flow to both. Declared in this order, and with
    // the view model last, they are destroyed in the reverse order, users before what they use.
    FakeInvitationCall call;
    call.runIn(QStringLiteral("other"), QStringLiteral("Чайная"));
    // The token is fetched through a function, so the controller can ask for the current one when
    // it needs it.
    GazeboInvitationController controller(h.app->gazebosApi(),
                                          [this] { return h.app->sessionToken(); }, call);
    int reveals = 0;
    GazeboInvitationAcceptFlow flow(controller, call, overlays, [&reveals] { ++reveals; });
    ConversationInputs in = p.conversationInputs();
    in.invitationProgress = [&](GazeboInvitationCardInputs inputs) {
        return withInvitationProgress(std::move(inputs), &controller, &call);
    };
    // The handler is a plain function while the flow is a coroutine, so spawn starts it and the
    // tap returns without waiting.
    in.onAcceptInvitation = [&](const GazeboInvitationMessage &invitation) {
        spawn(flow.run(invitation), "accept");
    };
    in.invitations = &controller;
    ConversationViewModel vm(std::move(in));
    TimelineRowsModel &rows = *vm.rows();
    // The same card had no action in the bare conversation, so it is the handlers and the
    // controller that enable it.
    EXPECT_TRUE(card(rows, "m-inv").value("hasAction").toBool());
    EXPECT_FALSE(card(rows, "m-own-inv").value("showAction").toBool());

    // One's own invitation: nothing is asked or requested.
    vm.acceptInvitation(QStringLiteral("m-own-inv"));
    drainEventLoop();
    EXPECT_TRUE(overlays.modals().isEmpty());

    // Another gazebo's call runs: the flow asks first, then switches; the card follows.
    QSignalSpy redrawn(&rows, &QAbstractItemModel::dataChanged);
    // The answer is queued before the tap, because the flow asks as soon as it sees the running
    // call.
    overlays.scriptModal(QVariant(true));
    vm.acceptInvitation(QStringLiteral("m-inv"));
    ASSERT_TRUE(runUntil([&] { return call.actions.size() == 1; }));
    ASSERT_EQ(overlays.modals().size(), 1);
    // The question names the call that would be left, not the gazebo being joined.
    EXPECT_TRUE(overlays.modals().last().properties.value("message").toString().contains(
        QStringLiteral("Чайная")));
    EXPECT_EQ(call.actions, QStringList{QStringLiteral("switch:") + gazeboId});
    // Exactly one request in the whole test, which also shows that the tap on one's own invitation
    // asked the server for nothing.
    EXPECT_EQ(ticketRequests(), 1);
    // Waited for separately, since the acceptance may be recorded only after the call has
    // switched.
    ASSERT_TRUE(runUntil([&] { return controller.isAccepted(invitationId); }));
    ASSERT_TRUE(runUntil([&] { return !overlays.toasts().isEmpty(); }));
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Вы вошли в беседку"));
    // The card may be redrawn several times on the way, so only a lower bound is checked, and that
    // the last change touched nothing but the bubble's data.
    EXPECT_GE(redrawn.count(), 1);
    EXPECT_EQ(redrawn.last()[2].value<QList<int>>(), QList<int>{TimelineRowsModel::BubbleRole});
    // Disposed while the controller, the call and the flow it refers to still exist.
    vm.dispose();
}

} // namespace
} // namespace quillora::test
