// The home's openers: the selected row rule, contacts, threads, search hits outside the list,
// the simple pane openers, and the accepted chat invites it follows.

#include "home_fixture.h"

#include "fake_push_messages.h"
#include "features/chats/data/chat_invite_inbox.h"
#include "features/push/data/app_badge.h"
#include "features/push/data/push_inbox.h"
#include "features/chats/data/chats_api.h"
#include "features/messages/data/message_context_store.h"

namespace quillora::test {
namespace {

// Adds to HomeFixture a workspace that a test can switch while the home is running, counters over
// the requests the fake server has recorded, and shortcuts for accepting an invite and building a
// contact. Tests add server data, sign in, then build the home, and act on it through its openers.
struct HomeNavigation : HomeFixture {
    // Steers the home only after makeSteeredHome; a home from plain makeHome does not read it.
    std::optional<QString> workspace = QStringLiteral("w1");

    // The home with the active workspace under the test's control.
    HomeViewModel &makeSteeredHome()
    {
        HomeServices s = services();
        // The lambda captures the fixture and reads the field at each call, so assigning workspace
        // in the middle of a test takes effect without building the home again.
        s.activeWorkspaceId = [this] { return workspace; };
        return makeHome(std::move(s));
    }
    // Counts the POSTs received so far, which is how a test tells one creation from two when both
    // would end in the same selected chat.
    int directCreations()
    {
        return h.server.requestCount(QStringLiteral("/v1/chats/direct"), "POST");
    }
    // Reads of the normal and the archived list share one path and differ in the archived query
    // value, so the requests are filtered by it. Each comparison adds 0 or 1. The count covers the
    // whole test, so callers compare it with an earlier reading.
    int archivedListReads()
    {
        int count = 0;
        for (const FakeRequest &request : h.server.requestsTo(QStringLiteral("/v1/chats"), "GET"))
            count += request.queryValue(QStringLiteral("archived")) == QStringLiteral("true");
        return count;
    }
    ChatInviteInbox &invites() { return h.app->chatInviteInbox(); }
    // The outcome is stored under the token before the token is offered, so the server has its
    // answer ready for the join. Returning means the join has finished, not that the home has
    // opened the chat; callers wait for that with runUntil.
    void acceptInvite(const Json &outcome)
    {
        h.workspaceState.chatInvites[QStringLiteral("invite-token")] = outcome;
        test::waitFor(invites().offer(QStringLiteral("invite-token")));
        test::waitFor(invites().join());
    }
    // The id is what the tests follow through the opening state, and the name is what the
    // resulting row's title is compared with.
    WorkspaceUser vera()
    {
        WorkspaceUser user;
        user.id = QStringLiteral("u3");
        user.displayName = QStringLiteral("Вера");
        return user;
    }
};

// A selected id and a shown row are separate things. The row comes from the list, or from a held
// row that counts just in the workspace it was opened in. Where neither applies the id stays
// selected and there is no row.
TEST_F(HomeNavigation, TheSelectedRowIsListedOrHeldInTheWorkspaceItWasOpenedIn)
{
    // Archiving a1 for the signed-in user keeps it out of the normal list, so its row can be shown
    // only by being held.
    h.chatsState.addChat(QStringLiteral("a1"), QStringLiteral("group"), QStringLiteral("Архив"),
                         {{h.ann, QStringLiteral("Анна")}})
        .archivedBy.insert(h.ann);
    signInLive();
    makeSteeredHome();
    // Taken once before the table because the lambdas capture it by reference; it must live as
    // long as the cases do.
    const ChatListItem archived = serverRow(QStringLiteral("a1"));

    struct Case {
        const char *name;
        std::function<void(HomeNavigation &)> act;
        const char *selected;    // the selected id
        const char *rowShown;    // the row shown, "" for none
    };
    const Case cases[] = {
        {"listed", [](HomeNavigation &t) { t.home->selectChat(g1()); }, "g1", "g1"},
        {"archived, held", [&archived](HomeNavigation &t) {
             t.home->showArchivedChat(archived, t.workspace);
         }, "a1", "a1"},
        {"held, then the workspace changed", [&archived](HomeNavigation &t) {
             t.home->showArchivedChat(archived, t.workspace);
             // The row was held for w1, so after the switch to w2 it is no longer shown, although
             // a1 remains the selected id.
             t.workspace = QStringLiteral("w2");
         }, "a1", ""},
        {"held, then another chat listed", [&archived](HomeNavigation &t) {
             t.home->showArchivedChat(archived, t.workspace);
             t.home->showListedChat(g1());
             // Showing the listed chat dropped the held row. Selecting a1 again by its id alone
             // does not bring that row back.
             t.home->selectChat(QStringLiteral("a1"));
         }, "a1", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one home, and the third leaves w2 behind. Without this reset the fourth
        // would hold its row for w2 and no longer test what it says.
        workspace = QStringLiteral("w1");
        c.act(*this);
        EXPECT_EQ(home->selectedChatId(), QString::fromLatin1(c.selected));
        const ChatListItemPtr shown = home->selectedRow();
        // A missing row is turned into an empty string, so the "" in the table stands for no row
        // and nothing null is dereferenced.
        EXPECT_EQ(shown ? shown->id : QString(), QString::fromLatin1(c.rowShown));
        EXPECT_EQ(home->pane(), HomePane::conversation);
    }
    // Listing a chat closes the pages pushed over the home.
    EXPECT_GT(pages.popToFirstCount(), 0);
}

// The server's answer is held back so that the second tap surely falls while the first is still
// running. Without that the first could finish early, and the test would show two openings in a
// row instead of an overlapping pair.
TEST_F(HomeNavigation, AContactTappedTwiceCreatesOneDirectChat)
{
    signInLive();
    makeHome();
    h.server.hold(QStringLiteral("/v1/chats/direct"));
    spawn(home->openContact(vera()));
    spawn(home->openContact(vera()));
    ASSERT_TRUE(h.server.waitForHeld(1, QStringLiteral("/v1/chats/direct")));
    // While the creation runs, the contact is known but no chat is selected. This is the state in
    // which the layout rules show the opening contact.
    EXPECT_TRUE(home->openingContactIds().contains(QStringLiteral("u3")));
    EXPECT_EQ(home->openingContact()->id, QStringLiteral("u3"));
    EXPECT_FALSE(home->selectedChatId());
    h.server.release(QStringLiteral("/v1/chats/direct"));
    ASSERT_TRUE(runUntil([&] { return home->openingContactIds().isEmpty(); }));

    // Counted after the set of opening contacts is empty, so a second request sent late by the
    // other tap would have had its chance to appear.
    EXPECT_EQ(directCreations(), 1);
    EXPECT_FALSE(home->openingContact());
    ASSERT_TRUE(home->selectedChatId());
    EXPECT_TRUE(chats().contains(*home->selectedChatId()));
    EXPECT_TRUE(overlays.toasts().isEmpty());
}

// The direct chat a contact opens is a conversation like any other: its history loads, and the
// directory knows the colleague it is with, who names it.
TEST_F(HomeNavigation, AContactOpensAConversationWithThatColleague)
{
    signInLive();
    makeHome();
    // The directory is loaded before the contact is opened, so it knows the colleagues when the
    // new direct chat has to be matched to one.
    test::waitFor(h.app->directory().load());
    test::waitFor(home->openContact(vera()));
    const ChatListItemPtr row = home->selectedRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title, QStringLiteral("Вера"));
    TimelineStore *timeline = home->timelineFor(*row);
    ASSERT_NE(timeline, nullptr);
    // Waits for the timeline to leave both Idle and Loading rather than for Ready. A load that
    // ends in another phase then fails at once on the comparison below, with the phase it reached,
    // instead of running out the wait.
    ASSERT_TRUE(runUntil([&] { return timeline->phase() != TimelinePhase::Loading
                                      && timeline->phase() != TimelinePhase::Idle; }));
    EXPECT_EQ(timeline->phase(), TimelinePhase::Ready);
    // The link from the new chat to its colleague may arrive later than the row, so it is waited
    // for before the optional is dereferenced.
    ASSERT_TRUE(runUntil([&] {
        return h.app->directory().colleagueForDirectChat(row->id).has_value();
    }));
    EXPECT_EQ(h.app->directory().colleagueForDirectChat(row->id)->id, QStringLiteral("u3"));
}

// Two ways to fail give two texts: a refused request shows the chat list's own creation error,
// while a contact turned away because another creation is running gets the home's general message.
// In both the contact leaves the opening set and nothing becomes selected.
TEST_F(HomeNavigation, AContactThatCannotBeOpenedShowsWhy)
{
    signInLive();
    makeHome();
    struct Case {
        const char *name;
        bool failRequest;     // the server refuses (else another creation is running)
        bool storeText;       // the toast is the chat list's creation error
    };
    const Case cases[] = {{"refused", true, true}, {"another creation runs", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh overlays for each case, so that the first toast read below belongs to this case
        // and not to the one before.
        overlays = FakeOverlays();
        if (c.failRequest) {
            h.server.failNext(QStringLiteral("/v1/chats/direct"), 500);
            test::waitFor(home->openContact(vera()));
        } else {
            // Boris's creation is kept waiting at the server, so the attempt for Vera meets a
            // running creation. Hers can be awaited to its end while his is still held.
            h.server.hold(QStringLiteral("/v1/chats/direct"));
            WorkspaceUser boris;
            boris.id = QStringLiteral("u2");
            spawn(home->openContact(boris));
            ASSERT_TRUE(h.server.waitForHeld(1, QStringLiteral("/v1/chats/direct")));
            test::waitFor(home->openContact(vera()));
        }
        ASSERT_FALSE(overlays.toasts().isEmpty());
        const auto &toast = overlays.toasts().constFirst();
        EXPECT_EQ(toast.tone, AppToastTone::Failure);
        EXPECT_EQ(toast.message, c.storeText ? chats().createErrorText()
                                             : QStringLiteral("Не удалось открыть чат"));
        // Asks about u3 alone, since in the second case u2 is still being opened at this moment.
        EXPECT_FALSE(home->openingContactIds().contains(QStringLiteral("u3")));
        EXPECT_FALSE(home->selectedChatId());
        // Lets Boris's creation finish before the test ends. The held case is last in the table
        // for that reason: once released, his opening goes on and could select a chat, which the
        // check above would trip over in a following case.
        h.server.release(QStringLiteral("/v1/chats/direct"));
        ASSERT_TRUE(runUntil([&] { return home->openingContactIds().isEmpty(); }));
    }
}

// The three parts run on one home and build on each other: a dropped answer leaves no selection, a
// good one holds the thread and leads back to its group, and a failure must leave that group
// selected.
TEST_F(HomeNavigation, AThreadIsShownUnlessTheWorkspaceChangedOrItFailed)
{
    // The root message is added first because the thread names m-root as the message it hangs on.
    h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Корень"),
                            QStringLiteral("m-root"));
    h.chatsState.addThread(g1(), QStringLiteral("t1"), QStringLiteral("m-root"),
                           QStringLiteral("u2"), QStringLiteral("Обсуждение"));
    signInLive();
    makeSteeredHome();

    // The workspace changes while the thread is fetched: the answer is dropped.
    h.server.hold(QStringLiteral("/v1/chats/t1"));
    // The task is kept, not awaited, so the workspace can change between the request and its
    // answer. It is awaited after the release, which guarantees that the answer has been dealt
    // with before the checks.
    QCoro::Task<> fetching = home->openThread(QStringLiteral("t1"));
    ASSERT_TRUE(h.server.waitForHeld(1, QStringLiteral("/v1/chats/t1")));
    workspace = QStringLiteral("w2");
    h.server.release(QStringLiteral("/v1/chats/t1"));
    test::waitFor(std::move(fetching));
    EXPECT_FALSE(home->selectedChatId());
    // A dropped answer is not an error, so there is no toast either.
    EXPECT_TRUE(overlays.toasts().isEmpty());

    // The same workspace: the thread is held open and shown.
    workspace = QStringLiteral("w1");
    test::waitFor(home->openThread(QStringLiteral("t1")));
    EXPECT_EQ(home->selectedChatId(), QStringLiteral("t1"));
    ASSERT_TRUE(home->heldChat());
    // The workspace is stored with the held thread, which later decides whether its row may still
    // be shown.
    EXPECT_EQ(home->heldChat()->workspaceId, QStringLiteral("w1"));
    ASSERT_TRUE(home->selectedRow());
    EXPECT_EQ(home->selectedRow()->kind, ChatKind::thread);
    // Its parent openers return to the group (at the root message).
    auto toParent = home->parentOpener(*home->selectedRow());
    auto inParent = home->inParentOpener(*home->selectedRow());
    ASSERT_TRUE(toParent);
    ASSERT_TRUE(inParent);
    // Going back through the root message does two things: it selects the group and leaves a
    // request to open m-root in it.
    inParent(QStringLiteral("m-root"));
    EXPECT_EQ(home->selectedChatId(), g1());
    EXPECT_EQ(home->messageToOpen(), QStringLiteral("m-root"));
    // A group has no parent chat, so the opener comes back empty; callers have to test it before
    // calling.
    EXPECT_FALSE(home->parentOpener(row(g1())));

    // A failure of the chats client is a failure toast; the selection stays.
    h.server.failNext(QStringLiteral("/v1/chats/t1"), 500);
    test::waitFor(home->openThread(QStringLiteral("t1")));
    // Exactly one toast also proves that the successful opening and the return to the group added
    // none.
    ASSERT_EQ(overlays.toasts().size(), 1);
    EXPECT_EQ(overlays.toasts().constFirst().message, QStringLiteral("Не удалось открыть ветку"));
    EXPECT_EQ(overlays.toasts().constFirst().tone, AppToastTone::Failure);
    EXPECT_EQ(home->selectedChatId(), g1());
}

// The title is typed with two spaces at both ends and must reach the server without them, along
// with the id of the message it starts from.
TEST_F(HomeNavigation, AThreadIsStartedOnAMessageWithATrimmedTitle)
{
    h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Вопрос"),
                            QStringLiteral("m-q"));
    signInLive();
    makeHome();
    // Only the id and the chat are filled in: the chat id goes into the request's path and the
    // message id into its body as rootMessageId.
    Message message;
    message.id = QStringLiteral("m-q");
    message.chatId = g1();
    test::waitFor(home->startThread(message, QStringLiteral("  Про вопрос  ")));
    const auto posts = h.server.requestsTo(QStringLiteral("/v1/chats/g1/threads"), "POST");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.constFirst().jsonBody().value("title", ""), "Про вопрос");
    EXPECT_EQ(posts.constFirst().jsonBody().value("rootMessageId", ""), "m-q");
    ASSERT_TRUE(home->selectedRow());
    EXPECT_EQ(home->selectedRow()->kind, ChatKind::thread);
    // The new thread is a conversation of its own: its history loads.
    TimelineStore *timeline = home->timelineFor(*home->selectedRow());
    ASSERT_NE(timeline, nullptr);
    ASSERT_TRUE(runUntil([&] { return timeline->phase() != TimelinePhase::Loading
                                      && timeline->phase() != TimelinePhase::Idle; }));
    EXPECT_EQ(timeline->phase(), TimelinePhase::Ready);
}

// A hit whose chat is in the list selects that chat and asks for the message. A hit in an archived
// chat opens a context dialog over the home and leaves the selection alone.
TEST_F(HomeNavigation, ASearchHitOpensItsListedChatOrTheContextDialog)
{
    h.chatsState.addChat(QStringLiteral("a1"), QStringLiteral("group"), QStringLiteral("Архив"),
                         {{h.ann, QStringLiteral("Анна")}})
        .archivedBy.insert(h.ann);
    signInLive();
    makeHome();

    MessageSearchResult listed;
    listed.chatId = g1();
    listed.messageId = QStringLiteral("m1");
    test::waitFor(home->openSearchResult(listed));
    EXPECT_EQ(home->selectedChatId(), g1());
    EXPECT_EQ(home->messageToOpen(), QStringLiteral("m1"));
    EXPECT_TRUE(overlays.modals().isEmpty());
    // The request to open a message stays until it is reported as done; otherwise it would still
    // be pending when the second hit is tried.
    home->messageOpened();
    EXPECT_FALSE(home->messageToOpen());

    MessageSearchResult unlisted;
    unlisted.chatId = QStringLiteral("a1");
    unlisted.messageId = QStringLiteral("m2");
    // Keeps the dialog open until the test answers it. The opening is therefore spawned, since
    // waiting for it here would block before its store could be examined.
    overlays.holdAnswers(true);
    spawn(home->openSearchResult(unlisted));
    ASSERT_EQ(overlays.modals().size(), 1);
    EXPECT_TRUE(overlays.modals().constFirst().source.toString().endsWith(
        QStringLiteral("MessageContextScreen.qml")));
    // A QPointer becomes null when its object is destroyed, so the store can be checked after the
    // dialog closes without touching a dead object.
    QPointer<MessageContextStore> store = home->contextDialogStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->chatId(), QStringLiteral("a1"));
    EXPECT_EQ(store->messageId(), QStringLiteral("m2"));
    EXPECT_FALSE(store->isDisposed());
    overlays.answerModal(std::nullopt);
    drainEventLoop();
    // Either outcome is accepted because deletion may come after disposal; what matters is that
    // the store does not stay active once the dialog has been answered.
    EXPECT_TRUE(store.isNull() || store->isDisposed());
    EXPECT_EQ(home->selectedChatId(), g1()); // the dialog opens no chat
}

// The cases form a sequence on one home: each begins with the pane and selection left by the one
// before, so reordering them changes the expected ids. The g1 selected before the loop is what the
// first case expects to keep.
TEST_F(HomeNavigation, PaneOpenersChangeThePaneAsTheyShould)
{
    signInLive();
    makeHome();
    struct Case {
        const char *name;
        std::function<void(HomeViewModel &, HomeNavigation &)> act;
        HomePane pane;
        RailItem section;
        const char *selected; // "" for none
    };
    // Opening information for g1 or d1 changes the pane while c1 stays selected: the row passed in
    // decides between group and direct information, not the selection. Hiding d1 keeps c1 for the
    // same reason, while hiding c1 itself clears the selection.
    const Case cases[] = {
        {"new chat", [](HomeViewModel &m, HomeNavigation &) { m.newChat(); }, HomePane::newChat,
         RailItem::chats, "g1"},
        {"chat created", [](HomeViewModel &m, HomeNavigation &) { m.chatCreated(c1()); },
         HomePane::conversation, RailItem::chats, "c1"},
        {"group info", [](HomeViewModel &m, HomeNavigation &t) { m.openChatInfo(t.row(g1())); },
         HomePane::groupInfo, RailItem::chats, "c1"},
        {"direct info", [](HomeViewModel &m, HomeNavigation &t) { m.openChatInfo(t.row(d1())); },
         HomePane::directInfo, RailItem::chats, "c1"},
        {"close pane", [](HomeViewModel &m, HomeNavigation &) { m.closePane(); },
         HomePane::conversation, RailItem::chats, "c1"},
        {"archive row", [](HomeViewModel &m, HomeNavigation &) { m.openArchive(); },
         HomePane::archive, RailItem::chats, "c1"},
        {"search this chat", [](HomeViewModel &m, HomeNavigation &) { m.searchThisChat(); },
         HomePane::conversation, RailItem::chats, "c1"},
        {"hidden from info, another chat",
         [](HomeViewModel &m, HomeNavigation &) { m.chatHiddenFromInfo(d1(), false); },
         HomePane::conversation, RailItem::chats, "c1"},
        {"hidden from info, the selected chat",
         [](HomeViewModel &m, HomeNavigation &) { m.chatHiddenFromInfo(c1(), true); },
         HomePane::conversation, RailItem::chats, ""},
        {"chat gone", [](HomeViewModel &m, HomeNavigation &) {
             // The case before leaves nothing selected, so g1 is selected again; the next line
             // dereferences the selected row and needs one.
             m.selectChat(g1());
             m.openChatInfo(*m.selectedRow());
             m.chatGone();
         }, HomePane::conversation, RailItem::chats, ""},
    };
    home->selectChat(g1());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.act(*home, *this);
        EXPECT_EQ(home->pane(), c.pane);
        EXPECT_EQ(home->section(), c.section);
        EXPECT_EQ(home->selectedChatId().value_or(QString()), QString::fromLatin1(c.selected));
    }
    // The archived chat hidden from the information pane refreshed the archive.
    ASSERT_TRUE(home->hasArchive());
    EXPECT_NE(home->archive().phase(), ArchivePhase::idle);
}

// The search request and the message to open are read once by the view. Taking them clears them
// without the changed signal, since a rebuild caused by merely reading them would be wasted.
TEST_F(HomeNavigation, OneTimeRequestsAreTakenWithoutARebuild)
{
    signInLive();
    makeHome();
    // Selecting a chat clears pending requests, so it has to come before the two requests are
    // made.
    home->selectChat(g1());
    home->searchThisChat();
    home->openMessage(g1(), QStringLiteral("m1"));
    EXPECT_TRUE(home->searchInChatRequested());
    EXPECT_EQ(home->messageToOpen(), QStringLiteral("m1"));
    int rebuilds = 0;
    // Connected after the requests, whose own signals would otherwise be counted; the counter then
    // covers just the two calls that take them.
    QObject::connect(home.get(), &HomeViewModel::changed, [&] { ++rebuilds; });
    home->searchRequestTaken();
    home->messageOpened();
    EXPECT_FALSE(home->searchInChatRequested());
    EXPECT_FALSE(home->messageToOpen());
    EXPECT_EQ(rebuilds, 0);
    // A tapped row clears both.
    home->searchThisChat();
    home->selectChat(c1());
    EXPECT_FALSE(home->searchInChatRequested());
}

// The inbox publishes the accepted chat and the home follows it by one of two routes: wait for the
// list to bring it, or look through the archive. Either way the published id is cleared once the
// chat is open.
TEST_F(HomeNavigation, AnInvitedChatOpensOnceListedOrFromTheArchive)
{
    signInLive();
    makeHome();

    // A new member: the chat arrives with the reload after the acceptance.
    h.chatsState.addChat(QStringLiteral("g7"), QStringLiteral("group"), QStringLiteral("Гости"),
                         {{h.ann, QStringLiteral("Анна")}});
    acceptInvite(Json{{"accepted", true}, {"chatId", "g7"}, {"homeWorkspaceId", "w1"}});
    // Selection and clearing are waited for separately because acceptInvite returns after the
    // join, while the home reacts to it in its own time.
    ASSERT_TRUE(runUntil([&] { return home->selectedChatId() == QStringLiteral("g7"); }));
    ASSERT_TRUE(runUntil([&] { return !invites().acceptedChatId(); }));
    EXPECT_FALSE(home->archiveLookupChatId());

    // Already a member of an archived chat: found in the archive once the list is complete.
    h.chatsState.addChat(QStringLiteral("a8"), QStringLiteral("group"), QStringLiteral("Старое"),
                         {{h.ann, QStringLiteral("Анна")}})
        .archivedBy.insert(h.ann);
    acceptInvite(Json{{"accepted", true},
                      {"chatId", "a8"},
                      {"homeWorkspaceId", "w1"},
                      {"alreadyMember", true}});
    ASSERT_TRUE(runUntil([&] { return home->selectedChatId() == QStringLiteral("a8"); }));
    // An archived chat is not in the normal list, so opening it means holding its row, as with one
    // opened from the archive pane.
    EXPECT_EQ(home->heldChat()->chatId, QStringLiteral("a8"));
    ASSERT_TRUE(home->selectedRow());
    ASSERT_TRUE(runUntil([&] { return !invites().acceptedChatId(); }));
}

// The lookup reads the archive page by page up to a limit. When that is reached it gives up,
// clears the published chat and leaves the selection as it was.
TEST_F(HomeNavigation, AnInvitedChatMissingFromTheArchiveIsGivenUpAfterTenPages)
{
    // Eleven full pages, one more than the ten the lookup may read, so that it ends at its limit
    // and not because the archive ran out. The padded ids, x000, x001 and on, keep them distinct
    // and in numeric order as text.
    for (int i = 0; i < 11 * ChatListStore::kPageLimit; ++i)
        h.chatsState.addChat(QStringLiteral("x%1").arg(i, 3, 10, QLatin1Char('0')),
                             QStringLiteral("group"), QStringLiteral("Старая %1").arg(i),
                             {{h.ann, QStringLiteral("Анна")}})
            .archivedBy.insert(h.ann);
    signInLive();
    makeHome();
    home->selectChat(g1());
    // The difference is measured from here so that archive reads made earlier are not counted.
    const int before = archivedListReads();
    acceptInvite(Json{{"accepted", true},
                      {"chatId", "gone"},
                      {"homeWorkspaceId", "w1"},
                      {"alreadyMember", true}});
    ASSERT_TRUE(runUntil([&] { return !invites().acceptedChatId(); }));
    EXPECT_EQ(archivedListReads() - before, HomeViewModel::kArchiveLookupPages);
    EXPECT_EQ(home->selectedChatId(), g1());
    EXPECT_FALSE(home->archiveLookupChatId()); // cleared with the published chat
}

// The inbox keeps a link until the home opens its chat or the link's lifetime passes. The home
// checks it when it is tapped and again when the chat list changes.
TEST_F(HomeNavigation, APushLinkOpensItsChatOnceTheListHoldsIt)
{
    signInLive();
    FakePushMessages messages;
    PlatformAppBadge badge([](int) -> QCoro::Task<> { co_return; });
    // The inbox is built on messages and badge, so they are declared first and, as locals,
    // destroyed after it. The badge callback finishes at once because this test has no use for the
    // number.
    PushInbox inbox(messages, badge, h.clock);
    test::waitFor(inbox.start());
    HomeServices s = services();
    s.pushInbox = &inbox;
    makeHome(std::move(s));
    // Delivers a tap and then drains the event loop, so the home has reacted by the time the
    // checks run. The link keeps a missing message id as nullopt; only the notification itself
    // falls back to m0.
    const auto tap = [&](const QString &chatId, std::optional<QString> messageId,
                         std::optional<QString> workspaceId) {
        PushNotification notification;
        notification.chatId = chatId;
        notification.messageId = messageId.value_or(QStringLiteral("m0"));
        notification.link = PushDeepLink{chatId, messageId, workspaceId};
        messages.tap(notification);
        drainEventLoop();
    };

    // A listed chat, at a message: opened at once, the link handled.
    pages.popToFirst();
    // The count already includes the call just made, so the later comparison needs a further close
    // caused by the link.
    const int closedBefore = pages.popToFirstCount();
    tap(c1(), QStringLiteral("m9"), QStringLiteral("w1"));
    EXPECT_EQ(home->selectedChatId(), c1());
    EXPECT_EQ(home->messageToOpen(), QStringLiteral("m9"));
    EXPECT_GT(pages.popToFirstCount(), closedBefore);
    EXPECT_FALSE(inbox.link());

    // A chat the list does not hold yet: opened by the change that brings it.
    h.chatsState.addChat(QStringLiteral("g8"), QStringLiteral("group"), QStringLiteral("Новая"),
                         {{h.ann, QStringLiteral("Анна")}});
    tap(QStringLiteral("g8"), std::nullopt, std::nullopt);
    // The server knows g8 but the home's list does not yet, so the selection stays and the link is
    // kept for the next change.
    EXPECT_EQ(home->selectedChatId(), c1());
    ASSERT_TRUE(inbox.link());
    upsertLive(QStringLiteral("g8"));
    drainEventLoop();
    EXPECT_EQ(home->selectedChatId(), QStringLiteral("g8"));
    EXPECT_FALSE(inbox.link());

    // A chat the list never receives: nothing opens and the link expires.
    tap(QStringLiteral("never"), std::nullopt, std::nullopt);
    // The fake clock jumps by the full lifetime, so expiry is reached without waiting, and the
    // limit itself already counts as expired.
    h.clock.advance(PushInbox::kLinkLifetime);
    EXPECT_FALSE(inbox.link());
    EXPECT_EQ(home->selectedChatId(), QStringLiteral("g8"));

    // The home goes: the inbox's changes reach it no more.
    home.reset();
    tap(c1(), std::nullopt, std::nullopt);
    // c1 is in the list and was opened at once earlier in this test, so a link still present here
    // shows that no home took it.
    EXPECT_TRUE(inbox.link());
    inbox.dispose();
}

} // namespace
} // namespace quillora::test
