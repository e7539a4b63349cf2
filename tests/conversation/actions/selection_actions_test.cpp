// The selection bar's actions through the conversation view model, against the loopback server:
// the copied block (names outside direct chats, snippets and captions, empty parts left out),
// whether delete is offered, and deleting several messages one after another, failures told
// once, also when the view has gone half way.

#include "conversation_fixture.h"
#include "message_samples.h"
#include "recording_text_clipboard.h"

namespace quillora::test {
namespace {

struct SelectionActions : ConversationFixture {
    RecordingTextClipboard clipboard;

    SelectionActions()
    {
        h.messagesState.displayNames.insert(QStringLiteral("u2"), QStringLiteral("Борис"));
        h.messagesState.displayNames.insert(h.ann, QStringLiteral("Анна"));
    }
    std::unique_ptr<ConversationViewModel> conversationOf(const QString &chatId)
    {
        OpenChatViewModel &p = open(chatId);
        ConversationInputs in = p.conversationInputs();
        in.clipboard = &clipboard;
        return std::make_unique<ConversationViewModel>(std::move(in));
    }
    void pick(ConversationViewModel &vm, const QStringList &ids)
    {
        vm.startSelection(ids.first());
        for (qsizetype i = 1; i < ids.size(); ++i)
            vm.toggleSelection(ids[i]);
    }
    bool deletedOnServer(const QString &chatId, const QString &id)
    {
        const FakeMessage *m = h.messagesState.message(chatId, id);
        return m && (m->deletedAt.has_value() || m->contentType() == QStringLiteral("tombstone"));
    }
};

TEST_F(SelectionActions, TheCopiedBlockJoinsThePartsWithNamesOutsideDirectChats)
{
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
    struct Case {
        const char *name;
        QString chat;
        QStringList picked;
        std::optional<QString> text;
    };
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
    vm->toggleSelection(QStringLiteral("p-his"));
    // Ann does not moderate this group: someone else's message keeps delete disabled.
    EXPECT_EQ(vm->canDeleteSelection(), vm->inputs().canModerate);
    vm->dispose();
}

TEST_F(SelectionActions, FiveDeletionsWithTwoFailingAreToldOnce)
{
    QStringList ids;
    for (int i = 1; i <= 5; ++i) {
        const QString id = QStringLiteral("x-%1").arg(i);
        h.messagesState.addText(g3(), h.ann, QStringLiteral("Текст %1").arg(i), id);
        ids << id;
    }
    signInLive();
    makeHome();
    auto vm = conversationOf(g3());
    pick(*vm, ids);
    h.server.failNext(QStringLiteral("/v1/chats/g3/messages/x-2"), 500);
    h.server.failNext(QStringLiteral("/v1/chats/g3/messages/x-4"), 500);
    overlays.scriptConfirm(true);
    vm->deleteSelection();
    ASSERT_TRUE(runUntil([&] { return !overlays.toasts().isEmpty(); }));
    ASSERT_EQ(overlays.confirms().size(), 1);
    EXPECT_EQ(overlays.confirms()[0].title, QStringLiteral("Удалить сообщения (5)?"));
    EXPECT_EQ(overlays.confirms()[0].message,
              QStringLiteral("Их больше не увидит никто в этом чате, и вернуть будет нельзя."));
    EXPECT_EQ(overlays.confirms()[0].confirmLabel, QStringLiteral("Удалить"));
    EXPECT_TRUE(overlays.confirms()[0].destructive);
    EXPECT_FALSE(vm->selecting());
    drainEventLoop();
    EXPECT_EQ(overlays.toasts().size(), 1);
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Не удалось удалить: 2"));
    for (const QString &id : ids)
        EXPECT_EQ(deletedOnServer(g3(), id), id != QStringLiteral("x-2") && id != QStringLiteral("x-4"))
            << id.toStdString();
    vm->dispose();
}

TEST_F(SelectionActions, LeavingTheChatHalfWayStillDeletesTheRestAndTells)
{
    QStringList ids;
    for (int i = 1; i <= 3; ++i) {
        const QString id = QStringLiteral("y-%1").arg(i);
        h.messagesState.addText(g3(), h.ann, QStringLiteral("Текст %1").arg(i), id);
        ids << id;
    }
    signInLive();
    makeHome();
    auto vm = conversationOf(g3());
    pick(*vm, ids);
    h.server.hold(QStringLiteral("/v1/chats/g3/messages/y-1"));
    h.server.failNext(QStringLiteral("/v1/chats/g3/messages/y-3"), 500);
    overlays.scriptConfirm(true);
    vm->deleteSelection();
    ASSERT_TRUE(runUntil([&] { return !vm->selecting(); }));
    drainEventLoop();
    vm->dispose();
    vm.reset();
    h.server.release();
    ASSERT_TRUE(runUntil([&] { return !overlays.toasts().isEmpty(); }));
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Не удалось удалить: 1"));
    EXPECT_TRUE(deletedOnServer(g3(), QStringLiteral("y-1")));
    EXPECT_TRUE(deletedOnServer(g3(), QStringLiteral("y-2")));
}

TEST_F(SelectionActions, ForwardingEndsTheSelectionAndHandsOverThePickedInOrder)
{
    h.messagesState.addText(g3(), h.ann, QStringLiteral("Первое"), QStringLiteral("f-1"));
    h.messagesState.addText(g3(), h.ann, QStringLiteral("Второе"), QStringLiteral("f-2"));
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g3());
    QStringList forwarded;
    ConversationInputs in = p.conversationInputs();
    in.onForwardMany = [&forwarded](QList<Message> messages) -> QCoro::Task<> {
        for (const Message &m : messages)
            forwarded << m.id;
        co_return;
    };
    ConversationViewModel vm(std::move(in));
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
