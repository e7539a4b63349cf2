// The home's shell over the real root: the section switch of the rail and the bottom bar, the
// compact page transitions, the layout the offered width gets, the combined search of the chats
// section and what the chat list pane is given in each section.

#include "home_fixture.h"

#include "features/gazebos/data/gazebo_store.h"
#include "features/messages/data/message_search_store.h"
#include "features/messages/data/timeline_store.h"

namespace quillora::test {
namespace {

struct HomeShell : HomeFixture {
    void makeMember()
    {
        for (FakeMembership &membership : h.authState.memberships) {
            if (membership.userId == h.ann && membership.workspaceId == QStringLiteral("w1"))
                membership.role = QStringLiteral("member");
        }
    }
    int gazeboLoads() { return h.server.requestCount(QStringLiteral("/v1/gazebos"), "GET"); }
    int prewarms() { return h.server.requestCount(QStringLiteral("/live"), "GET"); }
    // Chat-list pages read past the first.
    int laterChatPages()
    {
        int count = 0;
        for (const FakeRequest &request : h.server.requestsTo(QStringLiteral("/v1/chats"), "GET"))
            count += request.queryValue(QStringLiteral("cursor")).has_value();
        return count;
    }
    // Enough groups of Ann's for a second page of the chat list.
    void addManyGroups()
    {
        for (int i = 0; i < 35; ++i) {
            const QString id = QStringLiteral("x%1").arg(i);
            h.chatsState.addChat(id, QStringLiteral("group"), QStringLiteral("Группа %1").arg(i),
                                 {{h.ann, QStringLiteral("Анна")}});
        }
    }
};

TEST_F(HomeShell, SectionsSwitchAndBotsAreOnlyForAdministrators)
{
    signInLive();
    HomeViewModel &home = makeHome();
    ASSERT_TRUE(home.isAdministrator());

    home.selectChat(g1());
    home.openChatInfo(row(g1()));
    ASSERT_EQ(home.pane(), HomePane::groupInfo);
    // Other sections keep the pane and the chat.
    home.selectSection(RailItem::threads);
    EXPECT_EQ(home.section(), RailItem::threads);
    EXPECT_EQ(home.pane(), HomePane::groupInfo);
    EXPECT_EQ(home.selectedChatId(), g1());

    // Bots: the pane, no chat, no contact being opened.
    home.selectSection(RailItem::bots);
    EXPECT_EQ(home.section(), RailItem::bots);
    EXPECT_EQ(home.pane(), HomePane::bots);
    EXPECT_EQ(home.selectedChatId(), std::nullopt);
    EXPECT_EQ(home.widePane(), WidePane::bots);
    // Leaving bots turns its pane back into the conversation.
    home.selectSection(QStringLiteral("settings"));
    EXPECT_EQ(home.section(), RailItem::settings);
    EXPECT_EQ(home.pane(), HomePane::conversation);
    // An unknown name changes nothing.
    home.selectSection(QStringLiteral("nowhere"));
    EXPECT_EQ(home.section(), RailItem::settings);
}

TEST_F(HomeShell, AMemberCannotSelectBots)
{
    makeMember();
    signInLive();
    HomeViewModel &home = makeHome();
    EXPECT_FALSE(home.isAdministrator());
    home.selectChat(g1());
    int changes = 0;
    QObject::connect(&home, &HomeViewModel::changed, [&] { ++changes; });

    home.selectSection(RailItem::bots);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(home.section(), RailItem::chats);
    EXPECT_EQ(home.pane(), HomePane::conversation);
    EXPECT_EQ(home.selectedChatId(), g1());
}

TEST_F(HomeShell, TheCallsSectionPrewarmsAndLoadsTheGazebosUnlessLoaded)
{
    signInLive();
    GazeboStore &gazebos = h.app->gazebos();
    ASSERT_TRUE(runUntil([&] { return gazebos.isLoaded(); }));
    // Forgotten (as after leaving a workspace): the calls section loads it again, once.
    gazebos.clear();
    ASSERT_FALSE(gazebos.isLoaded() || gazebos.isLoading());
    HomeViewModel &home = makeHome();
    home.selectChat(g1());
    const int loadsBefore = gazeboLoads();
    const int prewarmsBefore = prewarms();

    home.selectSection(RailItem::calls);
    ASSERT_TRUE(runUntil(
        [&] { return gazebos.isLoaded() && prewarms() == prewarmsBefore + 1; }));
    EXPECT_EQ(gazeboLoads(), loadsBefore + 1);
    // The chat stays open behind the calls section; chats shows it again.
    EXPECT_EQ(home.pane(), HomePane::conversation);
    home.selectSection(RailItem::chats);
    EXPECT_EQ(home.selectedChatId(), g1());
    EXPECT_EQ(home.widePane(), WidePane::conversation);

    // Loaded: no further load.
    home.selectSection(RailItem::calls);
    drainEventLoop();
    EXPECT_EQ(gazeboLoads(), loadsBefore + 1);
}

TEST_F(HomeShell, CompactPagesFollowTheirTransitions)
{
    signInLive();
    HomeViewModel &home = makeHome();
    home.setWindowWidth(480);
    ASSERT_TRUE(home.compact());
    EXPECT_FALSE(home.pageOpen());
    EXPECT_TRUE(home.bottomBarShown());
    EXPECT_EQ(home.compactPageKey(), QStringLiteral("compact-root"));

    // list → a chat: its conversation page, without the bottom bar.
    home.selectChat(g1());
    EXPECT_TRUE(home.pageOpen());
    EXPECT_TRUE(home.conversationPage());
    EXPECT_FALSE(home.bottomBarShown());
    EXPECT_EQ(home.compactPageKey(), QStringLiteral("compact-g1"));
    EXPECT_EQ(home.compactBody(), CompactBody::conversation);

    // conversation → information page over it, the conversation beneath.
    home.openChatInfo(row(g1()));
    EXPECT_EQ(home.compactBody(), CompactBody::groupInfo);
    EXPECT_EQ(home.compactBackground(), CompactBackground::conversation);
    EXPECT_FALSE(home.conversationPage());

    // information page → back: the conversation page. No page is attached to slide here, so
    // the page closes at once.
    EXPECT_TRUE(home.systemBack());
    EXPECT_EQ(home.pane(), HomePane::conversation);
    EXPECT_EQ(home.selectedChatId(), g1());

    // conversation page → back: the list.
    home.animateCompactBack();
    EXPECT_EQ(home.selectedChatId(), std::nullopt);
    EXPECT_FALSE(home.pageOpen());
    EXPECT_FALSE(home.systemBack());

    // new chat and archive pages → back: the list.
    for (auto open : {&HomeViewModel::newChat, &HomeViewModel::openArchive}) {
        (home.*open)();
        EXPECT_TRUE(home.pageOpen());
        home.closeCompactPage();
        EXPECT_FALSE(home.pageOpen());
        EXPECT_EQ(home.pane(), HomePane::conversation);
    }

    // new-chat page → a chat is created: its conversation page.
    home.newChat();
    home.chatCreated(c1());
    EXPECT_TRUE(home.conversationPage());
    EXPECT_EQ(home.selectedChatId(), c1());
}

TEST_F(HomeShell, TheWidthDecidesTheLayoutAndTheSidebarWidthIsRemembered)
{
    signInLive();
    HomeViewModel &home = makeHome();
    home.setWindowWidth(800);
    EXPECT_FALSE(home.compact());
    EXPECT_DOUBLE_EQ(home.sidebarMaximumWidth(), 422);
    EXPECT_DOUBLE_EQ(home.shownSidebarWidth(), 320);
    home.setSidebarWidth(400);
    home.selectChat(g1());
    EXPECT_FALSE(home.pageOpen());

    // Narrowed: the selected chat is an open page; the width stays in memory.
    home.setWindowWidth(500);
    EXPECT_TRUE(home.compact());
    EXPECT_TRUE(home.conversationPage());
    home.setWindowWidth(600);
    EXPECT_DOUBLE_EQ(home.shownSidebarWidth(), 222);
    home.setWindowWidth(1200);
    EXPECT_DOUBLE_EQ(home.shownSidebarWidth(), 400);
    EXPECT_DOUBLE_EQ(home.sidebarWidth(), 400);
}

TEST_F(HomeShell, TheRailCountsComeFromTheChatList)
{
    signInLive();
    HomeViewModel &home = makeHome();
    Json row = h.chatsState.rowJson(*h.chatsState.chat(g1()), h.ann);
    row["unreadCount"] = 120;
    row["mentionCount"] = 1;
    broadcast(QStringLiteral("chat.list_item.upserted"), Json{{"item", row}});
    ASSERT_TRUE(runUntil([&] { return chats().totalUnread() == 120; }));
    EXPECT_EQ(home.chatsUnread(), 120);
    EXPECT_EQ(home.chatsMentions(), 1);
    EXPECT_EQ(railBadgeFor(RailItem::chats, home.railCounters()), (RailBadge{120, true}));
}

TEST_F(HomeShell, TheCombinedSearchLoadsTheRemainingChatPagesForTheLatestNonBlankEdit)
{
    addManyGroups();
    signInLive();
    ASSERT_TRUE(chats().hasMore());
    HomeViewModel &home = makeHome();

    // Spaces only: the directory and the message search get it, no page is loaded.
    home.setCombinedQuery(QStringLiteral("   "));
    drainEventLoop();
    EXPECT_EQ(h.app->directory().query(), QString());
    EXPECT_EQ(laterChatPages(), 0);

    // Two edits in one turn: only the newer one loads.
    home.setCombinedQuery(QStringLiteral("Гр"));
    home.setCombinedQuery(QStringLiteral("Гру"));
    EXPECT_EQ(h.app->directory().query(), QStringLiteral("Гру"));
    ASSERT_TRUE(runUntil([&] { return !chats().hasMore(); }));
    drainEventLoop();
    EXPECT_EQ(laterChatPages(), 1);
    EXPECT_TRUE(chats().contains(QStringLiteral("x34")) || chats().contains(QStringLiteral("x0")));

    // Everything loaded: a further edit asks for nothing more.
    home.setCombinedQuery(QStringLiteral("Групп"));
    drainEventLoop();
    EXPECT_EQ(laterChatPages(), 1);
}

TEST_F(HomeShell, TheChatListPaneIsGivenItsSection)
{
    signInLive();
    ASSERT_TRUE(runUntil([&] { return h.app->directory().phase() == UserDirectoryPhase::ready; }));
    HomeViewModel &home = makeHome();
    drainEventLoop();

    const ChatListPaneInputs chatsPane =
        home.chatListPaneInputs(RailItem::chats, g1(), 320.0);
    EXPECT_EQ(chatsPane.title, QStringLiteral("Чаты"));
    EXPECT_TRUE(bool(chatsPane.newChat));
    EXPECT_EQ(chatsPane.emptyText, std::nullopt);
    EXPECT_EQ(chatsPane.hint, std::nullopt);
    EXPECT_EQ(chatsPane.chats.size(), chats().items().size());
    EXPECT_EQ(chatsPane.selectedChatId, g1());
    EXPECT_EQ(chatsPane.width, 320.0);
    EXPECT_EQ(chatsPane.key, std::nullopt);
    EXPECT_EQ(chatsPane.ownUserId, h.ann);
    for (const auto &action : {chatsPane.pin, chatsPane.archive, chatsPane.leave, chatsPane.remove})
        EXPECT_TRUE(bool(action));
    EXPECT_TRUE(bool(chatsPane.mute));
    EXPECT_TRUE(bool(chatsPane.openChat) && bool(chatsPane.openContact)
                && bool(chatsPane.openArchive) && bool(chatsPane.messageDropped)
                && bool(chatsPane.loadMoreChats) && bool(chatsPane.retrySearch));
    EXPECT_FALSE(bool(chatsPane.setThreadsByGroup));
    // Vera has no direct chat; Boris's chat d1 has no last message yet, so he is listed too.
    QStringList contactIds;
    for (const WorkspaceUser &user : chatsPane.contacts)
        contactIds << user.id;
    EXPECT_TRUE(contactIds.contains(QStringLiteral("u3"))) << contactIds.join(u',').toStdString();
    EXPECT_FALSE(contactIds.contains(h.ann));
    EXPECT_EQ(chatsPane.resultChatTitle(g1()), QStringLiteral("Команда"));
    EXPECT_EQ(chatsPane.resultChatTitle(QStringLiteral("elsewhere")), QStringLiteral("Чат"));
    EXPECT_EQ(chatsPane.userName(QStringLiteral("u2")), QStringLiteral("Борис"));
    EXPECT_EQ(chatsPane.archivedLabel, std::nullopt);
    // Opening a row selects the chat.
    chatsPane.openChat(c1());
    EXPECT_EQ(home.selectedChatId(), c1());
    // Typing runs the combined search.
    chatsPane.searchTyped(QStringLiteral("Вера"));
    EXPECT_EQ(h.app->directory().query(), QStringLiteral("Вера"));

    home.setThreadsQuery(QStringLiteral("план"));
    const ChatListPaneInputs threadsPane =
        home.chatListPaneInputs(RailItem::threads, std::nullopt, std::nullopt);
    EXPECT_EQ(threadsPane.title, QStringLiteral("Ветки"));
    EXPECT_FALSE(bool(threadsPane.newChat));
    EXPECT_EQ(threadsPane.emptyText, QStringLiteral("Веток пока нет"));
    EXPECT_EQ(threadsPane.hint,
              QStringLiteral("Наведите на сообщение в группе и нажмите значок ветки."));
    EXPECT_TRUE(threadsPane.chats.isEmpty());
    EXPECT_TRUE(threadsPane.contacts.empty());
    EXPECT_TRUE(threadsPane.colleagues.isEmpty());
    EXPECT_TRUE(threadsPane.openingContactIds.isEmpty());
    EXPECT_EQ(threadsPane.query, QStringLiteral("план"));
    EXPECT_EQ(threadsPane.key, QStringLiteral("threads-section"));
    EXPECT_EQ(threadsPane.width, std::nullopt);
    EXPECT_EQ(threadsPane.ownUserId, std::nullopt);
    for (const auto &action : {threadsPane.pin, threadsPane.archive, threadsPane.leave,
                               threadsPane.remove})
        EXPECT_FALSE(bool(action));
    EXPECT_FALSE(bool(threadsPane.mute));
    EXPECT_FALSE(bool(threadsPane.openChat) || bool(threadsPane.openContact)
                 || bool(threadsPane.openArchive) || bool(threadsPane.messageDropped)
                 || bool(threadsPane.loadMoreChats) || bool(threadsPane.outgoingStatus)
                 || bool(threadsPane.retryContacts) || bool(threadsPane.openResult));
    EXPECT_FALSE(threadsPane.chatsLoading || threadsPane.moreChats || threadsPane.moreContacts
                 || threadsPane.searchingMessages || threadsPane.moreResults);
    EXPECT_TRUE(bool(threadsPane.openThread) && bool(threadsPane.setThreadsByGroup));
    threadsPane.searchTyped(QStringLiteral("релиз"));
    EXPECT_EQ(home.threadsQuery(), QStringLiteral("релиз"));
    threadsPane.setThreadsByGroup(true);
    EXPECT_TRUE(home.threadsByGroup());
}

} // namespace
} // namespace quillora::test
