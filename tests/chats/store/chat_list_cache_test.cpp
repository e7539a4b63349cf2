// The store over a real chat-list cache in a temporary SQLite file: hydration, write-through,
// spent-draft marks, the page overlay and the reconcile.

#include "cache/cache_test_support.h"
#include "chat_list_fixture.h"
#include "features/cache/data/chat_list_cache.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Each test gets its own SQLite database in a temporary folder with one registered account, and a
// cache bound to that account. The store from the base fixture knows nothing of the cache until a
// test calls useCache, so a test decides whether rows are seeded, loaded or attached first, and
// most cases here depend on that order.
class ChatListCaching : public ChatListFixture {
protected:
    void SetUp() override
    {
        ChatListFixture::SetUp();
        database = test::waitFor(CacheDatabase::open(folder.locator(), rt.clock));
        ASSERT_TRUE(database);
        test::waitFor(database->registerAccount(QStringLiteral("w1"), QStringLiteral("u1")));
        cache = std::make_shared<ChatListCache>(database->database(), QStringLiteral("w1:u1"));
    }
    void TearDown() override
    {
        // The base fixture is torn down while the database is still open; closing comes last.
        ChatListFixture::TearDown();
        // A failed ASSERT in SetUp leaves the pointer null, and TearDown still runs then.
        if (database)
            test::waitFor(database->close());
    }

    // Writes straight to the cache, past the store, as if an earlier run had left the rows there.
    // The default cursor and sequence are the values the first hydration test expects to find in
    // the store.
    void seed(QList<ChatListItem> rows, std::optional<QString> cursor = QStringLiteral("c-a"),
              std::optional<qint64> sequence = 11)
    {
        test::waitFor(cache->writeSnapshot(std::move(rows), cursor, sequence, rt.clock.now()));
    }
    std::optional<CachedChatList> cached()
    {
        // Lets the store's queued work run first; otherwise the read could return the list from
        // before the change under test.
        settle();
        return test::waitFor(cache->read());
    }
    QStringList cachedIds()
    {
        // A missing snapshot and a snapshot with no rows both come out as an empty list here. Use
        // cached() where the difference matters.
        QStringList list;
        if (const auto read = cached()) {
            for (const ChatListItem &row : read->items)
                list << row.id;
        }
        return list;
    }
    static std::vector<ChatListItem> many(int from, int to)
    {
        std::vector<ChatListItem> rows;
        // Ids are padded to two digits and the order value falls as the id grows: c01 gets 99 and
        // c40 gets 60. Since higher values sort first, the list order is also the id order.
        for (int i = from; i <= to; ++i)
            rows.push_back(chat(QStringLiteral("c%1").arg(i, 2, 10, QChar(u'0')), 100 - i));
        return rows;
    }
    static QList<ChatListItem> asList(std::vector<ChatListItem> rows)
    {
        return QList<ChatListItem>(rows.begin(), rows.end());
    }

    CacheFolder folder;
    std::shared_ptr<CacheDatabase> database;
    std::shared_ptr<ChatListCache> cache;
};

TEST_F(ChatListCaching, HydrationFillsAnEmptyListWithoutChangingThePhase)
{
    seed({chat("c1", 1), chat("c2", 2)});
    store->useCache(cache);
    test::waitFor(store->hydrate());
    EXPECT_EQ(ids(), (QStringList{"c2", "c1"}));
    EXPECT_EQ(store->phase(), ChatListPhase::idle);
    // The cached cursor "c-a" is the account's sync position, not a place in the paged list, so it
    // must not make the store believe that another page is waiting.
    EXPECT_FALSE(store->hasMore());
    EXPECT_EQ(baseline(), 11);
    EXPECT_EQ(ChatListStoreProbe::accountCursor(*store), QStringLiteral("c-a"));
    EXPECT_EQ(notifications, 1);
}

TEST_F(ChatListCaching, HydrationAfterTheFirstPageChangesNothing)
{
    seed({chat("c1", 1), chat("c2", 2)});
    store->useCache(cache);
    // The list is already filled when hydration runs, so the cached c1 and c2 must neither replace
    // c3 nor join it.
    goLive({chat("c3", 3)});
    test::waitFor(store->hydrate());
    EXPECT_EQ(ids(), QStringList{"c3"});
}

TEST_F(ChatListCaching, ASpentDraftStaysSpentAcrossARestart)
{
    // Builds a row with a draft at the given revision and, optionally, a mark for the last spent
    // one. A draft is hidden when the mark has reached its revision (4 and 4) and kept when it is
    // newer (5 against 4) or when there is no mark.
    const auto drafted = [](const QString &id, qint64 revision, std::optional<qint64> spent) {
        Json extra = Json{{"draftRevision", revision},
                          {"draft", Json{{"revision", revision}, {"text", "черновик"}}}};
        if (spent)
            extra["draftSpentRevision"] = *spent;
        return chat(id, 1, extra);
    };
    seed({drafted("spent", 4, 4), drafted("newer", 5, 4), drafted("plain", 2, std::nullopt)});
    store->useCache(cache);
    test::waitFor(store->hydrate());
    EXPECT_FALSE(store->byId("spent")->draft);
    EXPECT_TRUE(store->byId("newer")->draft);
    EXPECT_TRUE(store->byId("plain")->draft);

    // Spending a draft now marks the row written for it.
    api.onClearDraft.succeed(chat("plain", 1, Json{{"draftRevision", 2}}));
    test::waitFor(store->clearDraft("plain"));
    const auto read = cached();
    ASSERT_TRUE(read);
    for (const ChatListItem &row : read->items) {
        if (row.id == QStringLiteral("plain")) {
            EXPECT_EQ(row.json["draftSpentRevision"], 2);
            EXPECT_FALSE(row.draft);
        }
    }
}

TEST_F(ChatListCaching, ChangesAreWrittenThrough)
{
    store->useCache(cache);
    loadWith(listPage({chat("c1", 1), chat("c2", 2)}, std::nullopt, QStringLiteral("a0"), 3),
             syncPage({}, QStringLiteral("a1")));
    EXPECT_EQ(cachedIds(), (QStringList{"c2", "c1"}));
    // The sync page moves the cursor on from the list page's "a0", while the sequence stays at the
    // list page's 3 because no change came with the sync.
    EXPECT_EQ(cached()->cursor, QStringLiteral("a1"));
    EXPECT_EQ(cached()->sequence, 3);

    api.onAccessTo.answerAlways([] { return ChatAccess::present; });
    deliver(upserted(4, chatJson("c3", 3)));
    deliver(removed(5, "c1"));
    EXPECT_EQ(cachedIds(), (QStringList{"c3", "c2"}));
    EXPECT_EQ(cached()->sequence, 5);

    // Held rows, read positions and a created chat are not written.
    store->holdOpen(chat("h1"));
    store->applyReadState(ReadState{"c2", 30, 0, 0});
    api.onCreateDirect.succeed(chat("d1", 9));
    test::waitFor(store->createDirect("u2"));
    const auto read = cached();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->items.size(), 2);
    // Index 1 is c2, which sorts after c3; the read state applied above must not have reached its
    // cached row.
    EXPECT_EQ(read->items.at(1).lastReadSequence, std::nullopt);
}

TEST_F(ChatListCaching, AListWriteQueuedBeforeClearDoesNotWipeTheCache)
{
    seed({chat("c1", 1), chat("c2", 2)});
    goLive({chat("c9", 9)}); // no cache yet: nothing written
    store->useCache(cache);  // queues a write of the whole list...
    store->clear();          // ...which must not run for the cleared list
    // The seeded rows are still there, so neither the list with c9 nor the emptied list was
    // written over them.
    EXPECT_EQ(cachedIds(), (QStringList{"c2", "c1"}));
}

TEST_F(ChatListCaching, AttachingTheSameCacheAgainWritesNothing)
{
    goLive({chat("c1", 1)});
    store->useCache(cache);
    EXPECT_EQ(cachedIds(), QStringList{"c1"});
    // Empties the cache without the store taking part. If attaching the same cache again queued a
    // whole write, c1 would reappear.
    test::waitFor(cache->forget());
    store->useCache(cache);
    EXPECT_EQ(cachedIds(), QStringList{});
}

TEST_F(ChatListCaching, ALiveChangeWinsOverTheOlderRowOfAPageOnItsWay)
{
    loadWith(listPage({chat("c1", 1)}, QStringLiteral("p2")));
    store->useCache(cache); // after the load: no reconcile runs here
    Completer<ChatListPage> page = api.onList.hold();
    Pending<> more(store->loadMore());
    // Brings loadMore as far as its held request, so that the two live changes below arrive while
    // the page is on its way.
    settle();
    deliver(upserted(1, chatJson("c2", 20, Json{{"title", "живое"}})));
    api.onAccessTo.answerAlways([] { return ChatAccess::present; });
    deliver(removed(2, "c3"));
    // The page still carries the old c2 and the removed c3; only c4 is news. The live c2 keeps its
    // order value 20 and so stays ahead of c4, where the page's value of 2 would put it behind.
    page.complete(listPage({chat("c2", 2, Json{{"title", "со страницы"}}), chat("c3", 3),
                            chat("c4", 4)}));
    ASSERT_TRUE(more.waitDone());
    EXPECT_EQ(store->byId("c2")->title, QStringLiteral("живое"));
    EXPECT_FALSE(store->contains("c3"));
    EXPECT_EQ(cachedIds(), (QStringList{"c2", "c4", "c1"}));
}

// A cached list of 40 chats; one of the later ones was deleted while the application was closed.
TEST_F(ChatListCaching, TheReconcileDropsWhatTheServerNoLongerLists)
{
    seed(asList(many(1, 40)));
    store->useCache(cache);
    test::waitFor(store->hydrate());
    ASSERT_EQ(ids().size(), 40);

    std::vector<ChatListItem> rest = many(31, 40);
    // The rows start at c31, so offset 4 is c35.
    rest.erase(rest.begin() + 4); // c35 is gone
    api.onList.succeed(listPage(many(1, 30), QStringLiteral("p2")));
    Completer<ChatListPage> second = api.onList.hold();
    api.onSync.succeed(syncPage());
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    Pending<> load(store->load());
    ASSERT_TRUE(runUntil([&] { return api.log.count("list") == 2; }));
    // The first page covers c01 to c30 only, so the absence of c35 from it proves nothing. A row
    // may be dropped only once the walk has reached the end of the list.
    EXPECT_TRUE(store->contains("c35")) << "stays after the first page";
    EXPECT_EQ(cachedIds().size(), 40);

    // No next cursor means the walk is complete, and 40 cached rows less c35 leave 39.
    second.complete(listPage(rest, std::nullopt));
    ASSERT_TRUE(load.waitDone());
    EXPECT_FALSE(store->contains("c35"));
    EXPECT_EQ(ids().size(), 39);
    EXPECT_EQ(cachedIds().size(), 39);
    EXPECT_FALSE(cachedIds().contains("c35"));
    EXPECT_EQ(api.log.argsOf("list").at(1)["cursor"], "p2");
    EXPECT_TRUE(announced.isEmpty()) << "removed silently";
}

TEST_F(ChatListCaching, AReconcileThatMeetsARepeatedCursorDeletesNothing)
{
    // The cursors the walk's pages name after the first page's "p2".
    const QList<QStringList> walks = {
        {QStringLiteral("p2")},                     // the same position at once
        {QStringLiteral("p3"), QStringLiteral("p2")}, // back to an earlier one
    };
    store->useCache(cache);
    api.onSync.answerAlways([] { return syncPage(); });
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    for (const QStringList &walk : walks) {
        SCOPED_TRACE(walk.join(u' ').toStdString());
        // Hydration fills only an empty list, so the rows of the previous round have to go before
        // the cache is seeded again.
        store->clear();
        seed(asList(many(1, 40)));
        test::waitFor(store->hydrate());
        api.log.clear();
        api.onList.succeed(listPage(many(1, 30), QStringLiteral("p2")));
        // Each further page lists c31 to c33, so c34 to c40 are never seen. They must survive,
        // because a walk that runs in a circle has not shown the whole list.
        for (const QString &next : walk)
            api.onList.succeed(listPage(many(31, 33), next));
        test::waitFor(store->load());
        // One request for the first page and one for each page of the walk: two in the first
        // round, three in the second. The repeated "p2" must not be requested again.
        EXPECT_EQ(api.log.count("list"), 1 + walk.size());
        EXPECT_EQ(ids().size(), 40);
        EXPECT_EQ(cachedIds().size(), 40);
    }
}

TEST_F(ChatListCaching, AChatRemovedWhileTheReconcilePageIsOnItsWayDoesNotComeBack)
{
    seed(asList(many(1, 40)));
    store->useCache(cache);
    test::waitFor(store->hydrate());
    // The page stands at sequence 11, so the changes 12 and 13 delivered below are newer than it.
    api.onList.succeed(listPage(many(1, 30), QStringLiteral("p2"), QStringLiteral("a0"), 11));
    Completer<ChatListPage> second = api.onList.hold();
    api.onSync.succeed(syncPage());
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    api.onAccessTo.answerAlways([] { return ChatAccess::present; });
    Pending<> load(store->load());
    ASSERT_TRUE(runUntil([&] { return api.log.count("list") == 2; }));
    deliver(removed(12, "c36"));
    deliver(upserted(13, chatJson("c39", 99, Json{{"title", "свежее"}})));
    // This page was held while both changes arrived, and still lists c36 and the older c39. The
    // removal and the new title must win in the store and in the cache alike.
    second.complete(listPage(many(31, 40), std::nullopt));
    ASSERT_TRUE(load.waitDone());
    EXPECT_FALSE(store->contains("c36"));
    EXPECT_FALSE(cachedIds().contains("c36"));
    EXPECT_EQ(store->byId("c39")->title, QStringLiteral("свежее"));
    const std::optional<CachedChatList> list = cached();
    ASSERT_TRUE(list);
    for (const ChatListItem &row : list->items) {
        if (row.id == QStringLiteral("c39"))
            EXPECT_EQ(row.title, QStringLiteral("свежее"));
    }
}

TEST_F(ChatListCaching, AResetForgetsTheCachedListBeforeLoadingAnew)
{
    seed({chat("c1", 1), chat("c2", 2)});
    store->useCache(cache);
    test::waitFor(store->hydrate());
    ChatSyncPage reset;
    reset.resetRequired = true;
    // The replies are used in order: c1 for the load that the reset overtakes, c3 for the load
    // that starts anew, and an empty last page that ends the walk from "p2".
    api.onList.succeed(listPage({chat("c1", 1)}, QStringLiteral("p2")))
        .succeed(listPage({chat("c3", 3)}, QStringLiteral("p2")))
        .succeed(listPage({}, std::nullopt));
    api.onSync.succeed(reset).succeed(syncPage());
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    test::waitFor(store->load());
    // Neither the seeded c2 nor the c1 of the first load may remain; the cache holds only what was
    // loaded after the reset.
    EXPECT_EQ(cachedIds(), QStringList{"c3"});
}

} // namespace
