// The open-chat pane: rights and members of a thread come from its parent, a workspace owner may
// moderate, the thread's root and commands, two panes over one composer text, the one-time
// requests of the home, and forwarding one or several messages.

#include "home_fixture.h"

#include "features/chats/data/chats_api.h"
#include "features/chats/data/draft_sync.h"
#include "features/messages/data/forward_store.h"

#include <QCoreApplication>

namespace quillora::test {
namespace {

struct OpenChat : HomeFixture {
    // Runs once the dialog's own send has finished and before its result goes back to the pane. A
    // failure or hold armed here therefore misses the first message and meets the second.
    std::function<void()> afterDialogSend;
    // None plays a person who closes the dialog: it answers false and sends nothing.
    std::optional<QString> dialogDestination = QStringLiteral("c1");
    // A QPointer, so it turns null when the store is destroyed; the tests use that to see that a
    // store does not outlive its dialog.
    QPointer<ForwardStore> dialogStore;
    int dialogs = 0;

    OpenChat()
    {
        const QString boris = QStringLiteral("u2");
        h.chatsState.addChat(QStringLiteral("g2"), QStringLiteral("group"),
                             QStringLiteral("Вторая"),
                             {{boris, QStringLiteral("Борис"), QStringLiteral("owner")},
                              {h.ann, QStringLiteral("Анна")}});
        h.messagesState.addChat(QStringLiteral("g2"), {h.ann, boris});
        h.messagesState.addText(QStringLiteral("g2"), boris, QStringLiteral("Корень"),
                                QStringLiteral("m-root"));
        // The two threads share a parent and a root and differ in their creator, which is what
        // decides the right to rename below.
        h.chatsState.addThread(QStringLiteral("g2"), QStringLiteral("t-mine"),
                               QStringLiteral("m-root"), h.ann, QStringLiteral("Моя ветка"));
        h.chatsState.addThread(QStringLiteral("g2"), QStringLiteral("t-his"),
                               QStringLiteral("m-root"), boris, QStringLiteral("Его ветка"));
        // Each id is also the end of the text, so m2 reads "Сообщение m2". The order matters:
        // messagesOfG1() waits for the last id it is given.
        for (const char *id : {"m1", "m2", "m3"})
            h.messagesState.addText(g1(), boris, QStringLiteral("Сообщение %1").arg(id),
                                    QString::fromLatin1(id));
    }

    // Must be passed to makeHome() for the scripted dialog to take effect. The lambda is a
    // coroutine that reaches `this` through its closure even after the co_await, so the stored
    // function and the fixture must both outlive a running dialog.
    HomeServices withDialog()
    {
        HomeServices s = services();
        s.forwardDialog = [this](ForwardStore &store) -> QCoro::Task<bool> {
            ++dialogs;
            dialogStore = &store;
            if (!dialogDestination)
                co_return false;
            store.chooseDestination(*dialogDestination);
            const bool sent = co_await store.send();
            if (afterDialogSend)
                afterDialogSend();
            co_return sent;
        };
        return s;
    }
    // The caller owns the pane, and resetting the pointer is how a test closes it. The home must
    // exist first.
    std::unique_ptr<OpenChatViewModel> pane(const QString &chatId, bool background = false)
    {
        return std::unique_ptr<OpenChatViewModel>(home->newOpenChat(chatId, nullptr, background));
    }
    // Reads the thread from the server and hands it to the home, so that a pane made afterwards
    // finds its chat. Needs a signed-in session, since the token is dereferenced, and a home
    // already made.
    void showThread(const QString &threadId)
    {
        const ChatListItem thread = test::waitFor(
            h.app->chatsApi().thread(*h.app->sessionToken(), threadId));
        home->showArchivedChat(thread, QStringLiteral("w1"));
    }
    QList<Message> messagesOfG1(const QStringList &ids)
    {
        // Waits for the last id alone and then reads them all, so ids must be non-empty and run
        // from oldest to newest.
        TimelineStore *timeline = home->timelineFor(row(g1()));
        EXPECT_TRUE(runUntil([&] { return timeline->messageById(ids.constLast()); }));
        QList<Message> messages;
        for (const QString &id : ids)
            messages << *timeline->messageById(id);
        return messages;
    }
    // The count runs over the server's whole life. A test that forwards in several rounds takes it
    // before each round and compares the difference.
    int forwardsTo(const QString &chatId)
    {
        return h.server.requestCount(QStringLiteral("/v1/chats/%1/messages/forward").arg(chatId),
                                     "POST");
    }
};

TEST_F(OpenChat, AThreadTakesRightsAndMembersFromItsParent)
{
    signInLive();
    makeHome();
    struct Case {
        const char *thread;
        bool mayRename; // the creator may; Ann is no admin of the parent
    };
    // Ann created t-mine and Boris t-his. She is no admin of g2 in either case, so being the
    // creator is the only thing that can tip mayRename.
    const Case cases[] = {{"t-mine", true}, {"t-his", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.thread);
        const QString threadId = QString::fromLatin1(c.thread);
        showThread(threadId);
        // Taken before the pane is made. In the second round g2 has been read already, so only a
        // rise above this number shows that the new pane asked for its parent.
        const int parentReads = h.server.requestCount(QStringLiteral("/v1/chats/g2"), "GET");
        auto open = pane(threadId);
        ASSERT_TRUE(open->hasChat());
        EXPECT_TRUE(open->isThread());
        EXPECT_EQ(open->rightsChatId(), QStringLiteral("g2"));
        ASSERT_TRUE(runUntil([&] {
            return h.server.requestCount(QStringLiteral("/v1/chats/g2"), "GET") > parentReads
                   && open->hasThreadRoot();
        }));
        // The server counts a request before the client need have handled the answer; draining
        // lets the rights settle before they are checked.
        drainEventLoop();
        EXPECT_FALSE(open->groupAdmin());
        EXPECT_FALSE(open->canPin());
        // A workspace owner who is no admin of the group may still moderate.
        EXPECT_TRUE(open->canModerate());
        EXPECT_EQ(open->canRenameThread(), c.mayRename);
        EXPECT_EQ(open->threadRoot()->id, QStringLiteral("m-root"));
        EXPECT_EQ(open->parentTitle(), QStringLiteral("Вторая"));
        EXPECT_TRUE(open->canOpenRoot());
        ASSERT_TRUE(open->hasMemberLookup());
        const ChatMemberPage members = test::waitFor(open->membersPage(std::nullopt));
        // Boris and Ann, the members of g2. The two counts below confirm that the list was asked
        // of the parent and not once of the thread.
        EXPECT_EQ(members.items.size(), 2u);
        EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/chats/g2/members"), "GET") >= 1,
                  true);
        EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/chats/%1/members").arg(threadId),
                                        "GET"),
                  0);
    }
}

TEST_F(OpenChat, DirectAndGroupPanesReadTheirRights)
{
    signInLive();
    makeHome();
    home->selectChat(d1());
    auto direct = pane(d1());
    EXPECT_TRUE(direct->canPin());
    EXPECT_FALSE(direct->hasMemberLookup());
    // A direct chat has no member lookup, so asking for a page is a misuse: the exception travels
    // through the task and surfaces in waitFor().
    EXPECT_THROW(test::waitFor(direct->membersPage(std::nullopt)), std::logic_error);

    home->selectChat(g1());
    auto group = pane(g1());
    ASSERT_TRUE(runUntil([&] { return group->groupAdmin(); })); // Ann owns g1
    EXPECT_TRUE(group->canPin());
    EXPECT_TRUE(group->canModerate());
    // The same pointers, not equal copies: the pane lends out the home's timeline and draft, which
    // is why they can survive it below.
    EXPECT_EQ(group->timeline(), home->openTimeline(g1()));
    EXPECT_EQ(group->composer(), home->draftFor(g1()));
    ASSERT_TRUE(group->draftSync());
    // The pane goes; the chat's objects stay with the home.
    QPointer<TimelineStore> timeline = group->timeline();
    group.reset();
    drainEventLoop();
    ASSERT_TRUE(timeline);
    EXPECT_FALSE(timeline->isDisposed());
}

TEST_F(OpenChat, ThreadCommandsAnswerNoneOrTheFailureText)
{
    signInLive();
    std::optional<QString> token;
    HomeServices s = services();
    // Reads the local variable at each call, so the test can take the session away in the middle.
    // It is empty while the home is made and filled right after.
    s.sessionToken = [&] { return token; };
    makeHome(std::move(s));
    token = h.app->sessionToken();
    showThread(QStringLiteral("t-his"));
    auto open = pane(QStringLiteral("t-his"));

    // None means success; a failure comes back as text ready to show.
    EXPECT_EQ(test::waitFor(open->setThreadFollowed(true)), std::nullopt);
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/chats/t-his/join"), "POST"), 1);
    EXPECT_EQ(test::waitFor(open->setThreadNotify(QStringLiteral("mentions"))), std::nullopt);
    // Fails one request only, on the same path that has just succeeded, so the text below comes
    // from the server's 500.
    h.server.failNext(QStringLiteral("/v1/chats/t-his/join"), 500);
    EXPECT_EQ(test::waitFor(open->setThreadFollowed(true)),
              QStringLiteral("Не удалось подписаться на ветку"));
    // With no token the command answers with the expired session's text and not with a rename
    // failure of its own.
    token.reset();
    EXPECT_EQ(test::waitFor(open->renameThread(QStringLiteral("Новое"))),
              QStringLiteral("Сессия истекла"));
}

TEST_F(OpenChat, ASecondPaneLeavesTheComposerTextAlone)
{
    FakeChatRecord *chat = h.chatsState.chat(g1());
    // The stored draft and the revision counter are kept at the same number, 1, as if the server
    // had saved it once.
    chat->drafts[h.ann] = Json{{"text", "сохранённый черновик"}, {"revision", 1}};
    chat->draftRevision[h.ann] = 1;
    signInLive();
    makeHome();
    home->selectChat(g1());
    auto first = pane(g1());
    TextEditingModel *composer = home->draftFor(g1());
    EXPECT_EQ(composer->text(), QStringLiteral("сохранённый черновик")); // restored once

    // The person empties the composer and, before the save is due, opens the information page
    // of the narrow layout: the conversation beneath it is a second pane over the same text.
    composer->setText(QString());
    // The server still holds the old draft at this point. A pane that restored it again on opening
    // would bring back the text the person has just deleted.
    auto background = pane(g1(), true);
    EXPECT_TRUE(background->isBackground());
    EXPECT_EQ(composer->text(), QString());
    first.reset(); // its close saves the emptied text at once
    // A row with no draft and a row whose draft has empty text both count as cleared.
    ASSERT_TRUE(runUntil([&] {
        const ChatListItemPtr row = chats().byId(g1());
        return row && (!row->draft || row->draft->text.isEmpty());
    }));
    EXPECT_EQ(composer->text(), QString());

    // Closing the chat's last pane and opening it again keeps the home's text.
    composer->setText(QStringLiteral("новый текст"));
    background.reset();
    auto again = pane(g1());
    EXPECT_EQ(home->draftFor(g1())->text(), QStringLiteral("новый текст"));
}

TEST_F(OpenChat, TheHomesOneTimeRequestsReachOnlyTheSelectedChatsPane)
{
    signInLive();
    makeHome();
    auto group = pane(g1());
    auto channel = pane(c1());
    // Both panes exist before the requests are made, so each must read them from the home and
    // compare the chat, not copy them when it is built.
    home->openMessage(g1(), QStringLiteral("m2"));
    home->searchThisChat();
    EXPECT_EQ(group->messageToReveal(), QStringLiteral("m2"));
    EXPECT_TRUE(group->searchRequested());
    EXPECT_FALSE(channel->messageToReveal());
    EXPECT_FALSE(channel->searchRequested());
    channel->takeMessageToReveal(); // not its request
    EXPECT_EQ(home->messageToOpen(), QStringLiteral("m2"));
    group->takeMessageToReveal();
    group->takeSearchRequest();
    EXPECT_FALSE(home->messageToOpen());
    EXPECT_FALSE(home->searchInChatRequested());
    group->openInfo();
    EXPECT_EQ(home->pane(), HomePane::groupInfo);
}

TEST_F(OpenChat, ForwardingSeveralMessagesEndsWithOneSummary)
{
    signInLive();
    makeHome(withDialog());
    auto open = pane(g1());
    const QList<Message> three = messagesOfG1({QStringLiteral("m1"), QStringLiteral("m2"),
                                               QStringLiteral("m3")});
    const QString path = QStringLiteral("/v1/chats/c1/messages/forward");
    struct Case {
        const char *name;
        bool failSecond;
        const char *toast;
        AppToastTone tone;
    };
    const Case cases[] = {
        {"the second fails", true, "Переслано: 2, не удалось: 1", AppToastTone::Caution},
        {"all forwarded", false, "Переслано в «Новости»: 3", AppToastTone::Success},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh overlays for each case, so the single toast expected below belongs to this round.
        overlays = FakeOverlays();
        const int before = forwardsTo(c1());
        afterDialogSend = [&] {
            if (c.failSecond)
                h.server.failNext(path, 500);
        };
        test::waitFor(open->forwardMany(three));
        drainEventLoop();
        // One send by the dialog and two by the loop. The refused m2 is counted as a request too,
        // so the number is 3 in both cases while the summary says 2 and 1.
        EXPECT_EQ(forwardsTo(c1()) - before, 3);
        ASSERT_EQ(overlays.toasts().size(), 1);
        EXPECT_EQ(overlays.toasts().constFirst().message, QString::fromUtf8(c.toast));
        EXPECT_EQ(overlays.toasts().constFirst().tone, c.tone);
        // Qt can hold back deleteLater() until control returns to an outer event loop, so the
        // deferred deletions are delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialogStore.isNull()); // the dialog's store ended
    }
}

TEST_F(OpenChat, ThePaneClosedDuringTheLoopStillForwardsTheRest)
{
    signInLive();
    makeHome(withDialog());
    auto open = pane(g1());
    const QList<Message> three = messagesOfG1({QStringLiteral("m1"), QStringLiteral("m2"),
                                               QStringLiteral("m3")});
    const QString path = QStringLiteral("/v1/chats/c1/messages/forward");
    // Armed after the dialog has sent m1, so m2 is the request that waits.
    afterDialogSend = [&] { h.server.hold(path); };
    QCoro::Task<> forwarding = open->forwardMany(three);
    ASSERT_TRUE(h.server.waitForHeld(1, path));
    // The pane is destroyed while its coroutine is suspended on m2; m3 and the summary must then
    // go on without it.
    open.reset(); // the person switched chats
    h.server.release(path);
    test::waitFor(std::move(forwarding));
    EXPECT_EQ(forwardsTo(c1()), 3);
    ASSERT_EQ(overlays.toasts().size(), 1);
    EXPECT_EQ(overlays.toasts().constFirst().message, QStringLiteral("Переслано в «Новости»: 3"));
}

TEST_F(OpenChat, ForwardingOneMessageTellsOnlyAForwardIntoAnotherChat)
{
    signInLive();
    makeHome(withDialog());
    auto open = pane(g1());
    const QList<Message> one = messagesOfG1({QStringLiteral("m1")});
    struct Case {
        const char *name;
        std::optional<QString> destination;
        const char *toast; // "" for none
    };
    const Case cases[] = {
        {"another chat", QStringLiteral("c1"), "Переслано в «Новости»"},
        {"the same chat", QStringLiteral("g1"), ""},
        {"closed without forwarding", std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        overlays = FakeOverlays();
        dialogDestination = c.destination;
        const int opened = dialogs;
        test::waitFor(open->forward(one.constFirst()));
        EXPECT_EQ(dialogs - opened, 1);
        // constFirst() needs a non-empty list, so no toast is read as a null string, which Qt
        // compares equal to the empty one in the table.
        EXPECT_EQ(overlays.toasts().isEmpty() ? QString() : overlays.toasts().constFirst().message,
                  QString::fromUtf8(c.toast));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialogStore.isNull());
    }
    // Several messages through a dialog closed without forwarding: nothing more is sent.
    const int before = forwardsTo(c1());
    dialogDestination.reset();
    test::waitFor(open->forwardMany(messagesOfG1({QStringLiteral("m1"), QStringLiteral("m2")})));
    EXPECT_EQ(forwardsTo(c1()), before);
}

TEST_F(OpenChat, WithoutAForwardDialogNothingIsForwarded)
{
    signInLive();
    HomeServices s = services();
    // An empty function: the home has no dialog to ask for a destination. The task must still
    // finish, with no request and no toast.
    s.forwardDialog = {};
    makeHome(std::move(s));
    auto open = pane(g1());
    test::waitFor(open->forwardMany(messagesOfG1({QStringLiteral("m1"), QStringLiteral("m2")})));
    EXPECT_EQ(forwardsTo(c1()), 0);
    EXPECT_TRUE(overlays.toasts().isEmpty());
}

} // namespace
} // namespace quillora::test
