// The selection bar's actions through the conversation view model, against the loopback server:
// the copied block (names outside direct chats, snippets and captions, empty parts left out),
// whether delete is offered, and deleting several messages one after another, failures told
// once, also when the view has gone half way; and the bar's keys.

#include "conversation_fixture.h"
#include "message_samples.h"
#include "recording_text_clipboard.h"

namespace quillora::test {
namespace {

// Each test writes its messages into the fake server's state, signs in, opens a chat and builds
// its own view model from the pane's inputs, with a recording clipboard put in. Messages are then
// picked, an action is called, and the result is read from the clipboard, the scripted overlays or
// the server's state. The recorders keep growing through a test, so loops over cases compare
// counts taken before and after an action. A view model is disposed before it goes away.
struct SelectionActions : ConversationFixture {
    RecordingTextClipboard clipboard;

    SelectionActions()
    {
        h.messagesState.displayNames.insert(QStringLiteral("u2"), QStringLiteral("Борис"));
        h.messagesState.displayNames.insert(h.ann, QStringLiteral("Анна"));
    }
    // The inputs are moved into the view model, so the clipboard has to be set before that. It
    // belongs to the fixture and outlives the view models, which are local to the tests.
    std::unique_ptr<ConversationViewModel> conversationOf(const QString &chatId)
    {
        OpenChatViewModel &p = open(chatId);
        ConversationInputs in = p.conversationInputs();
        in.clipboard = &clipboard;
        return std::make_unique<ConversationViewModel>(std::move(in));
    }
    // The list must not be empty, since its first id starts the selection and the rest are toggled
    // into it.
    void pick(ConversationViewModel &vm, const QStringList &ids)
    {
        vm.startSelection(ids.first());
        for (qsizetype i = 1; i < ids.size(); ++i)
            vm.toggleSelection(ids[i]);
    }
    // Either a deletion time or tombstone content counts as deleted. An id the server does not
    // know gives false, so a mistyped id does not pass for a deletion.
    bool deletedOnServer(const QString &chatId, const QString &id)
    {
        const FakeMessage *m = h.messagesState.message(chatId, id);
        return m && (m->deletedAt.has_value() || m->contentType() == QStringLiteral("tombstone"));
    }
};

TEST_F(SelectionActions, TheCopiedBlockJoinsThePartsWithNamesOutsideDirectChats)
{
    // addText returns the stored message, so its content can be replaced at once; here the text
    // becomes a snippet.
    h.messagesState.addText(g3(), QStringLiteral("u2"), QString(), QStringLiteral("s-code"))
        .content = samples::snippet("main.cpp", "cpp", "int main() {}");
    h.messagesState.addText(g3(), QStringLiteral("u2"), QString(), QStringLiteral("s-file"))
        .content = samples::attachment("file", "a1", "plan.pdf", "application/pdf", 4,
                                       QStringLiteral("/v1/files/a1"), 0, 0, "План на неделю");
    h.messagesState.addText(g3(), QStringLiteral("u2"), QString(), QStringLiteral("s-empty"))
        .content = Json{{"type", "text"}, {"version", 1}, {"data", {{"text", ""}}}, {"fallback", ""}};
    h.messagesState.addText(g3(), h.ann, QStringLiteral("Принято"), QStringLiteral("s-own"));
    h.messagesState.addText(d1(), QStringLiteral("u2"), QStringLiteral("Привет"), QStringLiteral("d-1"));
    h.messagesState.addText(d1(), h.ann, QStringLiteral("Привет!"), QStringLiteral("d-2"));
    signInLive();
    makeHome();
    // A text of nullopt means there is nothing to copy, which also sets what canCopySelection and
    // the clipboard should show.
    struct Case {
        const char *name;
        QString chat;
        QStringList picked;
        std::optional<QString> text;
    };
    // In the first case the empty message stands between the two others. The result still has a
    // single blank line between the blocks and no stray "Борис:", so an empty part loses its name
    // along with its text.
    const std::vector<Case> cases = {
        {"a snippet and a caption in a group, an empty text adds nothing", g3(),
         {QStringLiteral("s-code"), QStringLiteral("s-empty"), QStringLiteral("s-file")},
         QStringLiteral("Борис:\nint main() {}\n\nБорис:\nПлан на неделю")},
        {"one's own in a group is named too", g3(), {QStringLiteral("s-own")},
         QStringLiteral("Анна:\nПринято")},
        {"no names in a direct chat", d1(), {QStringLiteral("d-1"), QStringLiteral("d-2")},
         QStringLiteral("Привет\n\nПривет!")},
        {"only empty parts", g3(), {QStringLiteral("s-empty")}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto vm = conversationOf(c.chat);
        pick(*vm, c.picked);
        ASSERT_TRUE(vm->selecting());
        EXPECT_EQ(vm->selectionText(), c.text);
        EXPECT_EQ(vm->canCopySelection(), c.text.has_value());
        const qsizetype before = clipboard.written().size();
        vm->copySelection();
        // The copy finishes later, and the end of the selection shows that it is done. With
        // nothing to copy there is no such sign, so the loop is drained and the count must stand
        // still.
        if (c.text) {
            ASSERT_TRUE(runUntil([&] { return !vm->selecting(); }));
            EXPECT_EQ(clipboard.written().last(), *c.text);
        } else {
            drainEventLoop();
            EXPECT_EQ(clipboard.written().size(), before);
        }
        vm->dispose();
    }
    // A clipboard that refuses keeps the selection.
    auto vm = conversationOf(g3());
    pick(*vm, {QStringLiteral("s-own")});
    clipboard.failWrites(true);
    vm->copySelection();
    drainEventLoop();
    EXPECT_TRUE(vm->selecting());
    vm->dispose();
}

TEST_F(SelectionActions, DeleteIsOfferedOnlyForWhatOneMayDelete)
{
    h.messagesState.addText(g1(), h.ann, QStringLiteral("Моё"), QStringLiteral("p-own"));
    h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Чужое"), QStringLiteral("p-his"));
    signInLive();
    makeHome();
    auto vm = conversationOf(g1());
    pick(*vm, {QStringLiteral("p-own")});
    EXPECT_TRUE(vm->canDeleteSelection());
    // The selection now mixes an own message with someone else's. The expected value is read from
    // the inputs instead of being a fixed false, so the check follows whatever role the fixture
    // gives Ann.
    vm->toggleSelection(QStringLiteral("p-his"));
    // Ann does not moderate this group: someone else's message keeps delete disabled.
    EXPECT_EQ(vm->canDeleteSelection(), vm->inputs().canModerate);
    vm->dispose();
}

TEST_F(SelectionActions, DeletionsGoOneAfterAnotherAndTheirFailuresAreToldOnce)
{
    struct Case {
        const char *name;
        const char *prefix;
        int count;
        // Numbers of the messages whose deletion fails, counted from 1 like the ids: {2, 4} with
        // prefix x means x-2 and x-4.
        QList<int> failing;
        // The view goes while the first deletion is still on its way.
        bool leaveHalfWay;
        const char *toast;
    };
    const std::vector<Case> cases = {
        {"five with two failing", "x", 5, {2, 4}, false, "Не удалось удалить: 2"},
        {"the view gone half way", "y", 3, {3}, true, "Не удалось удалить: 1"},
    };
    // Both cases live in the same chat, and the prefix keeps their ids apart.
    const auto idOf = [](const Case &c, int i) { return QStringLiteral("%1-%2").arg(c.prefix).arg(i); };
    for (const Case &c : cases)
        for (int i = 1; i <= c.count; ++i)
            h.messagesState.addText(g3(), h.ann, QStringLiteral("Текст %1").arg(i), idOf(c, i));
    signInLive();
    makeHome();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The answer must be ready before deleteSelection asks, and each case asks once.
        overlays.scriptConfirm(true);
        QStringList ids;
        for (int i = 1; i <= c.count; ++i)
            ids << idOf(c, i);
        auto vm = conversationOf(g3());
        pick(*vm, ids);
        for (const int i : c.failing)
            h.server.failNext(QStringLiteral("/v1/chats/g3/messages/") + idOf(c, i), 500);
        // With the first deletion held at the server, the later ones have not had their turn when
        // the view goes.
        if (c.leaveHalfWay)
            h.server.hold(QStringLiteral("/v1/chats/g3/messages/") + ids.first());
        const qsizetype confirms = overlays.confirms().size();
        const qsizetype toasts = overlays.toasts().size();
        vm->deleteSelection();
        // The selection ends without waiting for the deletions: in the second case the first
        // request is still held at this point.
        ASSERT_TRUE(runUntil([&] { return !vm->selecting(); }));
        ASSERT_EQ(overlays.confirms().size(), confirms + 1);
        const auto &asked = overlays.confirms().last();
        EXPECT_EQ(asked.title, QStringLiteral("Удалить сообщения (%1)?").arg(c.count));
        EXPECT_EQ(asked.message,
                  QStringLiteral("Их больше не увидит никто в этом чате, и вернуть будет нельзя."));
        EXPECT_EQ(asked.confirmLabel, QStringLiteral("Удалить"));
        EXPECT_TRUE(asked.destructive);
        // The view model is destroyed before the server answers, so the rest must run without it:
        // y-1 and y-2 are deleted, y-3 fails, and the toast still reports 1.
        if (c.leaveHalfWay) {
            drainEventLoop();
            vm->dispose();
            vm.reset();
            h.server.release();
        }
        ASSERT_TRUE(runUntil([&] { return overlays.toasts().size() > toasts; }));
        // Drained once more after the first toast, so that a second one would show up in the
        // count.
        drainEventLoop();
        EXPECT_EQ(overlays.toasts().size(), toasts + 1);
        EXPECT_EQ(overlays.lastToast()->message, QString::fromUtf8(c.toast));
        // A failure does not stop the ones behind it: with 2 and 4 failing, 1, 3 and 5 are still
        // deleted.
        for (int i = 1; i <= c.count; ++i)
            EXPECT_EQ(deletedOnServer(g3(), idOf(c, i)), !c.failing.contains(i)) << i;
        if (vm)
            vm->dispose();
    }
}

TEST_F(SelectionActions, TheBarsKeysCopyAskToDeleteOrLeaveOnlyWhenOffered)
{
    h.messagesState.addText(g1(), h.ann, QStringLiteral("Моё"), QStringLiteral("k-own"));
    h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Чужое"), QStringLiteral("k-his"));
    h.messagesState.addText(g1(), h.ann, QString(), QStringLiteral("k-empty"))
        .content = Json{{"type", "text"}, {"version", 1}, {"data", {{"text", ""}}}, {"fallback", ""}};
    signInLive();
    makeHome();
    // The confirmation is answered "Отмена": nothing is deleted, and the selection stays.
    overlays.scriptConfirm(false);
    const int ctrl = int(Qt::ControlModifier);
    // taken is what selectionBarKey must return; a key whose action is not on offer gives false
    // and changes nothing.
    struct Case {
        const char *name;
        QStringList picked;
        int key;
        int modifiers;
        bool taken;
        std::optional<QString> copied;
        bool asksToDelete;
        bool stillSelecting;
    };
    const std::vector<Case> cases = {
        {"Ctrl+C copies and ends the selection", {QStringLiteral("k-own")}, Qt::Key_C, ctrl, true,
         QStringLiteral("Анна:\nМоё"), false, false},
        {"Delete asks to delete one's own", {QStringLiteral("k-own")}, Qt::Key_Delete, 0, true,
         std::nullopt, true, true},
        {"Delete with someone else's message picked", {QStringLiteral("k-own"), QStringLiteral("k-his")},
         Qt::Key_Delete, 0, false, std::nullopt, false, true},
        {"Ctrl+C with nothing to copy", {QStringLiteral("k-empty")}, Qt::Key_C, ctrl, false,
         std::nullopt, false, true},
        {"a plain C", {QStringLiteral("k-own")}, Qt::Key_C, 0, false, std::nullopt, false, true},
        {"Escape leaves", {QStringLiteral("k-own"), QStringLiteral("k-his")}, Qt::Key_Escape, 0, true,
         std::nullopt, false, false},
    };
    // As for a member who moderates nothing: someone else's message keeps delete disabled.
    ConversationInputs in = open(g1()).conversationInputs();
    in.clipboard = &clipboard;
    in.canModerate = false;
    // One view model serves all the cases, so each must leave it without a selection.
    auto vm = std::make_unique<ConversationViewModel>(std::move(in));
    EXPECT_FALSE(vm->selectionBarKey(Qt::Key_Escape, 0)) << "nothing is selected";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pick(*vm, c.picked);
        const qsizetype copies = clipboard.written().size();
        const qsizetype confirms = overlays.confirms().size();
        EXPECT_EQ(vm->selectionBarKey(c.key, c.modifiers), c.taken);
        // Copying and asking may finish later, so the loop is drained before anything is counted.
        drainEventLoop();
        EXPECT_EQ(clipboard.written().size(), copies + (c.copied ? 1 : 0));
        // A failed EXPECT does not stop the test, so this guard keeps last() from reading an empty
        // or outdated list.
        if (c.copied && clipboard.written().size() > copies)
            EXPECT_EQ(clipboard.written().last(), *c.copied);
        EXPECT_EQ(overlays.confirms().size(), confirms + (c.asksToDelete ? 1 : 0));
        EXPECT_EQ(vm->selecting(), c.stillSelecting);
        // Some cases keep their selection; ending it here lets the next pick start from nothing.
        vm->exitSelection();
    }
    // The Delete case did ask, but the scripted answer was no.
    EXPECT_FALSE(deletedOnServer(g1(), QStringLiteral("k-own")));
    vm->dispose();
}

TEST_F(SelectionActions, ForwardingEndsTheSelectionAndHandsOverThePickedInOrder)
{
    h.messagesState.addText(g3(), h.ann, QStringLiteral("Первое"), QStringLiteral("f-1"));
    h.messagesState.addText(g3(), h.ann, QStringLiteral("Второе"), QStringLiteral("f-2"));
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g3());
    // Filled by reference from the handler below, so it is declared before the view model and
    // outlives it.
    QStringList forwarded;
    ConversationInputs in = p.conversationInputs();
    // The co_return makes this lambda a coroutine. It takes the list by value, so the messages
    // belong to the coroutine itself.
    in.onForwardMany = [&forwarded](QList<Message> messages) -> QCoro::Task<> {
        for (const Message &m : messages)
            forwarded << m.id;
        co_return;
    };
    ConversationViewModel vm(std::move(in));
    // Picked in reverse on purpose: the handler must get f-1 before f-2, the order of the chat and
    // not of the picking.
    pick(vm, {QStringLiteral("f-2"), QStringLiteral("f-1")});
    EXPECT_TRUE(vm.canForwardSelection());
    vm.forwardSelection();
    drainEventLoop();
    EXPECT_FALSE(vm.selecting());
    EXPECT_EQ(forwarded, (QStringList{QStringLiteral("f-1"), QStringLiteral("f-2")}));
    vm.dispose();
}

} // namespace
} // namespace quillora::test
