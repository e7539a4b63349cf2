/*
 * Checks how a chat's newest messages are kept on disk with their cursor and fetch time, and when
 * that window is dropped again. Tests write through the timeline cache, look at the tables with
 * plain SQL and read the window back. A read can itself delete, since it removes a window that has
 * grown too old. The delivered marker lives apart from the window: it survives expiry and goes
 * only when the chat is forgotten. Storing works only for chats that have a row in the chat list,
 * so the fixture inserts these first.
 */
#include "cache_test_support.h"
#include "features/cache/data/timeline_cache.h"
#include "log_capture.h"

using namespace quillora;
using namespace std::chrono_literals;

namespace {

// The longest age at which a window is still returned. Tests use it as it is and with one
// millisecond added, to hit both sides of the limit.
constexpr Duration k30Days = std::chrono::hours(24 * 30);

// Without a sequence the key is left out altogether instead of being null, which makes the message
// an unsequenced one.
Json messageJson(const std::string &id, std::optional<qint64> sequence, qint64 createdMs)
{
    Json json = {{"id", id},
                 {"chatId", "c1"},
                 {"senderId", "u1"},
                 {"createdAt", toStd(formatIso8601(Instant::fromMillis(createdMs)))},
                 {"content", {{"type", "text"}, {"data", {{"text", "hi " + id}}}}}};
    if (sequence)
        json["sequence"] = *sequence;
    return json;
}

Message serverMessage(const std::string &id, std::optional<qint64> sequence, qint64 createdMs = 1000)
{
    return Message::fromJson(messageJson(id, sequence, createdMs));
}

QStringList ids(const QList<Message> &messages)
{
    QStringList result;
    for (const auto &message : messages)
        result << message.id;
    return result;
}

// Offers two listed chats, c1 and c2, under the account w1:u1. Tests use any other chat id to
// stand for a chat outside the list.
class TimelineCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache = test::waitFor(CacheDatabase::open(folder.locator(), clock));
        ASSERT_TRUE(cache);
        test::waitFor(cache->registerAccount("w1", "u1"));
        test::waitFor(cache->database()->run([](SqliteConnection &c) {
            // Needed before any remember call: for a chat without such a row the cache stores
            // nothing and logs no failure, so the tests would find empty tables.
            c.exec("INSERT INTO chats VALUES ('w1:u1', 'c1', '{}'), ('w1:u1', 'c2', '{}')");
        }));
        timeline = std::make_unique<TimelineCache>(cache->database(), "w1:u1", clock);
    }
    void TearDown() override { test::waitFor(cache->close()); }

    std::optional<CachedTimeline> read(const QString &chatId)
    {
        return test::waitFor(timeline->read(chatId));
    }
    qint64 count(const QString &sql) { return test::countRows(*cache->database(), sql); }

    test::CacheFolder folder;
    FakeClock clock;
    std::shared_ptr<CacheDatabase> cache;
    // Declared last and so destroyed first, before the database and the clock it was built with.
    std::unique_ptr<TimelineCache> timeline;
};

} // namespace

TEST_F(TimelineCacheTest, KeepsTheNewestHundredAndReadsThemBackInOrder)
{
    QList<Message> messages;
    for (int sequence = 1; sequence <= 150; ++sequence)
        messages << serverMessage("m" + std::to_string(sequence), sequence);
    // Added with the later one first, so that the read has to order them by creation time: 4000
    // before 5000.
    messages << serverMessage("late", std::nullopt, 5000) << serverMessage("early", std::nullopt, 4000);
    const Instant fetched = clock.now() - 1h;
    test::waitFor(timeline->remember("c1", messages, QString("cur"), fetched, 150));

    const auto cached = read("c1");
    ASSERT_TRUE(cached);
    // Of 152 messages 100 are kept. The two unsequenced ones take two places, leaving 98 for the
    // sequenced: 150 - 98 + 1 = 53, so m53 is the oldest kept.
    ASSERT_EQ(cached->messages.size(), 100);
    // Unsequenced messages outrank every sequenced one in the window; 98 sequenced remain.
    EXPECT_EQ(cached->messages.front().id, "m53");
    EXPECT_EQ(cached->messages[97].id, "m150");
    EXPECT_EQ(cached->messages[98].id, "early");
    EXPECT_EQ(cached->messages[99].id, "late");
    EXPECT_EQ(cached->cursor, "cur");
    EXPECT_EQ(cached->sequence, 150);
    // The expected time goes through millis(), so any part of the clock finer than a millisecond
    // doesn't count.
    EXPECT_EQ(cached->fetchedAt, Instant::fromMillis(fetched.millis()));
    // What was read back is the server's object itself.
    ASSERT_TRUE(cached->messages.front().source());
    EXPECT_EQ(*cached->messages.front().source(), messageJson("m53", 53, 1000));

    // A later write of the same id replaces it in place.
    test::waitFor(timeline->remember("c1", {serverMessage("m150", 151)}, QString("cur2"), fetched, 151));
    // The row of m150 now has sequence 151, and the total is still 100: writing a single message
    // adds to the window and doesn't replace the other 99.
    EXPECT_EQ(count("SELECT sequence FROM messages WHERE message_id = 'm150'"), 151);
    EXPECT_EQ(count("SELECT count(*) FROM messages WHERE chat_id = 'c1'"), 100);
}

TEST_F(TimelineCacheTest, LocalCopiesAreNeverWritten)
{
    const Message stored = serverMessage("m1", 1);
    Message local = stored;
    // A message without its JSON has no server object to store, so it is passed over just like
    // pending and failed ones.
    local.json.reset();
    const QList<Message> unsendable = {stored.copyWith(MessageDelivery::Pending),
                                       stored.copyWith(MessageDelivery::Failed), local};

    // With no message worth storing and no cursor either, not even a position row is written,
    // although a sequence is given.
    test::waitFor(timeline->remember("c1", unsendable, std::nullopt, clock.now(), 4));
    EXPECT_EQ(count("SELECT count(*) FROM chat_cursors"), 0);

    // The cursor makes the difference: the position is now stored with sequence 4, still without
    // any messages.
    test::waitFor(timeline->remember("c1", unsendable, QString("cur"), clock.now(), 4));
    EXPECT_EQ(count("SELECT count(*) FROM messages"), 0);
    EXPECT_EQ(count("SELECT sequence FROM chat_cursors WHERE chat_id = 'c1' AND cursor = 'cur'"), 4);
    EXPECT_FALSE(read("c1")); // a position without messages is no window
}

TEST_F(TimelineCacheTest, WindowsExpireAfterThirtyDays)
{
    struct Case {
        const char *name;
        Duration age;
        bool returned;
    };
    // The limit is inclusive: a window of exactly 30 days is returned, one a millisecond older
    // isn't.
    const Case cases[] = {{"exactly 30 days", k30Days, true}, {"30 days and 1 ms", k30Days + 1ms, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::waitFor(timeline->remember("c1", {serverMessage("m1", 1)}, QString("cur"),
                                         clock.now() - c.age, 1));
        test::waitFor(timeline->rememberDelivered("c1", 1));
        // This read is what deletes an expired window, so the counts below have to come after it.
        EXPECT_EQ(read("c1").has_value(), c.returned);
        EXPECT_EQ(count("SELECT count(*) FROM messages"), c.returned ? 1 : 0);
        EXPECT_EQ(count("SELECT count(*) FROM chat_cursors"), c.returned ? 1 : 0);
        EXPECT_EQ(test::waitFor(timeline->deliveredMarker("c1")), 1); // the marker stays
        // Clears the window and the marker, so the second case doesn't start with rows of the
        // first.
        test::waitFor(timeline->forget("c1"));
    }
}

TEST_F(TimelineCacheTest, ExpireStaleDeletesOnlyOldWindows)
{
    // Puts c1 one millisecond past the limit and c2 exactly on it, so only c1 may go.
    test::waitFor(timeline->remember("c1", {serverMessage("m1", 1)}, std::nullopt,
                                     clock.now() - k30Days - 1ms, 1));
    test::waitFor(timeline->remember("c2", {serverMessage("m2", 1)}, std::nullopt,
                                     clock.now() - k30Days, 1));
    test::waitFor(timeline->rememberDelivered("c1", 9));
    // Neither window has been read, so the deletion seen below comes from this call alone.
    test::waitFor(timeline->expireStale());
    EXPECT_EQ(count("SELECT count(*) FROM messages WHERE chat_id = 'c1'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM chat_cursors WHERE chat_id = 'c1'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM messages WHERE chat_id = 'c2'"), 1);
    EXPECT_EQ(test::waitFor(timeline->deliveredMarker("c1")), 9);
}

TEST_F(TimelineCacheTest, DeliveredMarkerOnlyGrowsAndForgetRemovesEverything)
{
    EXPECT_EQ(test::waitFor(timeline->deliveredMarker("c1")), std::nullopt);
    test::waitFor(timeline->rememberDelivered("c1", 55));
    // A lower value arriving late must not move the marker back from 55 to 40.
    test::waitFor(timeline->rememberDelivered("c1", 40));
    EXPECT_EQ(test::waitFor(timeline->deliveredMarker("c1")), 55);

    test::waitFor(timeline->remember("c1", {serverMessage("m1", 1)}, QString("cur"), clock.now(), 1));
    test::waitFor(timeline->forget("c1"));
    EXPECT_FALSE(read("c1"));
    // Unlike expiry, forgetting a chat takes the delivered marker along with the window.
    EXPECT_EQ(test::waitFor(timeline->deliveredMarker("c1")), std::nullopt);
    EXPECT_EQ(count("SELECT count(*) FROM chat_cursors"), 0);
}

TEST_F(TimelineCacheTest, NothingIsStoredForAChatOutsideTheList)
{
    // A thread's timeline is such a chat: skipping it is no failure to log.
    test::CapturedLog log;
    test::waitFor(timeline->remember("unlisted", {serverMessage("m1", 1)}, QString("cur"),
                                     clock.now(), 1));
    test::waitFor(timeline->rememberDelivered("unlisted", 3));
    EXPECT_EQ(count("SELECT count(*) FROM messages"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM chat_cursors"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM delivery_reports"), 0);
    EXPECT_FALSE(read("unlisted"));
    EXPECT_TRUE(log.lines().filter("failed").isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(TimelineCacheTest, UnreadablePayloadsAreSkippedAndABrokenMessageFailsTheRead)
{
    test::waitFor(timeline->remember("c1", {serverMessage("m1", 1)}, QString("cur"), clock.now(), 1));
    test::waitFor(cache->database()->run([](SqliteConnection &c) {
        // Three payloads to skip: text that doesn't parse, a list, and a value stored as a blob
        // instead of text. Only m1 is left.
        c.exec("INSERT INTO messages VALUES ('w1:u1', 'c1', 'bad', 2, 1, 'not json');"
               "INSERT INTO messages VALUES ('w1:u1', 'c1', 'list', 3, 1, '[1, 2]');"
               "INSERT INTO messages VALUES ('w1:u1', 'c1', 'blob', 4, 1, x'7b7d');");
    }));
    const auto cached = read("c1");
    ASSERT_TRUE(cached);
    EXPECT_EQ(ids(cached->messages), QStringList({"m1"}));

    // An object that is no message makes the whole read give nothing.
    test::waitFor(cache->database()->run([](SqliteConnection &c) {
        c.exec("INSERT INTO messages VALUES ('w1:u1', 'c1', 'x', 5, 1, '{\"id\":\"x\"}')");
    }));
    // The good message m1 is still in the table, but no partial window is returned.
    EXPECT_FALSE(read("c1"));
}

TEST_F(TimelineCacheTest, ReadsAreAsynchronous)
{
    bool done = false;
    // Kept in a named variable because the coroutine uses the captures of the lambda after it has
    // been suspended, so the lambda must outlive it.
    auto reading = [&]() -> QCoro::Task<> {
        co_await timeline->read("c1");
        done = true;
    };
    auto task = reading();
    // The task has already started by now. If the read did its work before first suspending, done
    // would be true here and the caller would have been blocked.
    EXPECT_FALSE(done);
    // Runs the event loop until the read has resumed the coroutine, so nothing is left pending
    // when the locals go out of scope.
    ASSERT_TRUE(test::runUntil([&] { return done; }));
}
