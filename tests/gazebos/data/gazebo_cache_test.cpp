// The gazebo cache on a real cache database: reads that skip what they cannot use, writes that
// commit whole or not at all.

#include "cache/cache_test_support.h"
#include "core/storage/sqlite_exception.h"
#include "fake_server_gazebos.h"
#include "features/gazebos/data/gazebo_cache.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Goes through the fake server's JSON and the real parser, so a test gazebo has the fields a
// fetched one would have.
Gazebo gazeboNamed(const QString &id, const QString &title, qint64 position)
{
    return Gazebo::fromJson(FakeGazebosState::gazebo(id, title, position));
}

const QString kA = QStringLiteral("00000000-0000-7000-8000-00000000000a");
const QString kB = QStringLiteral("00000000-0000-7000-8000-00000000000b");
const QString kC = QStringLiteral("00000000-0000-7000-8000-00000000000c");

// Each test gets its own database folder, with a cache for the account w1:u1. Both accounts are
// registered first, because a write for an account the database does not know is refused. The
// clock is a fake, so stored times can be compared exactly.
class GazeboCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = test::waitFor(CacheDatabase::open(folder.locator(), clock));
        ASSERT_TRUE(database);
        test::waitFor(database->registerAccount("w1", "u1"));
        test::waitFor(database->registerAccount("w1", "u2"));
        cache = std::make_unique<GazeboCache>(database->database(), "w1:u1", clock);
    }
    void TearDown() override { test::waitFor(database->close()); }

    // Runs SQL past the cache but through the same database object. That matters for the TEMP
    // trigger further down, which SQLite keeps to the connection that created it.
    void exec(const QString &sql)
    {
        test::waitFor(database->database()->run([sql](SqliteConnection &c) { c.exec(sql); }));
    }
    // Returns the single number a query yields, so it also serves to read a plain column such as
    // fetched_at.
    qint64 count(const QString &sql) { return countRows(*database->database(), sql); }
    std::optional<CachedGazebos> read() { return test::waitFor(cache->read()); }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // contents.
    QStringList ids(const CachedGazebos &cached)
    {
        QStringList out;
        for (const Gazebo &g : cached.gazebos)
            out << g.id;
        return out;
    }

    // Members are destroyed in reverse order: the cache goes before the database, and both go
    // before the clock and folder they were given.
    CacheFolder folder;
    FakeClock clock;
    std::shared_ptr<CacheDatabase> database;
    std::unique_ptr<GazeboCache> cache;
};

TEST_F(GazeboCacheTest, AnEmptyAccountReadsAsNone)
{
    // An account with nothing stored gives no value at all, which is different from an empty list.
    EXPECT_FALSE(read());
    // Another account's rows are not this one's.
    GazeboCache other(database->database(), "w1:u2", clock);
    test::waitFor(other.replaceSnapshot({gazeboNamed(kA, "A", 1)}, {"e1"}, "c1", 1, true));
    EXPECT_FALSE(read());
    // Shows that the write did land. Without it, the check above would also pass if nothing had
    // been stored.
    EXPECT_EQ(test::waitFor(other.read())->gazebos.size(), 1);
}

TEST_F(GazeboCacheTest, ReadsPartsThatArePresentAndSkipsUnreadableRows)
{
    test::waitFor(cache->apply({.upserted = {gazeboNamed(kB, "бета", 2), gazeboNamed(kA, "Альфа", 2),
                                             gazeboNamed(kC, "C", 1)},
                                .eventIds = {"e1", "e2"}}));
    // Rows another build wrote, or that were damaged.
    exec("INSERT INTO gazebos VALUES ('w1:u1', 'x1', 'not json');"
         "INSERT INTO gazebos VALUES ('w1:u1', 'x2', '[1]');"
         "INSERT INTO gazebos VALUES ('w1:u1', 'x3', '{\"id\":\"x3\"}');"
         "INSERT INTO gazebos VALUES ('w1:u1', 'x4', X'7B7D');");
    // The four rows hold text that is not JSON, a JSON array, an object with only an id, and a
    // blob in place of text. Each costs only itself: the three good gazebos and the event ids
    // still come back.
    auto cached = read();
    ASSERT_TRUE(cached);
    // C has position 1 and leads. The other two share position 2, so the title decides and "альфа"
    // comes before "бета", although kB was written first.
    EXPECT_EQ(ids(*cached), (QStringList{kC, kA, kB})); // position, then lower-cased title
    EXPECT_EQ(cached->seenEventIds, (QSet<QString>{"e1", "e2"}));
    EXPECT_FALSE(cached->cursor);
    EXPECT_FALSE(cached->sequence);

    // Only a position: an empty list with that cursor.
    exec("DELETE FROM gazebos");
    test::waitFor(cache->apply({.cursor = "gz:4", .sequence = 4, .saveCursor = true}));
    cached = read();
    ASSERT_TRUE(cached);
    // The stored position is enough for a value, so this account reads as known but empty and not
    // as none.
    EXPECT_TRUE(cached->gazebos.isEmpty());
    EXPECT_EQ(cached->cursor, "gz:4");
    EXPECT_EQ(cached->sequence, 4);

    // A position column of the wrong kind costs the whole read.
    exec("UPDATE gazebo_recovery SET sequence = 'four'");
    // SQLite accepts the text into the column, so the wrong kind only shows when the row is read.
    EXPECT_FALSE(read());
    // The sequence is put back to a number, so that the cursor alone is wrong this time.
    exec("UPDATE gazebo_recovery SET sequence = 4, cursor = X'00'");
    EXPECT_FALSE(read());
}

TEST_F(GazeboCacheTest, ApplyUpsertsRemovesRecordsIdsAndStoresThePositionAsGiven)
{
    test::waitFor(cache->apply({.upserted = {gazeboNamed(kA, "A", 1), gazeboNamed(kB, "B", 2)},
                                .eventIds = {"e1"}}));
    // Without saveCursor the gazebos and event ids are stored but no position row is created.
    EXPECT_EQ(count("SELECT COUNT(*) FROM gazebo_recovery"), 0);

    Gazebo renamed = gazeboNamed(kA, "A2", 1);
    // The lists overlap what is stored on purpose: kC was never there and its removal is no error,
    // while e1 is already recorded and must not count twice, which leaves two ids.
    test::waitFor(cache->apply({.upserted = {renamed}, .removed = {kB, kC}, .eventIds = {"e1", "e2"},
                                .saveCursor = true}));
    auto cached = read();
    ASSERT_TRUE(cached);
    ASSERT_EQ(cached->gazebos.size(), 1);
    EXPECT_EQ(cached->gazebos[0].title, "A2");
    EXPECT_EQ(cached->seenEventIds.size(), 2);
    // Saved without a cursor: the row is there, its cursor and sequence are null.
    EXPECT_EQ(count("SELECT COUNT(*) FROM gazebo_recovery WHERE cursor IS NULL AND sequence IS NULL"), 1);
    EXPECT_EQ(count("SELECT fetched_at FROM gazebo_recovery"), clock.now().millis());

    // Time has to move before the next write, or a fetched_at left over from the last one would
    // still match.
    clock.advance(1500ms);
    test::waitFor(cache->apply({.cursor = "gz:9", .sequence = 9, .saveCursor = true}));
    EXPECT_EQ(count("SELECT fetched_at FROM gazebo_recovery"), clock.now().millis());
    EXPECT_EQ(read()->cursor, "gz:9");
}

TEST_F(GazeboCacheTest, ReplaceSnapshotKeepsTheBoundaryOnlyWhenAsked)
{
    test::waitFor(cache->apply({.upserted = {gazeboNamed(kA, "A", 1)}, .eventIds = {"e1"},
                                .cursor = "gz:3", .sequence = 3, .saveCursor = true}));
    // Called with the list alone, it drops the old event ids and the position along with the old
    // gazebos. A cursor of gz:3 would otherwise stand beside a list it does not belong to.
    test::waitFor(cache->replaceSnapshot({gazeboNamed(kB, "B", 1)}));
    auto cached = read();
    ASSERT_TRUE(cached);
    EXPECT_EQ(ids(*cached), QStringList{kB});
    EXPECT_TRUE(cached->seenEventIds.isEmpty());
    EXPECT_FALSE(cached->cursor);
    EXPECT_EQ(count("SELECT COUNT(*) FROM gazebo_recovery"), 0);

    // With the flag set, the ids, cursor and sequence given here become the new boundary, stored
    // together with the list.
    test::waitFor(cache->replaceSnapshot({gazeboNamed(kC, "C", 1)}, {"e7"}, "gz:7", 7, true));
    cached = read();
    EXPECT_EQ(ids(*cached), QStringList{kC});
    EXPECT_EQ(cached->seenEventIds, QSet<QString>{"e7"});
    EXPECT_EQ(cached->cursor, "gz:7");
    EXPECT_EQ(cached->sequence, 7);
}

TEST_F(GazeboCacheTest, TheRecordingSessionIsNotStoredButItsRevisionIs)
{
    Json json = FakeGazebosState::gazebo(kA, "A", 1);
    // Thirty digits do not fit a 64-bit integer, so the revision only survives if it is kept as
    // text all the way.
    json["recordingStateRevision"] = "123456789012345678901234567890";
    json["activeRecordingSession"] = parseJson(
        R"({"id":"s1","status":"active","availability":"ready","startedAt":"2026-01-01T00:00:00Z"})");
    const Gazebo recorded = Gazebo::fromJson(json);
    // Makes sure the session was parsed, so its absence after the read is the cache's doing.
    ASSERT_TRUE(recorded.activeRecordingSession);
    test::waitFor(cache->apply({.upserted = {recorded}}));
    const auto cached = read();
    ASSERT_EQ(cached->gazebos.size(), 1);
    EXPECT_FALSE(cached->gazebos[0].activeRecordingSession);
    EXPECT_EQ(cached->gazebos[0].recordingStateRevision, "123456789012345678901234567890");
}

TEST_F(GazeboCacheTest, AFailedWriteLeavesEverythingAsItWasAndReachesTheCaller)
{
    test::waitFor(cache->apply({.upserted = {gazeboNamed(kA, "A", 1)}, .eventIds = {"e1"},
                                .cursor = "gz:1", .sequence = 1, .saveCursor = true}));
    // The last statement of each write fails; the earlier ones must not stay.
    exec("CREATE TEMP TRIGGER refuse_position BEFORE INSERT ON gazebo_recovery "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // By the time the position is refused, this write has new gazebos, a removal and an event id
    // to undo. The trigger is created after the first apply, which has to succeed to give the
    // state to return to.
    EXPECT_THROW(test::waitFor(cache->apply({.upserted = {gazeboNamed(kB, "B", 2)},
                                             .removed = {kA}, .eventIds = {"e2"},
                                             .cursor = "gz:2", .sequence = 2, .saveCursor = true})),
                 SqliteException);
    // A replacement also clears what was there, so a partial one would lose the old list. kA, e1
    // and gz:1 below must have survived both attempts.
    EXPECT_THROW(test::waitFor(cache->replaceSnapshot({gazeboNamed(kC, "C", 3)}, {}, "gz:5", 5, true)),
                 SqliteException);
    const auto cached = read();
    ASSERT_TRUE(cached);
    EXPECT_EQ(ids(*cached), QStringList{kA});
    EXPECT_EQ(cached->seenEventIds, QSet<QString>{"e1"});
    EXPECT_EQ(cached->cursor, "gz:1");

    // An account the database does not know cannot be written at all.
    GazeboCache stranger(database->database(), "w9:u9", clock);
    // No position is saved here, so the trigger is not involved: it is the unknown account that
    // makes the write fail.
    EXPECT_THROW(test::waitFor(stranger.apply({.upserted = {gazeboNamed(kA, "A", 1)}})),
                 SqliteException);
}

} // namespace
