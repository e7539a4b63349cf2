/*
 * Exercises the stored chat list of an account: pages, full snapshots, incremental changes,
 * pruning, forgetting and reading ahead. Each test writes through ChatListCache and checks the
 * outcome through read() or by direct SQL on the shared database. Two accounts are registered in
 * the same file, so tests can show that a write for one leaves the other alone. Registration has
 * to come before any write, because writes for an unknown account are dropped.
 */
#include "cache_test_support.h"
#include "features/cache/data/chat_list_cache.h"
#include "features/cache/data/timeline_cache.h"

using namespace quillora;
using namespace std::chrono_literals;

namespace {

// The extra member lets the page test compare whole JSON objects and notice if unmodelled data
// were lost. With default arguments all chats share one activity time, so a test that depends on
// the order by activity must pass its own.
ChatListItem chat(const std::string &id, bool pinned = false, const char *activity = "2026-01-01T00:00:00Z")
{
    return ChatListItem::fromJson(Json{{"id", id},
                                       {"type", "group"},
                                       {"title", "Chat " + id},
                                       {"pinned", pinned},
                                       {"lastActivityAt", activity},
                                       {"unknownMember", {{"kept", true}}}});
}

QStringList ids(const QList<ChatListItem> &items)
{
    QStringList result;
    for (const auto &item : items)
        result << item.id;
    return result;
}

class ChatListCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache = test::waitFor(CacheDatabase::open(folder.locator(), clock));
        ASSERT_TRUE(cache);
        // The account key joins the two parts with a colon, so this account is "w1:u1"; the
        // handles below must use the same spelling.
        test::waitFor(cache->registerAccount("w1", "u1"));
        test::waitFor(cache->registerAccount("w1", "u2"));
        list = std::make_unique<ChatListCache>(cache->database(), "w1:u1");
        other = std::make_unique<ChatListCache>(cache->database(), "w1:u2");
    }
    void TearDown() override { test::waitFor(cache->close()); }

    // Gives an empty list when read() has no value, so tests that need to know whether there was a
    // result call read() themselves.
    QStringList cachedIds()
    {
        const auto cached = test::waitFor(list->read());
        return cached ? ids(cached->items) : QStringList();
    }
    // Returns the first value of the query, which some tests use to fetch a sequence and not a
    // count.
    qint64 count(const QString &sql) { return test::countRows(*cache->database(), sql); }

    test::CacheFolder folder;
    FakeClock clock;
    std::shared_ptr<CacheDatabase> cache;
    std::unique_ptr<ChatListCache> list;
    std::unique_ptr<ChatListCache> other;
};

} // namespace

TEST_F(ChatListCacheTest, PageIsReadBackSortedWithItsPosition)
{
    EXPECT_FALSE(test::waitFor(list->read()));
    test::waitFor(other->writePage({chat("x")}, QString("other"), 1, clock.now()));
    test::waitFor(list->writePage({chat("b", false, "2026-01-02T00:00:00Z"), chat("a"),
                                   chat("p", true)},
                                  QString("cur"), 7, clock.now()));

    const auto cached = test::waitFor(list->read());
    ASSERT_TRUE(cached);
    // Chat p is first because it is pinned, although b is more recent. Then b, active on 2
    // January, comes before a, active on 1 January.
    EXPECT_EQ(ids(cached->items), QStringList({"p", "b", "a"}));
    EXPECT_EQ(cached->cursor, "cur");
    EXPECT_EQ(cached->sequence, 7);
    EXPECT_EQ(cached->fetchedAt, clock.now());
    EXPECT_EQ(cached->items.front().json, chat("p", true).json); // members we do not model survive

    // A second page upserts and replaces the position; the other account is untouched.
    test::waitFor(list->writePage({chat("c")}, std::nullopt, std::nullopt, clock.now() + 1s));
    const auto second = test::waitFor(list->read());
    ASSERT_TRUE(second);
    // The three chats of the first page plus c; a page adds to the list and removes nothing.
    EXPECT_EQ(second->items.size(), 4);
    EXPECT_EQ(second->cursor, std::nullopt);
    EXPECT_EQ(second->sequence, std::nullopt);
    EXPECT_EQ(second->fetchedAt, clock.now() + 1s);
    EXPECT_EQ(count("SELECT count(*) FROM chats WHERE account_key = 'w1:u2'"), 1);
}

TEST_F(ChatListCacheTest, SnapshotReplacesTheListAndTakesRemovedTimelinesAlong)
{
    TimelineCache timeline(cache->database(), "w1:u1", clock);
    test::waitFor(list->writePage({chat("a"), chat("b")}, QString("cur"), 1, clock.now()));
    test::waitFor(other->writePage({chat("a")}, QString("cur"), 1, clock.now()));
    // Gives chat a some timeline data, so that the snapshot without a has something to take along.
    test::waitFor(timeline.rememberDelivered("a", 4));

    // Chat a is missing from the snapshot and goes, b stays and c is new.
    test::waitFor(list->writeSnapshot({chat("b"), chat("c")}, QString("cur2"), 2, clock.now()));
    EXPECT_EQ(cachedIds(), QStringList({"b", "c"}));
    EXPECT_EQ(test::waitFor(timeline.deliveredMarker("a")), std::nullopt);

    // An empty snapshot is a valid answer that clears the list, yet the position is still stored,
    // as the sequence 3 below shows. Compare pruneTo(), where an empty list removes nothing.
    test::waitFor(list->writeSnapshot({}, QString("cur3"), 3, clock.now()));
    EXPECT_EQ(count("SELECT count(*) FROM chats WHERE account_key = 'w1:u1'"), 0);
    EXPECT_EQ(count("SELECT sequence FROM account_cursors WHERE account_key = 'w1:u1'"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM chats WHERE account_key = 'w1:u2'"), 1);
}

TEST_F(ChatListCacheTest, SnapshotBeyondTheVariableLimitIsKept)
{
    // More ids than SQLite's usual default of 32,766 variables in one statement, so binding every
    // id of the snapshot at once would fail.
    QList<ChatListItem> many;
    for (int i = 0; i < 33'000; ++i)
        many << chat("c" + std::to_string(i));
    test::waitFor(list->writePage({chat("stale")}, std::nullopt, std::nullopt, clock.now()));
    test::waitFor(list->writeSnapshot(many, std::nullopt, std::nullopt, clock.now()), 60'000);
    EXPECT_EQ(count("SELECT count(*) FROM chats WHERE account_key = 'w1:u1'"), 33'000);
    EXPECT_EQ(count("SELECT count(*) FROM chats WHERE chat_id = 'stale'"), 0);
}

TEST_F(ChatListCacheTest, ApplyChangesWritesOnlyWhenThereIsSomethingToWrite)
{
    test::waitFor(list->writePage({chat("a"), chat("b")}, QString("cur"), 1, clock.now()));

    // No chats, no removals and no cursor: the call leaves the stored position alone, so sequence
    // 9 is not taken over and 1 remains.
    test::waitFor(list->applyChanges({}, {}, std::nullopt, 9, clock.now() + 1s));
    EXPECT_EQ(count("SELECT sequence FROM account_cursors"), 1);

    // A new cursor alone is enough reason to write, and the chats stay as they are.
    test::waitFor(list->applyChanges({}, {}, QString("cur2"), 2, clock.now() + 1s));
    EXPECT_EQ(count("SELECT sequence FROM account_cursors WHERE cursor = 'cur2'"), 2);
    EXPECT_EQ(cachedIds().size(), 2);

    // A change of chats writes the position as well. The missing cursor then replaces "cur2" with
    // NULL and does not keep the old value.
    test::waitFor(list->applyChanges({chat("c", true)}, {"a"}, std::nullopt, 3, clock.now()));
    EXPECT_EQ(cachedIds(), QStringList({"c", "b"}));
    EXPECT_EQ(count("SELECT count(*) FROM account_cursors WHERE cursor IS NULL AND sequence = 3"), 1);
}

TEST_F(ChatListCacheTest, AReadAheadIsTakenByTheNextReadAndDroppedByAWrite)
{
    // Sorted here because this test is about which chats are returned, not their order.
    const auto sortedIds = [this] {
        QStringList shown = cachedIds();
        shown.sort();
        return shown;
    };
    test::waitFor(list->writePage({chat("a"), chat("b")}, QString("cur"), 1, clock.now()));

    // Read ahead, then written through another handle: the next read takes what was read
    // ahead (once), the one after reads again.
    list->readAhead();
    // A second handle on the same account does not touch what the first one has read ahead, so
    // list still returns the older state once.
    ChatListCache sameAccount(cache->database(), "w1:u1");
    test::waitFor(sameAccount.writePage({chat("c")}, QString("cur"), 1, clock.now()));
    EXPECT_EQ(sortedIds(), QStringList({"a", "b"}));
    EXPECT_EQ(sortedIds(), QStringList({"a", "b", "c"}));

    // A write through the cache itself drops what it read ahead.
    list->readAhead();
    // If the earlier result were kept, the next read would still show the removed chat a.
    test::waitFor(list->applyChanges({}, {"a"}, QString("cur2"), 2, clock.now()));
    EXPECT_EQ(sortedIds(), QStringList({"b", "c"}));
}

TEST_F(ChatListCacheTest, PruneAndForget)
{
    test::waitFor(list->writePage({chat("a"), chat("b"), chat("c")}, QString("cur"), 1, clock.now()));
    // An empty list of ids means that there is nothing to go by, so all three chats stay.
    test::waitFor(list->pruneTo({}));
    EXPECT_EQ(cachedIds().size(), 3);
    // Removes b, which is not named; the id "unknown" has no row and adds none.
    test::waitFor(list->pruneTo({"a", "c", "unknown"}));
    EXPECT_EQ(cachedIds(), QStringList({"a", "c"}));

    test::waitFor(list->forget());
    EXPECT_FALSE(test::waitFor(list->read()));
    EXPECT_EQ(count("SELECT count(*) FROM account_cursors WHERE account_key = 'w1:u1'"), 0);
}

TEST_F(ChatListCacheTest, UnreadablePayloadsAreSkipped)
{
    // Written by SQL because the cache's own methods take ChatListItem objects and would not store
    // such a payload.
    test::waitFor(cache->database()->run([](SqliteConnection &c) {
        c.exec("INSERT INTO chats (account_key, chat_id, payload) "
               "VALUES ('w1:u1', 'bad', 'not json')");
    }));
    EXPECT_FALSE(test::waitFor(list->read())); // it was the only one

    test::waitFor(list->writePage({chat("a")}, std::nullopt, std::nullopt, clock.now()));
    const auto cached = test::waitFor(list->read());
    ASSERT_TRUE(cached);
    // The broken row is still in the table next to a and is passed over on reading.
    EXPECT_EQ(ids(cached->items), QStringList({"a"}));
    EXPECT_EQ(cached->fetchedAt, clock.now());

    // A record that is no chat fails the whole read.
    test::waitFor(cache->database()->run([](SqliteConnection &c) {
        // This payload is valid JSON but has no id. Unlike the text that cannot be parsed, it
        // makes read() give no value at all, even though chat a is still readable.
        c.exec("INSERT INTO chats (account_key, chat_id, payload) "
               "VALUES ('w1:u1', 'noid', '{\"title\":\"x\"}')");
    }));
    EXPECT_FALSE(test::waitFor(list->read()));
}

TEST_F(ChatListCacheTest, WritesForAnUnknownAccountAreDropped)
{
    // The key was never given to registerAccount(), so neither the chat nor the position may be
    // stored.
    ChatListCache unknown(cache->database(), "w9:u9");
    test::waitFor(unknown.writePage({chat("a")}, QString("cur"), 1, clock.now()));
    EXPECT_EQ(count("SELECT count(*) FROM chats"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM account_cursors"), 0); // one transaction
}
