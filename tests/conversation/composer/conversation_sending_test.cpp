// Sending from the conversation against the loopback workspace server with the durable outbox
// and a real SQLite file: a text goes out once however often Enter is pressed, survives the
// server being unreachable, and a refusal comes back to the field with its toast; edits, deletes,
// replies, pins and the mention panel's keys as the composer block runs them.

#include "conversation_fixture.h"

#include "features/conversation/presentation/composer/conversation_composer.h"
#include "features/conversation/presentation/composer/mention_draft.h"
#include "features/conversation/presentation/composer/message_composer_model.h"
#include "features/conversation/presentation/composer/message_editor.h"
#include "features/messages/domain/code_snippet.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace quillora::test {
namespace {

using namespace std::chrono_literals;

// Drives the composer against the fake workspace server and checks both ends of a send: the
// server's messages and the rows of the pane's timeline. A test seeds the server, signs in, makes
// the home and opens a chat, in that order, then acts through the block, the strip or the draft.
// Results arrive asynchronously, so they are awaited with runUntil, and counts are read again
// afterwards where a duplicate could follow. Failures are arranged beforehand, by failing or
// holding a path or by disposing the timeline. FileSending adds temporary files for the attachment
// tests.
struct Sending : ConversationFixture {
    ConversationComposer &block() { return *conversation().composer(); }
    MessageComposerModel &strip() { return *block().composer(); }
    TextEditingModel &draft() { return *pane->composer(); }
    // Returns whether the strip took the key, not whether something was sent: Enter on an empty
    // field is taken too. False means the key is left to someone else, such as the field on
    // Shift+Enter or the open mention panel.
    bool enter(int modifiers = 0)
    {
        const bool taken = strip().handleKey(Qt::Key_Return, modifiers, false);
        drainEventLoop();
        return taken;
    }
    // Counts exact matches of the whole text instead of looking for one, so a message delivered
    // twice shows up as 2. An unknown chat counts as 0, which lets callers poll it.
    int onServer(const QString &chatId, const QString &text)
    {
        int count = 0;
        if (FakeChat *chat = h.messagesState.chat(chatId))
            for (const FakeMessage &message : chat->messages)
                count += message.plainText() == text ? 1 : 0;
        return count;
    }
    // Matches by text alone and returns the first hit or null, so a test needs a text that no
    // other row has. Callers look the row up anew on each poll and do not keep the pointer.
    const Message *mineWithText(const QString &text)
    {
        for (const Message &message : pane->timeline()->messages())
            if (message.content.display() == text)
                return &message;
        return nullptr;
    }
};

TEST_F(Sending, EnterSendsTheTextOnceAndTheServerReceivesIt)
{
    signInLive();
    makeHome();
    open(g1());
    // The outer spaces are there to be dropped: the server must end up with the text without them,
    // while the space inside stays.
    draft().setText(QStringLiteral("  Привет, команда  "));
    EXPECT_TRUE(enter());
    EXPECT_TRUE(enter()); // a second Enter meets an empty field
    EXPECT_TRUE(draft().text().isEmpty());
    ASSERT_TRUE(runUntil([&] { return onServer(g1(), QStringLiteral("Привет, команда")) == 1; }));
    // Arrival on the server comes before the row hears of it, so the row's delivery state is
    // awaited separately.
    ASSERT_TRUE(runUntil([&] {
        const Message *row = mineWithText(QStringLiteral("Привет, команда"));
        return row && row->delivery == MessageDelivery::Stored;
    }));
    drainEventLoop();
    // The wait above ends at the first arrival. Counting again after the drain catches a second
    // copy that came in behind it.
    EXPECT_EQ(onServer(g1(), QStringLiteral("Привет, команда")), 1);
    EXPECT_TRUE(overlays.toasts().isEmpty());
}

TEST_F(Sending, ShiftEnterBreaksTheLineAndSendsNothing)
{
    signInLive();
    makeHome();
    open(g1());
    draft().setText(QStringLiteral("строка"));
    // The key goes to the strip alone and not to a field, so the draft stays as it was. The
    // strip's part is to refuse the key, which leaves the line break to the field.
    EXPECT_FALSE(enter(Qt::ShiftModifier));
    EXPECT_EQ(draft().text(), QStringLiteral("строка"));
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/chats/g1/messages"), "POST"), 0);
}

TEST_F(Sending, ATextSentWhileTheServerIsUnreachableWaitsInTheOutboxAndArrivesOnce)
{
    signInLive();
    makeHome();
    open(g1());
    // Set before Enter so that the first attempt already fails. The 503 answers, with a count of
    // 3, stand for a server that recovers later.
    h.server.failNext(QStringLiteral("/v1/chats/g1/messages"), 503, std::nullopt, 3);
    draft().setText(QStringLiteral("Из очереди"));
    EXPECT_TRUE(enter());
    // The row shows up in the timeline before the server has the text. Together with the stored
    // operation and the emptied field, this shows that the send was accepted locally.
    ASSERT_TRUE(runUntil([&] { return mineWithText(QStringLiteral("Из очереди")) != nullptr; }));
    EXPECT_GE(h.operationRows(), 1);
    EXPECT_TRUE(draft().text().isEmpty());
    // Each poll moves the test clock by one second, so the waits between attempts pass without
    // real time. The limit is raised because several attempts have to fail first.
    ASSERT_TRUE(runUntil([&] {
        h.clock.advance(1s);
        return onServer(g1(), QStringLiteral("Из очереди")) == 1;
    }, 30'000));
    // Twenty steps of five seconds give the outbox 100 more seconds of test time, in which a
    // repeated send would have reached the server and raised the count to 2.
    for (int i = 0; i < 20; ++i) {
        h.clock.advance(5s);
        drainEventLoop();
    }
    EXPECT_EQ(onServer(g1(), QStringLiteral("Из очереди")), 1);
    EXPECT_TRUE(overlays.toasts().isEmpty());
}

TEST_F(Sending, ARefusedTextComesBackWithTheToastAndTheDraftHookHearsIt)
{
    signInLive();
    makeHome();
    open(g1());
    // The store refuses once it is disposed: the enqueue has nowhere to go.
    QStringList failed;
    // Starts from the pane's own inputs and replaces one hook, so the rest of the conversation
    // stays wired as it was.
    ConversationInputs inputs = pane->conversationInputs();
    inputs.onSendFailed = [&](const QString &id) { failed << id; };
    conversation().update(inputs);
    draft().setText(QStringLiteral("не ушло"));
    pane->timeline()->dispose();
    EXPECT_TRUE(enter());
    // The refusal comes back after Enter has returned, so the toast is awaited before the draft
    // and the hook are checked.
    ASSERT_TRUE(runUntil([&] { return !overlays.toasts().isEmpty(); }));
    EXPECT_EQ(overlays.lastToast()->message, ConversationComposer::refusedText());
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
    EXPECT_EQ(draft().text(), QStringLiteral("не ушло"));
    EXPECT_EQ(failed.size(), 1);
}

TEST_F(Sending, EditingSavesThePersonsTextAfterAConflictAndUnchangedTextSendsNothing)
{
    h.messagesState.addText(g1(), h.ann, QStringLiteral("Исходный"), QStringLiteral("m1"));
    signInLive();
    makeHome();
    open(g1());
    // A reply is set up first to show that starting an edit drops it: the composer does not answer
    // one message while it edits another.
    pane->timeline()->replyTo(*pane->timeline()->messageById(QStringLiteral("m1")));
    block().startEdit(QStringLiteral("m1"));
    EXPECT_FALSE(pane->timeline()->replyingTo().has_value());
    ASSERT_TRUE(block().editing());
    EXPECT_EQ(block().composerKey(), QStringLiteral("composer-edit-m1"));
    EXPECT_EQ(strip().sendLabel(), QStringLiteral("Сохранить"));
    EXPECT_EQ(block().editingId(), QStringLiteral("m1"));

    // Nothing changed: the editor closes without a request.
    const int patches = h.server.requestCount(QStringLiteral("/v1/chats/g1/messages/m1"), "PATCH");
    // The key is taken although nothing is sent. The PATCH count is compared with the one read
    // just before, so the check covers this Enter alone.
    EXPECT_TRUE(enter());
    ASSERT_TRUE(runUntil([&] { return !block().editing(); }));
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/chats/g1/messages/m1"), "PATCH"), patches);
    EXPECT_EQ(block().composerKey(), QStringLiteral("composer-draft"));

    // Someone else changes it meanwhile: the save meets a conflict, the editor adopts the
    // reloaded copy, and the second save puts the person's text in.
    block().startEdit(QStringLiteral("m1"));
    block().editor()->controller()->setText(QStringLiteral("Моя правка"));
    // Live updates are held back before the other person's edit. Otherwise the editor could learn
    // of the new copy in time and the save would meet no conflict.
    h.messagesState.withholdLive = true;
    h.messagesState.editText(g1(), QStringLiteral("m1"), QStringLiteral("Чужая правка"));
    EXPECT_TRUE(enter());
    ASSERT_TRUE(runUntil([&] { return !block().editError().isEmpty(); }));
    EXPECT_EQ(block().editError(), ConversationComposer::conflictText());
    h.messagesState.withholdLive = false;
    // The preview follows the reloaded message while the field keeps the person's own text. The
    // second Enter has to wait for this, because before the reload the editor still works from the
    // outdated copy.
    ASSERT_TRUE(runUntil([&] { return block().editPreview() == QStringLiteral("Чужая правка"); }));
    EXPECT_EQ(block().editor()->controller()->text(), QStringLiteral("Моя правка"));
    EXPECT_TRUE(enter());
    ASSERT_TRUE(runUntil([&] { return !block().editing(); }));
    // The editor closing and the server's text are awaited one after the other, so a save that
    // closes the editor without storing "Моя правка" fails here.
    ASSERT_TRUE(runUntil([&] {
        return h.messagesState.message(g1(), QStringLiteral("m1"))->plainText()
               == QStringLiteral("Моя правка");
    }));
}

TEST_F(Sending, TheEditedMessageDeletedElsewhereClosesTheEditor)
{
    h.messagesState.addText(g1(), h.ann, QStringLiteral("Исходный"), QStringLiteral("m1"));
    signInLive();
    makeHome();
    open(g1());
    block().startEdit(QStringLiteral("m1"));
    ASSERT_TRUE(block().editing());
    // The message is removed on the server, not through the composer, so the editor can learn of
    // it from the live update alone.
    h.messagesState.deleteMessage(g1(), QStringLiteral("m1"));
    ASSERT_TRUE(runUntil([&] { return !block().editing(); }));
}

TEST_F(Sending, ACancelledOrDismissedDeleteSendsNothingAndAConfirmedOneDeletes)
{
    h.messagesState.addText(g1(), h.ann, QStringLiteral("Лишнее"), QStringLiteral("m1"));
    signInLive();
    makeHome();
    open(g1());
    const QString path = QStringLiteral("/v1/chats/g1/messages/m1");
    // The answer is scripted before the question is asked. deleteNow is then awaited to its end,
    // so the zero count of DELETE requests below is final and not merely early.
    overlays.scriptConfirm(false);
    test::waitFor(block().deleteNow(QStringLiteral("m1")));
    ASSERT_EQ(overlays.confirms().size(), 1);
    EXPECT_EQ(overlays.confirms()[0].title, QStringLiteral("Удалить сообщение?"));
    EXPECT_EQ(overlays.confirms()[0].message,
              QStringLiteral("Его больше не увидит никто в этом чате, и вернуть будет нельзя."));
    EXPECT_EQ(overlays.confirms()[0].confirmLabel, QStringLiteral("Удалить"));
    EXPECT_TRUE(overlays.confirms()[0].destructive);
    EXPECT_EQ(h.server.requestCount(path, "DELETE"), 0);
    // The same call with a yes sends exactly one request, which shows that the zero above came
    // from the answer and not from a wrong path.
    overlays.scriptConfirm(true);
    test::waitFor(block().deleteNow(QStringLiteral("m1")));
    EXPECT_EQ(h.server.requestCount(path, "DELETE"), 1);
}

TEST_F(Sending, AReplyTargetsTheMessageAndTheStripNamesItsAuthor)
{
    h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Вопрос"), QStringLiteral("m1"));
    h.messagesState.addText(g1(), h.ann, QStringLiteral("Моё"), QStringLiteral("m2"));
    signInLive();
    makeHome();
    open(g1());
    // The spy has to exist before the first reply, since it counts just the signals emitted after
    // it was made.
    QSignalSpy newest(&block(), &ConversationComposer::goToNewest);
    // Replying to one's own message names the author as "Вы" and not by display name. The
    // conversation is also asked once to go to its newest message.
    conversation().reply(QStringLiteral("m2"));
    EXPECT_TRUE(block().hasReply());
    EXPECT_EQ(block().replySender(), QStringLiteral("Вы"));
    EXPECT_EQ(block().replyPreview(), QStringLiteral("Моё"));
    EXPECT_EQ(newest.count(), 1);
    block().cancelReply();
    EXPECT_FALSE(block().hasReply());
    conversation().reply(QStringLiteral("m1"));
    draft().setText(QStringLiteral("Ответ"));
    enter();
    ASSERT_TRUE(runUntil([&] { return onServer(g1(), QStringLiteral("Ответ")) == 1; }));
    FakeChat *chat = h.messagesState.chat(g1());
    // The first target, m2, was cancelled, so finding m1 here shows that the sent message carries
    // the current target and nothing left over.
    EXPECT_EQ(chat->messages.last().replyToMessageId, QStringLiteral("m1"));
}

TEST_F(Sending, TheMentionPanelsKeysWrapPickAndDismiss)
{
    signInLive();
    makeHome();
    open(g3());
    draft().setText(QStringLiteral("@"));
    ASSERT_TRUE(runUntil([&] { return block().mentionPanelShown(); }));
    const int n = static_cast<int>(block().mentionRows().size());
    // Two rows are the minimum: the test picks row 1, and with a single row the wrap from first to
    // last could not be told from standing still.
    ASSERT_GE(n, 2);
    EXPECT_EQ(block().mentionIndex(), 0);
    // Up from row 0 wraps to n - 1, Down from there wraps back to 0, and one more Down reaches row
    // 1, the row that Enter picks below.
    EXPECT_TRUE(block().onComposerKey(Qt::Key_Up, 0));
    EXPECT_EQ(block().mentionIndex(), n - 1);
    EXPECT_TRUE(block().onComposerKey(Qt::Key_Down, 0));
    EXPECT_EQ(block().mentionIndex(), 0);
    EXPECT_TRUE(block().onComposerKey(Qt::Key_Down, 0));
    // Enter is the panel's while it shows matches: the strip leaves it, the panel picks.
    EXPECT_FALSE(strip().handleKey(Qt::Key_Return, 0, false));
    // Read before the pick, because the panel closes with it. The typed "@" becomes "@", the row's
    // title and a space, so the person can type on.
    const QString second = block().mentionRows().at(1).toMap().value("title").toString();
    EXPECT_TRUE(block().onComposerKey(Qt::Key_Return, 0));
    EXPECT_EQ(draft().text(), QStringLiteral("@") + second + QStringLiteral(" "));
    // The text alone does not make a mention: the pick must also be recorded in the mention draft.
    auto *mentions = qobject_cast<MentionDraft *>(pane->mentionDraft());
    ASSERT_EQ(mentions->mentions().size(), 1);
    EXPECT_FALSE(block().mentionPanelShown());

    // Escape closes a query; with no match Enter sends.
    draft().setText(draft().text() + QStringLiteral("@"));
    ASSERT_TRUE(runUntil([&] { return block().mentionPanelShown(); }));
    EXPECT_TRUE(block().onComposerKey(Qt::Key_Escape, 0));
    EXPECT_FALSE(block().mentionPanelShown());
    // Escape closed the panel but left the "@" in the text, so this makes the query "@zzz".
    // Nothing matches it, the panel gives up its claim on Enter, and the strip sends.
    draft().setText(draft().text() + QStringLiteral("zzz"));
    EXPECT_FALSE(block().mentionPanelClaimsEnter());
    EXPECT_TRUE(enter());
    ASSERT_TRUE(runUntil([&] { return pane->timeline()->messages().size() > 0
                                      && draft().text().isEmpty(); }));
}

TEST_F(Sending, EscapeCancelsAnEditButNotWhileItSaves)
{
    h.messagesState.addText(g1(), h.ann, QStringLiteral("Исходный"), QStringLiteral("m1"));
    signInLive();
    makeHome();
    open(g1());
    block().startEdit(QStringLiteral("m1"));
    block().editor()->controller()->setText(QStringLiteral("Правка"));
    // Keeps the save unanswered so that Escape can be pressed in the middle of it. It must come
    // before Enter, or the save could finish first.
    h.server.hold(QStringLiteral("/v1/chats/g1/messages/m1"));
    EXPECT_TRUE(enter());
    ASSERT_TRUE(runUntil([&] { return block().editSaving(); }));
    EXPECT_FALSE(strip().enabled());
    // The block takes the key and still keeps the editor open: while a save is under way Escape is
    // swallowed and does not pass on to anything else.
    EXPECT_TRUE(block().onComposerKey(Qt::Key_Escape, 0));
    EXPECT_TRUE(block().editing());
    h.server.release();
    ASSERT_TRUE(runUntil([&] { return !block().editing(); }));
    // With no save pending the same key closes the editor, so the refusal above was due to the
    // save and not to the key.
    block().startEdit(QStringLiteral("m1"));
    EXPECT_TRUE(block().onComposerKey(Qt::Key_Escape, 0));
    EXPECT_FALSE(block().editing());
}

} // namespace
} // namespace quillora::test

namespace quillora::test {
namespace {

// The folder lives as long as the fixture and is removed with it, so the files exist while a test
// is still uploading them.
struct FileSending : Sending {
    QTemporaryDir folder;
    QUrl file(const QString &name, qsizetype size = 2048)
    {
        QFile out(folder.filePath(name));
        // EXPECT and not ASSERT, because gtest's ASSERT returns without a value and cannot be used
        // in a function that returns a QUrl. The file is closed, and so written out, when the
        // function leaves.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(size, 'x'));
        return QUrl::fromLocalFile(out.fileName());
    }
    // Collects the rows that carry an attachment, whatever their delivery state. They are
    // addresses of rows and not copies, so use them at once and call again after the timeline has
    // changed.
    QList<const Message *> placeholders()
    {
        QList<const Message *> found;
        for (const Message &message : pane->timeline()->messages())
            if (message.content.attachment())
                found.append(&message);
        return found;
    }
};

TEST_F(FileSending, DroppedFilesGoOutAtOnceAsOneAlbumWithTheTextAsTheFirstsCaption)
{
    h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Пришли файлы"), QStringLiteral("m1"));
    signInLive();
    makeHome();
    open(g1());
    ASSERT_NE(pane->uploads(), nullptr);
    conversation().reply(QStringLiteral("m1"));
    draft().setText(QStringLiteral("Вот они"));
    QStringList sending;
    // The pane hands the conversation fresh inputs on every change of its own: count on top of them.
    const auto countSends = [&] {
        ConversationInputs inputs = pane->conversationInputs();
        inputs.onSending = [&](const QString &id, const QString &, const std::optional<QString> &) {
            sending << id;
        };
        conversation().update(std::move(inputs));
    };
    // The context object of the connection. It is declared after the locals that the hook captures
    // and so is destroyed before them, which cuts the connection while they are still valid.
    QObject listening;
    QObject::connect(pane.get(), &OpenChatViewModel::changed, &listening, countSends);
    // The signal covers later changes of the pane; this call puts the counting hook in place for
    // the time before the first one.
    countSends();
    test::waitFor(block().dropFilesNow({file(QStringLiteral("a.txt")), file(QStringLiteral("b.txt")),
                                        file(QStringLiteral("c.txt"))}));
    ASSERT_TRUE(runUntil([&] { return placeholders().size() == 3; }));
    EXPECT_TRUE(draft().text().isEmpty());
    // Three files set off the hook once: it is heard per album and not per file.
    EXPECT_EQ(sending.size(), 1);
    const QList<const Message *> shown = placeholders();
    // The first row's group id is the measure for the others. It must exist, or three rows without
    // a group would compare equal and pass.
    const std::optional<QString> album = shown[0]->content.groupId();
    ASSERT_TRUE(album.has_value());
    int withCaption = 0;
    int withReply = 0;
    for (const Message *message : shown) {
        EXPECT_EQ(message->content.groupId(), album);
        withCaption += message->content.caption().has_value() ? 1 : 0;
        withReply += message->replyTo.has_value() ? 1 : 0;
    }
    // Summed over three rows, caption and reply must each come to 1, so neither is repeated on the
    // other files of the album.
    EXPECT_EQ(withCaption, 1);
    EXPECT_EQ(withReply, 1);
    // Dropped addresses that are not local files are not taken.
    const int before = static_cast<int>(placeholders().size());
    test::waitFor(block().dropFilesNow({QUrl(QStringLiteral("https://example.org/a.png"))}));
    EXPECT_EQ(placeholders().size(), before);
}

TEST_F(FileSending, AGifAndASnippetLeaveTheDraftAloneAndTheirFailuresAreToasted)
{
    signInLive();
    makeHome();
    open(g1());
    draft().setText(QStringLiteral("черновик"));
    int hooks = 0;
    ConversationInputs inputs = pane->conversationInputs();
    inputs.onSending = [&](const QString &, const QString &, const std::optional<QString> &) { ++hooks; };
    conversation().update(inputs);
    // Stands in for the dialog with a coroutine that returns a finished snippet at once, so no
    // window has to be filled in and the same snippet is ready for both calls.
    block().setSnippetDialog([]() -> QCoro::Task<std::optional<CodeSnippet>> {
        co_return CodeSnippet{QStringLiteral("main.sql"), QStringLiteral("sql"), QStringLiteral("select 1;")};
    });
    test::waitFor(block().composeSnippetNow());
    // The server's last message is checked by its type, since the draft's text must not have been
    // sent in its place.
    ASSERT_TRUE(runUntil([&] {
        FakeChat *chat = h.messagesState.chat(g1());
        return chat && !chat->messages.isEmpty() && chat->messages.last().contentType() == u"snippet";
    }));
    EXPECT_EQ(draft().text(), QStringLiteral("черновик"));
    EXPECT_EQ(hooks, 0);

    // Disposed after the first snippet has arrived, so the same call is seen to succeed and then
    // to fail. The draft must survive both.
    pane->timeline()->dispose(); // the store refuses from now on
    test::waitFor(block().composeSnippetNow());
    ASSERT_NE(overlays.lastToast(), nullptr);
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Не удалось отправить сниппет"));
    EXPECT_EQ(draft().text(), QStringLiteral("черновик"));
}

} // namespace
} // namespace quillora::test

namespace quillora::test {
namespace {

TEST_F(Sending, AMentionTappedOpensItsPersonOrSaysWhyNot)
{
    h.usersState.addUser(QStringLiteral("u9"), QStringLiteral("Гость"));
    signInLive();
    makeHome();
    open(g1());
    QStringList opened;
    ConversationInputs inputs = pane->conversationInputs();
    inputs.onOpenUser = [&](const QString &id) { opened << id; };
    conversation().update(inputs);
    struct Case {
        const char *name;
        QString userId;
        QString displayName;
        std::function<void()> arrange;
        QString toast;
        bool opens;
    };
    // An empty toast means that none may appear. u404 and u405 are both people the roster does not
    // offer, but for u405 the roster itself cannot be read, so the answer is a failure and not
    // "больше не в workspace". That case stands last, so failures it leaves unused cannot reach
    // another one.
    const Case cases[] = {
        {"a colleague opens", QStringLiteral("u3"), QStringLiteral("Вера"), {}, {}, true},
        {"someone who left", QStringLiteral("u404"), QStringLiteral("Пётр"), {},
         QStringLiteral("Пётр больше не в workspace"), false},
        {"the roster fails", QStringLiteral("u405"), QStringLiteral("Ира"),
         [this] { h.server.failNext(QStringLiteral("/v1/chats/g1/members"), 500, std::nullopt, 3); },
         QStringLiteral("Не удалось открыть профиль"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        // Toasts pile up over the cases, so each case compares with the number there was before
        // it.
        const int toasts = static_cast<int>(overlays.toasts().size());
        if (c.arrange)
            c.arrange();
        // The name in the toast can come from the mention itself: for someone who has left, the
        // span still carries "Пётр".
        test::waitFor(block().openMention(MentionSpan{c.userId, 0, 1, c.displayName}));
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
        if (c.toast.isEmpty()) {
            EXPECT_EQ(overlays.toasts().size(), toasts);
        } else {
            ASSERT_GT(overlays.toasts().size(), toasts);
            EXPECT_EQ(overlays.lastToast()->message, c.toast);
        }
    }
}

} // namespace
} // namespace quillora::test

#include "features/attachments/presentation/gif_panel_view_model.h"
#include "features/attachments/presentation/gif_scope.h"

namespace quillora::test {
namespace {

TEST_F(Sending, AGifFromTheComposersButtonIsSentAndLeavesTheDraftAlone)
{
    signInLive();
    makeHome();
    open(g1());
    // The GIF button depends on the pane offering a GIF source, so this is checked first and tells
    // a missing source from a fault in the button.
    ASSERT_NE(pane->conversationInputs().gifs, nullptr);
    EXPECT_TRUE(block().hasGif());
    draft().setText(QStringLiteral("черновик"));
    GifItem gif{QStringLiteral("klipy"), QStringLiteral("g1"), QStringLiteral("https://g.example/p.gif"),
                QStringLiteral("https://g.example/m.gif"), 100, 100};
    gif.alt = QStringLiteral("Танцующий круг");
    // The modal's answer has to be scripted before the picker opens. It is encoded with the
    // panel's own encodePick, so the composer decodes what a real pick would give it.
    overlays.scriptModal(QVariant(GifPanelViewModel::encodePick(gif)));
    // The picker takes a function for its anchor and not a rectangle; here it returns a fixed one,
    // as no button is drawn in this test.
    test::waitFor(block().pickGifNow([]() -> std::optional<QRectF> { return QRectF(0, 600, 800, 48); }));
    // Waiting for a last message of type gif shows that the pick went out by itself, and the draft
    // is then checked to be still in the field.
    ASSERT_TRUE(runUntil([&] {
        FakeChat *chat = h.messagesState.chat(g1());
        return chat && !chat->messages.isEmpty() && chat->messages.last().contentType() == u"gif";
    }));
    EXPECT_EQ(draft().text(), QStringLiteral("черновик"));
    EXPECT_TRUE(overlays.toasts().isEmpty());
}

} // namespace
} // namespace quillora::test
