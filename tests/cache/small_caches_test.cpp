/*
 * Runs the outbox, invite link and recent GIF caches against a cache database opened afresh for
 * each test, and checks which rows stay behind as well as what the caches return. Each cache is
 * built over the shared database handle with an account key, so the account has to be registered
 * before anything is written. Asynchronous calls are waited for one at a time, which fixes the
 * order of writes, while a fake clock moves only when a test advances it. Some tests write broken
 * rows with plain SQL to separate input that is skipped from input that fails the whole read. The
 * payload, pending message and scope tests work on plain values and need no database.
 */
#include "cache_test_support.h"
#include "features/cache/data/invite_link_cache.h"
#include "features/cache/data/outbox_cache.h"
#include "features/cache/data/recent_gifs_cache.h"
#include "features/cache/data/timeline_cache.h"
#include "features/cache/data/timeline_cache_scope.h"
#include "features/messages/domain/message.h"
#include "in_memory_secure_store.h"
#include "log_capture.h"
#include "temp_dir.h"

using namespace quillora;
using namespace std::chrono_literals;

namespace {

// Registers one account, "w1" with "u1", whose rows are keyed "w1:u1". A test that builds its
// cache with another key works for an account the database doesn't know.
class SmallCachesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache = test::waitFor(CacheDatabase::open(folder.locator(), clock));
        ASSERT_TRUE(cache);
        // Must come before any cache write: the invite link test shows that a write for an
        // unregistered account key ends in an SqliteException.
        test::waitFor(cache->registerAccount("w1", "u1"));
    }
    // Waits for the close to finish, because the folder member is destroyed soon after this
    // returns.
    void TearDown() override { test::waitFor(cache->close()); }
    // Gives the one integer a query yields, so besides COUNT(*) it also serves to read a single
    // column such as failed or created_at.
    qint64 count(const QString &sql) { return test::countRows(*cache->database(), sql); }

    // Members are destroyed in reverse order, so the database handle goes before the clock and the
    // folder it was opened with.
    test::CacheFolder folder;
    FakeClock clock;
    std::shared_ptr<CacheDatabase> cache;
};

// The text is derived from the client id, so two calls with the same arguments build equal entries
// and a test can compare a stored entry with a freshly made one.
OutboxEntry entry(const QString &clientId, const QString &chatId, qint64 createdMs, bool failed)
{
    OutboxEntry result;
    result.clientId = clientId;
    result.chatId = chatId;
    result.createdAt = Instant::fromMillis(createdMs);
    result.failed = failed;
    result.text = QStringLiteral("hello ") + clientId;
    return result;
}

} // namespace

TEST_F(SmallCachesTest, OutboxKeepsTheFirstChatAndTimeOfAnEntry)
{
    OutboxCache outbox(cache->database(), "w1:u1");
    // Written newest first on purpose: k2 at 2000 goes in before k1 at 1000, so only sorting by
    // creation time can put k1 first in the read below.
    test::waitFor(outbox.remember(entry("k2", "c1", 2000, false)));
    test::waitFor(outbox.remember(entry("k1", "c1", 1000, false)));
    test::waitFor(outbox.remember(entry("k3", "c2", 500, false)));
    // Same client id, but another chat, a later time and the failed flag. Chat and time must stay
    // c1 and 1000, while the flag and the text take the new values.
    OutboxEntry again = entry("k1", "c9", 9000, true);
    again.text = QStringLiteral("edited");
    test::waitFor(outbox.remember(again));

    // Two entries, not three: the second k1 updated its row instead of adding one, and k3 belongs
    // to c2.
    const auto entries = test::waitFor(outbox.read("c1"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].clientId, "k1");
    EXPECT_EQ(entries[0].chatId, "c1");
    EXPECT_EQ(entries[0].createdAt, Instant::fromMillis(1000));
    EXPECT_TRUE(entries[0].failed);
    EXPECT_EQ(entries[0].text, "edited");
    EXPECT_EQ(entries[1], entry("k2", "c1", 2000, false));
    EXPECT_EQ(count("SELECT failed FROM outbox WHERE client_id = 'k1'"), 1);

    test::waitFor(outbox.forget("k2"));
    EXPECT_EQ(test::waitFor(outbox.read("c1")).size(), 1);
    // Only k1 is left in c1 here. Clearing that chat must not touch k3 in c2.
    test::waitFor(outbox.forgetChat("c1"));
    EXPECT_TRUE(test::waitFor(outbox.read("c1")).isEmpty());
    EXPECT_EQ(test::waitFor(outbox.read("c2")).size(), 1);
}

TEST_F(SmallCachesTest, OutboxReadSkipsUnreadableRowsAndFailsOnAWrongType)
{
    OutboxCache outbox(cache->database(), "w1:u1");
    test::waitFor(outbox.remember(entry("k1", "c1", 1000, false)));
    test::waitFor(cache->database()->run([](SqliteConnection &c) {
        // Two kinds of unreadable payload: one doesn't parse, the other parses but is a list
        // instead of an object. Each costs only its own row. The inserts name no columns, so they
        // depend on the column order of the table.
        c.exec("INSERT INTO outbox VALUES ('w1:u1', 'bad', 'c1', 'not json', 0, 1500);"
               "INSERT INTO outbox VALUES ('w1:u1', 'list', 'c1', '[]', 0, 1600);");
    }));
    const auto entries = test::waitFor(outbox.read("c1"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].clientId, "k1");

    test::waitFor(cache->database()->run([](SqliteConnection &c) {
        // This payload is a proper object whose text is a number. Unlike the rows above it isn't
        // skipped: the read gives an empty list, although k1 is still intact.
        c.exec("INSERT INTO outbox VALUES ('w1:u1', 'typed', 'c1', '{\"text\":5}', 0, 1700)");
    }));
    EXPECT_TRUE(test::waitFor(outbox.read("c1")).isEmpty());
}

TEST(OutboxEntryTest, PayloadKeepsItsOrderAndReadsBack)
{
    OutboxEntry full;
    full.clientId = "k1";
    full.chatId = "c1";
    full.createdAt = Instant::fromMillis(42);
    full.text = "hi";
    full.attachmentId = "a1";
    full.contentType = "image";
    full.forwardOf = "m0";
    full.forwardMode = "copy";
    full.replyTo = "m9";
    full.annotations = Json{{"mentions", Json::array()}};
    // The payload leaves out the client id, chat, time and failed flag. They are handed to tryFrom
    // separately, as the row keeps them in columns of its own.
    const std::string text = writeCompact(full.toJson());
    EXPECT_EQ(text, R"({"text":"hi","attachmentId":"a1","contentType":"image","forwardOf":"m0",)"
                    R"("forwardMode":"copy","replyTo":"m9","annotations":{"mentions":[]}})");
    EXPECT_EQ(OutboxEntry::tryFrom("c1", "k1", 42, false, QString::fromStdString(text)), full);

    // Annotations that are a list and not an object are dropped without an error. Writing the
    // entry back gives "{}", so absent fields are left out and not written as null.
    const auto sparse = OutboxEntry::tryFrom("c1", "k2", 7, true, R"({"annotations":[1]})");
    ASSERT_TRUE(sparse);
    EXPECT_EQ(sparse->annotations, std::nullopt);
    EXPECT_EQ(writeCompact(sparse->toJson()), "{}");
    // Text that doesn't parse gives no entry, whereas a field of the wrong type throws. This is
    // the difference behind a skipped row and a failed read in the outbox.
    EXPECT_EQ(OutboxEntry::tryFrom("c1", "k3", 7, false, "{broken"), std::nullopt);
    EXPECT_THROW(OutboxEntry::tryFrom("c1", "k4", 7, false, R"({"replyTo":1})"), TypeError);
}

TEST(OutboxEntryTest, EntryOfAPendingMessage)
{
    const Json annotations = {{"mentions", Json::array()}};
    const Message plain = Message::pending(annotations, "c1", "k1", Instant::fromMillis(5),
                                           MessageReply{"m0", {}, {}, {}}, std::nullopt, "u1",
                                           "hello");
    // The arguments after the message are attachment id, chat id, forward mode and forwarded
    // message id. With neither attachment nor forward, the entry carries the text itself and needs
    // no content type.
    const OutboxEntry fromPlain = outboxEntryFor(plain, std::nullopt, "c1", std::nullopt, std::nullopt);
    EXPECT_EQ(fromPlain.clientId, "k1");
    EXPECT_EQ(fromPlain.createdAt, Instant::fromMillis(5));
    EXPECT_FALSE(fromPlain.failed);
    EXPECT_EQ(fromPlain.text, "hello");
    EXPECT_EQ(fromPlain.annotations, annotations);
    EXPECT_EQ(fromPlain.contentType, std::nullopt);
    EXPECT_EQ(fromPlain.replyTo, "m0");

    const Message forwarded =
        Message::fromJson(Json{{"id", "m7"},
                               {"chatId", "c1"},
                               {"content", {{"type", "text"}, {"data", {{"text", "fwd"}}}}},
                               {"forward", {{"sourceMessageId", "m3"}, {"mode", "anonymous"}}}})
            .copyWith(MessageDelivery::Failed);
    // The chat comes from the argument, c2, and not from the message, which says c1. The JSON has
    // no client id, so the entry falls back on the message id m7, and the Failed delivery becomes
    // the failed flag.
    const OutboxEntry fromForward =
        outboxEntryFor(forwarded, std::nullopt, "c2", QString("anonymous"), QString("m3"));
    EXPECT_EQ(fromForward.clientId, "m7");
    EXPECT_EQ(fromForward.chatId, "c2");
    EXPECT_TRUE(fromForward.failed);
    EXPECT_EQ(fromForward.forwardOf, "m3");
    EXPECT_EQ(fromForward.forwardMode, "anonymous");
    // A forward is described by its source id and mode alone, so the text "fwd" isn't copied into
    // the entry.
    EXPECT_EQ(fromForward.text, std::nullopt);
    EXPECT_EQ(fromForward.annotations, std::nullopt);
    EXPECT_EQ(fromForward.contentType, std::nullopt);

    // The same message with an attachment id keeps the content type taken from its content,
    // "text", but again not the text.
    const OutboxEntry fromAttachment =
        outboxEntryFor(forwarded, QString("att1"), "c2", std::nullopt, std::nullopt);
    EXPECT_EQ(fromAttachment.attachmentId, "att1");
    EXPECT_EQ(fromAttachment.contentType, "text");
    EXPECT_EQ(fromAttachment.text, std::nullopt);
}

TEST_F(SmallCachesTest, InviteLinksAreStoredReplacedAndForgotten)
{
    InMemorySecureStore secrets;
    InviteLinkCache links(cache->database(), secrets, "w1:u1", clock);
    test::waitFor(links.write("i1", "https://q.example/1"));
    test::waitFor(links.write("i2", "https://q.example/2"));
    // Moves time between the two writes of i1, so the created_at check below can tell that the
    // second write also renewed the time.
    clock.advance(1s);
    test::waitFor(links.write("i1", "https://q.example/1b"));
    const auto read = test::waitFor(links.read());
    // Three writes leave two links, because the second write of i1 replaced the first.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(*read.find("i1"), "https://q.example/1b");
    EXPECT_EQ(*read.find("i2"), "https://q.example/2");
    EXPECT_EQ(count("SELECT created_at FROM invite_links WHERE invite_id = 'i1'"), clock.now().millis());

    test::waitFor(links.forget("i1"));
    EXPECT_EQ(test::waitFor(links.read()).size(), 1u);
    // A link is held in two places, a row and a secret, and forgetting must clear both.
    EXPECT_FALSE(secrets.values().contains(InviteLinkCache::secretKey("w1:u1", "i1")));

    // Failures reach the caller, and leave neither a row nor a secret behind.
    InviteLinkCache unknown(cache->database(), secrets, "w9:u9", clock);
    // The account w9:u9 was never registered, so the database refuses the row. The secret must
    // then be absent too, or nothing would point to it any more.
    EXPECT_THROW(test::waitFor(unknown.write("i1", "https://q.example/1")), SqliteException);
    EXPECT_FALSE(secrets.values().contains(InviteLinkCache::secretKey("w9:u9", "i1")));
    // Makes the next use of the secret store fail, the opposite case: here the row for i3 must not
    // survive on its own.
    secrets.failures().failNext();
    EXPECT_THROW(test::waitFor(links.write("i3", "https://q.example/3")), SecureStoreException);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invite_links WHERE invite_id = 'i3'"), 0);
}

TEST_F(SmallCachesTest, BearerInviteLinksNeverLieInTheCacheFile)
{
    InMemorySecureStore secrets;
    InviteLinkCache links(cache->database(), secrets, "w1:u1", clock);
    // A link an older build wrote in the clear leaves the file even when the key store refuses
    // to take it: a lost link beats a credential in the clear.
    test::waitFor(cache->database()->run([](SqliteConnection &c) {
        c.exec("INSERT INTO invite_links (account_key, invite_id, url, created_at) "
               "VALUES ('w1:u1', 'refused', 'https://q.example/invite#refused', 1)");
    }));
    secrets.failures().failNext();
    // The read finds the clear link, fails to move it and gives nothing for it. It still has to
    // empty the url column, which the next line checks.
    EXPECT_EQ(test::waitFor(links.read()).size(), 0u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invite_links WHERE url <> ''"), 0);

    const QString bearer = QStringLiteral("https://q.example/invite#a-bearer-token-of-43-characters-xxxxxxxx");
    test::waitFor(links.write("i1", bearer));
    EXPECT_EQ(count("SELECT COUNT(*) FROM invite_links WHERE url <> ''"), 0);
    EXPECT_EQ(secrets.values().at(InviteLinkCache::secretKey("w1:u1", "i1")), bearer);

    // A link an older build wrote in the clear moves into the key store when it is read.
    test::waitFor(cache->database()->run([](SqliteConnection &c) {
        c.exec("INSERT INTO invite_links (account_key, invite_id, url, created_at) "
               "VALUES ('w1:u1', 'old', 'https://q.example/invite#old', 1)");
    }));
    // Reading also writes here: i1 comes from the key store, while "old" is moved there from its
    // row and returned in the same call, which makes two.
    const auto read = test::waitFor(links.read());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(*read.find("old"), "https://q.example/invite#old");
    EXPECT_EQ(count("SELECT COUNT(*) FROM invite_links WHERE url <> ''"), 0);
    EXPECT_EQ(secrets.values().at(InviteLinkCache::secretKey("w1:u1", "old")),
              "https://q.example/invite#old");

    // Signing out takes every link of the account out of the key store.
    test::waitFor(links.forgetAll());
    // The store served just this one account in this test, so it must end up entirely empty.
    EXPECT_TRUE(secrets.values().empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM invite_links"), 0);
}

TEST_F(SmallCachesTest, RecentGifsKeepTheTwentyFourLastUsed)
{
    RecentGifsCache gifs(cache->database(), "w1:u1", clock);
    // One item more than the limit of 24, each a second apart so that no two share a time of use.
    for (int i = 0; i < 25; ++i) {
        test::waitFor(gifs.remember(QString("g%1").arg(i), Json{{"assetId", "g" + std::to_string(i)}}));
        clock.advance(1s);
    }
    auto items = test::waitFor(gifs.read());
    ASSERT_EQ(items.size(), 24);
    EXPECT_EQ(items.front()["assetId"], "g24");
    EXPECT_EQ(items.back()["assetId"], "g1"); // g0, the least recently used, is gone

    // The clock now stands a second past g24, so using g5 again makes it the newest. It moves to
    // the front with its new content, and the total stays 24 because no row is added.
    test::waitFor(gifs.remember("g5", Json{{"assetId", "g5"}, {"again", true}}));
    items = test::waitFor(gifs.read());
    ASSERT_EQ(items.size(), 24);
    EXPECT_EQ(items.front(), (Json{{"assetId", "g5"}, {"again", true}}));

    test::waitFor(cache->database()->run([](SqliteConnection &c) {
        // Spoils the front item. The read passes over it, leaving 23 with g24 first again.
        c.exec("UPDATE recent_gifs SET item = 'not json' WHERE asset_id = 'g5'");
    }));
    items = test::waitFor(gifs.read());
    EXPECT_EQ(items.size(), 23);
    EXPECT_EQ(items.front()["assetId"], "g24");
}

TEST(CacheLogging, DroppedFailuresAreLoggedUnderTheCacheCategory)
{
    test::TempDir dir;
    // A file without the cache schema: every statement of the store fails.
    auto bare = test::waitFor(SqliteDatabase::open(dir.filePath("bare.db")));
    OutboxCache outbox(bare, "w1:u1");
    {
        // Captures only while in scope, so lines logged by the close further down don't disturb
        // the count of one.
        test::CapturedLog log;
        // A failed read reaches the caller as an empty list, not as an exception. The log line is
        // the only trace of it.
        EXPECT_TRUE(test::waitFor(outbox.read("c1")).isEmpty());
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().first().startsWith("quillora.cache: read the outbox of c1 failed: "))
            << log.lines().first().toStdString();
    }
    test::waitFor(bare->close());
}

TEST(TimelineCacheScopeTest, HoldsNoneUntilAttachedAndComparesByIdentity)
{
    const TimelineCacheScope detached;
    EXPECT_EQ(detached.timelineCache, nullptr);
    EXPECT_EQ(detached.inviteLinks, nullptr);
    EXPECT_EQ(detached.outbox, nullptr);
    EXPECT_EQ(detached.durableOutbox, nullptr);
    EXPECT_EQ(detached.durableAttachments, nullptr);

    FakeClock clock;
    // The null database is enough because no method is called on these caches. Only the pointers
    // are compared.
    auto timeline = std::make_shared<TimelineCache>(nullptr, "w1:u1", clock);
    auto outbox = std::make_shared<OutboxCache>(nullptr, "w1:u1");
    const TimelineCacheScope attached{timeline, nullptr, outbox};
    EXPECT_NE(attached, detached);
    // A second scope holding the same objects is equal, so building a new scope alone doesn't
    // count as a change.
    EXPECT_EQ(attached, (TimelineCacheScope{timeline, nullptr, outbox}));
    // A cache of the same account but another object is a change its dependents rebuild for.
    EXPECT_NE(attached, (TimelineCacheScope{std::make_shared<TimelineCache>(nullptr, "w1:u1", clock),
                                            nullptr, outbox}));
}
