/*
 * Exercises the cache file through its whole life: building, migrating, the write probe, moving a
 * damaged file aside and carrying unsent messages out of the copy. A test typically prepares a
 * file in a folder, calls CacheDatabase::open and then compares the tables, the files beside them
 * and the recorded events. The fixture shares one folder, one hand-driven clock and the list of
 * caches to close; table-driven tests use a folder per case. The clock matters because a
 * quarantined copy is named after its time.
 */
#include "cache_test_support.h"
#include "faulty_sqlite_vfs.h"
#include "features/cache/data/cache_quarantine.h"
#include "features/cache/data/cache_schema.h"

#include <QFileInfo>
#include <QMap>

using namespace quillora;

namespace {

// 29 characters times 200 gives 5800 bytes, longer than the 100-byte header of an SQLite file, so
// opening meets a complete header with the wrong content. An empty file would not do, since SQLite
// takes that for a new database.
const QByteArray kGarbage = QByteArray("this is not a database file. ").repeated(200);
// The quarantine name at the test clock's time, 2026-03-01T08:05:09.042Z.
const QString kCopy = QStringLiteral("quillora-cache.db.broken-2026-03-01T08-05-09.042Z");
const QString kQuarantined =
    QStringLiteral("cache.quarantined schema=%1 kept=").arg(kCacheSchemaVersion);

// Adds one queued message for s1 in w1, with the id doubling as resource id. While foreign keys
// are enforced its partition has to be there first. outbox_chat_ordinals is not updated, so
// ordinals and counters can be out of step.
void insertOperation(SqliteConnection &c, const QString &id, qint64 generation,
                     const QString &chatId, qint64 ordinal)
{
    c.execute(QStringLiteral(
                  "INSERT INTO durable_outbox_operations (operation_id, kind, resource_id, "
                  "account_subject, workspace_id, account_generation, chat_id, enqueue_ordinal, "
                  "payload, payload_version, fingerprint, fingerprint_version, state, created_at, "
                  "updated_at) VALUES (?, 'message', ?, 's1', 'w1', ?, ?, ?, '{}', 1, 'f', 1, "
                  "'queued', 1, 1)"),
              {id, id, generation, chatId, ordinal});
}

// Fills two tables keyed by account_key. The outbox row is a legacy message, separate from
// durable_outbox_operations, so it does not count in the moved= and left= numbers checked below.
void insertAccountAndLegacyOutbox(SqliteConnection &c)
{
    c.execute(QStringLiteral("INSERT INTO accounts VALUES ('w1:u1', 'w1', 'u1', 5)"));
    c.execute(QStringLiteral("INSERT INTO outbox (account_key, client_id, chat_id, payload, "
                             "created_at) VALUES ('w1:u1', 'k1', 'c1', '{\"text\":\"hi\"}', 7)"));
}

// Member order matters: the locator is made from the folder, and C++ destroys members in reverse,
// so the caches are released before the folder that holds their files.
class CacheDatabaseTest : public ::testing::Test {
protected:
    std::shared_ptr<CacheDatabase> open()
    {
        auto cache = test::waitFor(CacheDatabase::open(locator, clock));
        if (cache)
            opened.push_back(cache);
        return cache;
    }
    void TearDown() override
    {
        // A test that closes a cache itself in order to reopen the file also clears this list, so
        // that just the caches still in use are closed here.
        for (const auto &cache : opened)
            test::waitFor(cache->close());
    }
    bool exists(const QString &name) const { return QFileInfo::exists(folder.filePath(name)); }

    test::CacheFolder folder;
    CacheLocator locator = folder.locator();
    // Stands still unless a test advances it, so a copy made by open() gets the name in kCopy:
    // 08:05:09.042 becomes 08-05-09.042.
    FakeClock clock{*parseIso8601(QStringLiteral("2026-03-01T08:05:09.042Z"))};
    std::vector<std::shared_ptr<CacheDatabase>> opened;
};

} // namespace

TEST_F(CacheDatabaseTest, NewFileIsBuiltAndWritable)
{
    auto cache = open();
    ASSERT_TRUE(cache);
    const int version = test::waitFor(
        cache->database()->run([](SqliteConnection &c) { return c.userVersion(); }));
    EXPECT_EQ(version, kCacheSchemaVersion);
    // The write probe leaves nothing behind.
    EXPECT_EQ(test::countRows(*cache->database(),
                              "SELECT count(*) FROM sqlite_master WHERE name = '_write_probe'"),
              0);
    EXPECT_TRUE(folder.events().isEmpty());
}

TEST_F(CacheDatabaseTest, FileOfANewerSchemaIsLeftUntouchedAndNoCacheRuns)
{
    test::buildFile(folder.databasePath(), [](SqliteConnection &c) {
        c.exec("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1);");
        c.setUserVersion(kCacheSchemaVersion + 1);
    });
    const QByteArray before = test::readBytes(folder.databasePath());
    // The listing is compared as well as the bytes, since a leftover side file or a quarantined
    // copy would not show in the database file itself.
    const QStringList files = folder.files();

    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(test::readBytes(folder.databasePath()), before);
    EXPECT_EQ(folder.files(), files);
    EXPECT_TRUE(folder.events().isEmpty());
}

TEST_F(CacheDatabaseTest, FileThatRefusesWritesIsKeptAndNoCacheRuns)
{
    // A current file whose probe table rejects the probe's row: it opens and migrates, but the
    // write probe fails.
    test::buildFile(folder.databasePath(), [](SqliteConnection &c) {
        migrateCache(c, 0, kCacheSchemaVersion);
        c.exec("CREATE TABLE _write_probe (x INTEGER CHECK (x <> 1))");
        c.exec("INSERT INTO accounts VALUES ('w1:u1', 'w1', 'u1', 5)");
    });

    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(folder.events(),
              QStringList({"cache.write_refused schema=" + QString::number(kCacheSchemaVersion)}));
    // A refused write is no sign of damage, so the file must stay in place with its rows. The
    // account inserted above is read back through a read-only connection, which cannot alter what
    // is being checked.
    EXPECT_FALSE(folder.files().join(' ').contains(".broken-"));
    auto kept = test::waitFor(SqliteDatabase::open(folder.databasePath(), SqliteDatabase::Mode::ReadOnly));
    EXPECT_EQ(test::countRows(*kept, "SELECT count(*) FROM accounts"), 1);
    test::waitFor(kept->close());
}

TEST_F(CacheDatabaseTest, NoFolderMeansNoCache)
{
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. Without
    // it the exception would leave the call itself instead of being stored in the task and
    // rethrown when the task is awaited.
    locator = [](QString) -> QCoro::Task<CacheLocation> {
        throw std::runtime_error("no application-support folder");
        co_return CacheLocation{};
    };
    EXPECT_EQ(open(), nullptr);
}

TEST_F(CacheDatabaseTest, FileThatIsNotADatabaseIsQuarantinedAndAFreshFileBuilt)
{
    test::writeBytes(folder.databasePath(), kGarbage);
    // SQLite itself resets or removes the side files of a file it fails to open, so what is left
    // of them to move depends on it; moving them is checked on the quarantine itself below.
    test::writeBytes(folder.databasePath() + "-wal", "wal bytes");
    test::writeBytes(folder.databasePath() + "-shm", "shm bytes");

    auto cache = open();
    ASSERT_TRUE(cache);
    EXPECT_EQ(test::readBytes(folder.filePath(kCopy)), kGarbage);
    // The marker stands for a completed carry. Nothing could be read from this copy, which is also
    // why the event below says complete=false although left is 0.
    EXPECT_FALSE(exists(kCopy + ".salvaged"));
    const int version = test::waitFor(
        cache->database()->run([](SqliteConnection &c) { return c.userVersion(); }));
    EXPECT_EQ(version, kCacheSchemaVersion);
    EXPECT_EQ(folder.events(),
              QStringList({kQuarantined + kCopy,
                           "cache.outbox_carried moved=0 left=0 complete=false"}));
}

TEST_F(CacheDatabaseTest, AHeaderThatFailsOnlyWhenTheSchemaIsReadAgainIsQuarantined)
{
    // Found by fuzzing: a text-encoding field of 64 in the header (low bits unset, read as
    // UTF-8) passes the first schema read, and every statement after a rollback of a schema
    // change fails.
    ASSERT_TRUE(open());
    // Closing the last connection lets SQLite fold the write-ahead log into the main file, so the
    // bytes changed below are the ones the next open reads.
    test::waitFor(opened.back()->close());
    opened.clear();
    QByteArray file = test::readBytes(folder.databasePath());
    ASSERT_GT(file.size(), 60);
    // The encoding field is a big-endian number in bytes 56 to 59, so 0x40 in its last byte gives
    // 64. The size check above keeps the index inside the array.
    file[59] = char(0x40);
    test::writeBytes(folder.databasePath(), file);

    auto cache = open();
    ASSERT_TRUE(cache);
    EXPECT_TRUE(exists(kCopy));
    const auto tables = test::waitFor(cache->database()->run([](SqliteConnection &c) {
        return c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"),
                        {QStringLiteral("accounts")});
    }));
    EXPECT_EQ(std::get<qint64>(tables), 1);
}

TEST_F(CacheDatabaseTest, QuarantineMovesTheFileWithItsSideFiles)
{
    struct Case {
        const char *name;
        QStringList sideFiles; // suffixes present before the move
    };
    const Case cases[] = {
        {"both side files", {"-wal", "-shm"}},
        {"only the write-ahead log", {"-wal"}},
        {"no side files", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::CacheFolder caseFolder;
        const QString path = caseFolder.databasePath();
        test::writeBytes(path, kGarbage);
        for (const QString &suffix : c.sideFiles)
            test::writeBytes(path + suffix, suffix.toUtf8());

        // Called directly, without opening the database, so SQLite has no chance to touch the side
        // files first.
        const auto kept = test::waitFor(quarantineDatabase(path, clock.now()));
        ASSERT_EQ(kept, caseFolder.filePath(kCopy));
        EXPECT_EQ(test::readBytes(*kept), kGarbage);
        for (const QString suffix : {"-wal", "-shm"}) {
            // The suffix goes behind the whole copy name, timestamp included, because SQLite looks
            // for a log at the database name plus -wal. A copy separated from its log could lose
            // commits that had not reached the main file.
            EXPECT_EQ(QFileInfo::exists(*kept + suffix), c.sideFiles.contains(suffix));
            EXPECT_FALSE(QFileInfo::exists(path + suffix));
        }
        EXPECT_FALSE(QFileInfo::exists(path));
        // Nothing left to move: nothing is quarantined.
        EXPECT_EQ(test::waitFor(quarantineDatabase(path, clock.now())), std::nullopt);
    }
}

// Damaged copies of several versions: what is carried into the fresh file, and what is reported.
TEST_F(CacheDatabaseTest, OutboxIsCarriedOutOfAQuarantinedCopy)
{
    struct Case {
        const char *name;
        std::function<void(SqliteConnection &)> build;
        const char *carried; // the "cache.outbox_carried" facts
        // Whether the copy gets its marker; in these cases that goes together with complete=true.
        bool salvaged;
        std::function<void(SqliteDatabase &)> check;
    };
    const Case cases[] = {
        {"version 4 without partitions (step 5 fails on a stray table)",
         [](SqliteConnection &c) {
             migrateCache(c, 0, 4);
             insertAccountAndLegacyOutbox(c);
             // A column name that must not shape the carried SQL.
             c.exec("ALTER TABLE outbox ADD COLUMN \"x\"\") VALUES (1); DROP TABLE accounts; --\" TEXT");
             c.exec("CREATE TABLE durable_outbox_operations (operation_id TEXT)");
         },
         "moved=0 left=0 complete=true", true,
         [](SqliteDatabase &db) {
             // The extra column's name contains a quote, written doubled in the SQL. Pasted
             // unescaped into an INSERT, it would close the column list and go on to DROP TABLE
             // accounts; the surviving row shows that it did not. The legacy message is carried
             // too, yet moved stays 0 because that number counts durable operations.
             EXPECT_EQ(test::countRows(db, "SELECT count(*) FROM accounts WHERE account_key = 'w1:u1'"), 1);
             EXPECT_EQ(test::countRows(db, "SELECT count(*) FROM outbox WHERE payload = '{\"text\":\"hi\"}'"), 1);
         }},
        {"version 6 without partitions (step 7 fails)",
         [](SqliteConnection &c) {
             migrateCache(c, 0, 6);
             insertAccountAndLegacyOutbox(c);
             // Unlike the version 4 file, this one has lost a table that its version should have.
             // That stops the carry as well as step 7, so even the readable account and legacy
             // message stay out of the fresh file.
             c.exec("DROP TABLE outbox_partitions");
         },
         "moved=0 left=0 complete=false", false,
         [](SqliteDatabase &db) {
             EXPECT_EQ(test::countRows(db, "SELECT count(*) FROM accounts"), 0);
             EXPECT_EQ(test::countRows(db, "SELECT count(*) FROM outbox"), 0);
         }},
        {"version 10 without chats, three operations",
         [](SqliteConnection &c) {
             migrateCache(c, 0, 10);
             insertAccountAndLegacyOutbox(c);
             // Generation 2 is the latest and generation 0 an older one. The counter of 99 for
             // chat c1 does not match the operations below, which reach ordinal 4, and c2 gets no
             // counter.
             c.exec("INSERT INTO outbox_partitions VALUES ('s1', 'w1', 0, 0, 1), ('s1', 'w1', 2, 1, 2);"
                    "INSERT INTO outbox_chat_ordinals VALUES ('s1', 'w1', 2, 'c1', 99);");
             insertOperation(c, "op1", 2, "c1", 1);
             insertOperation(c, "op2", 2, "c1", 4);
             insertOperation(c, "op3", 2, "c2", 2);
             c.exec("INSERT INTO durable_outbox_dependencies VALUES ('op2', 'op1');"
                    "INSERT INTO durable_outbox_moved_sends VALUES ('op3', 'w0');"
                    "INSERT INTO durable_outbox_legacy_migrations VALUES ('s1', 'w1', 'k0', 'op1');"
                    "DROP TABLE chats;");
         },
         "moved=3 left=0 complete=true", true,
         [](SqliteDatabase &db) {
             EXPECT_EQ(test::countRows(db, "SELECT count(*) FROM durable_outbox_operations"), 3);
             EXPECT_EQ(test::countRows(db, "SELECT count(*) FROM durable_outbox_dependencies"), 1);
             EXPECT_EQ(test::countRows(db, "SELECT count(*) FROM durable_outbox_moved_sends"), 1);
             EXPECT_EQ(test::countRows(db, "SELECT count(*) FROM durable_outbox_legacy_migrations"), 1);
             // Counters are worked out from the carried operations, not copied. Chat c1 holds
             // ordinals 1 and 4, so its next is 5 and not 99; c2 holds 2, so its next is 3. Here
             // countRows returns the selected value, not a number of rows.
             EXPECT_EQ(test::countRows(db, "SELECT next_ordinal FROM outbox_chat_ordinals "
                                           "WHERE generation = 2 AND chat_id = 'c1'"), 5);
             EXPECT_EQ(test::countRows(db, "SELECT next_ordinal FROM outbox_chat_ordinals "
                                           "WHERE generation = 2 AND chat_id = 'c2'"), 3);
             // The highest carried generation is 2, so the next free one is 3.
             EXPECT_EQ(test::countRows(db, "SELECT next_generation FROM "
                                           "durable_outbox_generation_counters "
                                           "WHERE account_subject = 's1' AND workspace_id = 'w1'"), 3);
             EXPECT_EQ(test::countRows(db, "SELECT count(*) FROM outbox"), 1);
         }},
        {"version 10 whose operation has no partition",
         [](SqliteConnection &c) {
             migrateCache(c, 0, 10);
             insertAccountAndLegacyOutbox(c);
             // With enforcement on, the insert below would be rejected, as no partition of
             // generation 7 exists. The carry then meets an operation it cannot place, which is
             // reported as left=1.
             c.exec("PRAGMA foreign_keys = OFF");
             insertOperation(c, "op1", 7, "c1", 1);
             c.exec("DROP TABLE chats");
         },
         "moved=0 left=1 complete=false", false,
         [](SqliteDatabase &db) {
             // One transaction: nothing of the failed carry stays.
             EXPECT_EQ(test::countRows(db, "SELECT count(*) FROM accounts"), 0);
             EXPECT_EQ(test::countRows(db, "SELECT count(*) FROM durable_outbox_operations"), 0);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::CacheFolder caseFolder;
        test::buildFile(caseFolder.databasePath(), c.build);

        auto cache = test::waitFor(CacheDatabase::open(caseFolder.locator(), clock));
        ASSERT_TRUE(cache);
        EXPECT_TRUE(QFileInfo::exists(caseFolder.filePath(kCopy)));
        EXPECT_EQ(QFileInfo::exists(caseFolder.filePath(kCopy + ".salvaged")), c.salvaged);
        EXPECT_EQ(caseFolder.events(),
                  QStringList({kQuarantined + kCopy,
                               QStringLiteral("cache.outbox_carried ") + c.carried}));
        c.check(*cache->database());
        // These caches are not in the fixture's list, so each is closed here, before the folder of
        // its case goes away.
        test::waitFor(cache->close());
    }
}

TEST_F(CacheDatabaseTest, QuarantinePrunesOnlySalvagedCopies)
{
    const QString marked = QStringLiteral("quillora-cache.db.broken-2025-01-01T00-00-00.000Z");
    const QString unmarked = QStringLiteral("quillora-cache.db.broken-2025-02-01T00-00-00.000Z");
    const QString foreign = QStringLiteral("other.db.broken-2025-01-01T00-00-00.000Z");
    // Three groups: a copy with its marker, one without, and one of another database. Only the
    // first may go, along with its side files and marker; without a marker nothing says that a
    // copy's messages were carried.
    for (const QString &name : {marked, marked + "-wal", marked + "-shm", marked + ".salvaged",
                                unmarked, unmarked + "-wal", foreign, foreign + ".salvaged"}) {
        test::writeBytes(folder.filePath(name), "x");
    }
    test::writeBytes(folder.databasePath(), kGarbage);

    ASSERT_TRUE(open());
    for (const QString &gone : {marked, marked + "-wal", marked + "-shm", marked + ".salvaged"})
        EXPECT_FALSE(exists(gone)) << gone.toStdString();
    for (const QString &kept : {unmarked, unmarked + "-wal", foreign, foreign + ".salvaged", kCopy})
        EXPECT_TRUE(exists(kept)) << kept.toStdString();
}

TEST_F(CacheDatabaseTest, RegisterAccountRecordsOnceAndRefreshesTheTime)
{
    auto cache = open();
    ASSERT_TRUE(cache);
    EXPECT_EQ(CacheDatabase::accountKey("w1", "u1"), "w1:u1");
    test::waitFor(cache->registerAccount("w1", "u1"));
    // The second call comes 5 seconds later, so the single row must show 08:05:14.042 in
    // updated_at; a time kept from the first call would be 5000 ms behind.
    clock.advance(std::chrono::seconds(5));
    test::waitFor(cache->registerAccount("w1", "u1"));

    const auto rows = test::waitFor(cache->database()->run([](SqliteConnection &c) {
        return c.query("SELECT * FROM accounts");
    }));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("account_key"), "w1:u1");
    EXPECT_EQ(rows[0].text("workspace_id"), "w1");
    EXPECT_EQ(rows[0].text("user_id"), "u1");
    EXPECT_EQ(rows[0].integer("updated_at"), clock.now().millis());
}

TEST_F(CacheDatabaseTest, AccountAttachRunsAsGuardedWork)
{
    auto cache = open();
    ASSERT_TRUE(cache);
    // The closure is a named variable because the coroutine still reads the captured cache through
    // it after the first co_await, so it has to live until the task ends.
    auto attach = [cache](GuardScope scope) -> QCoro::Task<int> {
        co_await cache->registerAccount("w1", "u1");
        // Nested guarded work hands the token on and runs at once, even after a seal.
        cache->seal();
        auto nested = [](GuardScope) -> QCoro::Task<int> { co_return 1; };
        // Passing scope is what lets this through. Work started without it is refused after the
        // seal, as the second guard(attach) below shows.
        co_return co_await cache->guard(scope, nested);
    };
    auto running = cache->guard(attach);
    EXPECT_EQ(test::waitFor(std::move(running)), 1);
    EXPECT_TRUE(test::waitFor(cache->waitForQuiet()));
    EXPECT_THROW(test::waitFor(cache->guard(attach)), CacheSealedException);
    cache->unseal();
    EXPECT_EQ(test::countRows(*cache->database(), "SELECT count(*) FROM accounts"), 1);
}

TEST_F(CacheDatabaseTest, ForgetAccountRemovesOnlyThatAccountsRows)
{
    auto cache = open();
    ASSERT_TRUE(cache);
    test::waitFor(cache->registerAccount("w1", "u1"));
    test::waitFor(cache->registerAccount("w1", "u2"));
    test::waitFor(cache->database()->run([](SqliteConnection &c) {
        for (const QString key : {"w1:u1", "w1:u2"}) {
            // Each statement adds one row for the current key, so after the removal a table must
            // count 0 for w1:u1 and 1 for w1:u2. A new table with an account_key is covered only
            // if it is added both here and to the list below.
            const char *statements[] = {
                "INSERT INTO chats (account_key, chat_id, payload) VALUES (?, 'c1', '{}')",
                "INSERT INTO account_cursors VALUES (?, 'cur', 1, 1)",
                "INSERT INTO messages VALUES (?, 'c1', 'm1', 1, 1, '{}')",
                "INSERT INTO chat_cursors VALUES (?, 'c1', 'cur', 1, 1)",
                "INSERT INTO delivery_reports VALUES (?, 'c1', 1)",
                "INSERT INTO outbox VALUES (?, 'k1', 'c1', '{}', 0, 1)",
                "INSERT INTO gazebos VALUES (?, 'g1', '{}')",
                "INSERT INTO gazebo_recovery VALUES (?, 'cur', 1, 1)",
                "INSERT INTO gazebo_seen_events VALUES (?, 'e1')",
                "INSERT INTO invite_links VALUES (?, 'i1', 'https://x', 1)",
                "INSERT INTO recent_gifs VALUES (?, 'a1', '{}', 1)",
            };
            for (const char *sql : statements)
                c.execute(sql, {key});
        }
        c.exec("INSERT INTO outbox_partitions (account_subject, workspace_id, generation, "
               "is_latest, created_at) VALUES ('s1', 'w1', 0, 1, 1)");
        insertOperation(c, "op1", 0, "c1", 1);
    }));

    test::waitFor(cache->forgetAccount("w1:u1"));

    const char *tables[] = {"accounts", "chats", "account_cursors", "messages", "chat_cursors",
                            "delivery_reports", "outbox", "gazebos", "gazebo_recovery",
                            "gazebo_seen_events", "invite_links", "recent_gifs"};
    for (const char *table : tables) {
        SCOPED_TRACE(table);
        const QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE account_key = ?").arg(table);
        EXPECT_EQ(test::countRows(*cache->database(), sql, {QString("w1:u1")}), 0);
        EXPECT_EQ(test::countRows(*cache->database(), sql, {QString("w1:u2")}), 1);
    }
    // The durable outbox is keyed by account subject and workspace, not by account_key, so
    // forgetting an account must leave these unsent messages and their partition alone.
    EXPECT_EQ(test::countRows(*cache->database(), "SELECT count(*) FROM durable_outbox_operations"), 1);
    EXPECT_EQ(test::countRows(*cache->database(), "SELECT count(*) FROM outbox_partitions"), 1);
}

namespace {

void insertPartition(SqliteConnection &c, const QString &subject, const QString &workspace,
                     qint64 generation, bool latest)
{
    c.execute(QStringLiteral("INSERT INTO outbox_partitions (account_subject, workspace_id, "
                             "generation, is_latest, created_at) VALUES (?, ?, ?, ?, 1)"),
              {subject, workspace, generation, qint64(latest ? 1 : 0)});
}

// Like insertOperation, but with a free subject and workspace and the chat fixed at c1. The
// partition has to be in place first here too.
void insertOperationOf(SqliteConnection &c, const QString &id, const QString &subject,
                       const QString &workspace, qint64 generation, qint64 ordinal)
{
    c.execute(QStringLiteral(
                  "INSERT INTO durable_outbox_operations (operation_id, kind, resource_id, "
                  "account_subject, workspace_id, account_generation, chat_id, enqueue_ordinal, "
                  "payload, payload_version, fingerprint, fingerprint_version, state, created_at, "
                  "updated_at) VALUES (?, 'message', ?, ?, ?, ?, 'c1', ?, '{}', 1, 'f', 1, "
                  "'queued', 1, 1)"),
              {id, id, subject, workspace, generation, ordinal});
}

// The account, workspace, generation and ordinal of each operation, by identifier.
QMap<QString, QString> placesOf(SqliteDatabase &database)
{
    return test::waitFor(database.run([](SqliteConnection &c) {
        QMap<QString, QString> places;
        // The map sorts by operation id, so comparisons do not depend on the order of the rows.
        // Subject s1, workspace w1, generation 0 and ordinal 2 become s1/w1/0#2.
        for (const SqlRow &row : c.query(QStringLiteral(
                 "SELECT operation_id, account_subject, workspace_id, account_generation, "
                 "enqueue_ordinal FROM durable_outbox_operations")))
            places.insert(*row.text("operation_id"),
                          QStringLiteral("%1/%2/%3#%4")
                              .arg(*row.text("account_subject"), *row.text("workspace_id"))
                              .arg(*row.integer("account_generation"))
                              .arg(*row.integer("enqueue_ordinal")));
        return places;
    }));
}

class CacheDiskFaultTest : public CacheDatabaseTest {
protected:
    void TearDown() override
    {
        // Writes must work again before the base class closes its caches, even if a test ended
        // early with the fault still switched on.
        disk.heal();
        CacheDatabaseTest::TearDown();
    }
    test::FaultySqliteVfs &disk = test::FaultySqliteVfs::installed();
};

} // namespace

TEST_F(CacheDatabaseTest, CommitsAreWrittenThroughToTheDisk)
{
    auto cache = open();
    ASSERT_TRUE(cache);
    // In write-ahead-log mode this level syncs the log at each commit. One level lower, a power
    // cut could take the last commits, and with them messages already put in the outbox.
    EXPECT_EQ(test::countRows(*cache->database(), "PRAGMA synchronous"), 2); // FULL
}

TEST_F(CacheDiskFaultTest, ADiskFaultWhileOpeningKeepsTheFileWithItsOutbox)
{
    struct Case {
        const char *name;
        int code;
        int version; // of the file: one of the build before is migrated, which writes
        QString event;
    };
    const QString refused = "cache.write_refused schema=" + QString::number(kCacheSchemaVersion);
    // An older file has to be migrated, so the fault strikes there and the event carries SQLite's
    // code: 13 for a full disk, 778 for a failed write, which is the I/O error 10 plus 3 times
    // 256. A current file needs no migration; its write probe is what fails, hence the other
    // event.
    const Case cases[] = {
        {"a full disk while migrating", SQLITE_FULL, kCacheSchemaVersion - 1,
         "cache.unavailable reason=disk_full sqlite=13"},
        {"a failing disk while migrating", SQLITE_IOERR_WRITE, kCacheSchemaVersion - 1,
         "cache.unavailable reason=disk_error sqlite=778"},
        {"a full disk under a current file", SQLITE_FULL, kCacheSchemaVersion, refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::CacheFolder caseFolder;
        const auto fill = [](SqliteConnection &db) {
            insertPartition(db, "s1", "w1", 0, true);
            insertOperationOf(db, "op1", "s1", "w1", 0, 1);
        };
        // The older file is built by migrating straight to its version, since CacheDatabase::open
        // would bring it up to the current one.
        if (c.version < kCacheSchemaVersion) {
            test::buildFile(caseFolder.databasePath(), [&](SqliteConnection &db) {
                migrateCache(db, 0, c.version);
                fill(db);
            });
        } else { // as the application left it, in write-ahead-log mode
            auto current = test::waitFor(CacheDatabase::open(caseFolder.locator(), clock));
            ASSERT_TRUE(current);
            test::waitFor(current->database()->run(fill));
            test::waitFor(current->close());
        }
        const QByteArray before = test::readBytes(caseFolder.databasePath());

        disk.failWrites(c.code);
        const CacheOpening opening =
            test::waitFor(CacheDatabase::openReporting(caseFolder.locator(), clock));
        disk.heal();
        EXPECT_FALSE(opening.database);
        ASSERT_TRUE(opening.unavailable);
        // A full disk is told apart even in the third case, whose event does not mention it.
        EXPECT_EQ(opening.unavailable->diskFull(), c.code == SQLITE_FULL);
        EXPECT_EQ(caseFolder.events(), QStringList({c.event}));
        EXPECT_FALSE(caseFolder.files().join(' ').contains(".broken-"));
        // Unchanged bytes mean that the broken-off migration left no trace in the file.
        EXPECT_EQ(test::readBytes(caseFolder.databasePath()), before);

        // The disk recovered: the same file opens, migrated, with its outbox.
        auto cache = test::waitFor(CacheDatabase::open(caseFolder.locator(), clock));
        ASSERT_TRUE(cache);
        EXPECT_EQ(test::countRows(*cache->database(),
                                  "SELECT count(*) FROM durable_outbox_operations"),
                  1);
        test::waitFor(cache->close());
    }
}

TEST_F(CacheDatabaseTest, ADamagedFileThatCannotBeMovedAsideIsKept)
{
    test::writeBytes(folder.databasePath(), kGarbage);
    // Something holds the quarantine name: the move fails.
    ASSERT_TRUE(QDir(folder.path()).mkpath(kCopy + "/held"));

    const CacheOpening opening = test::waitFor(CacheDatabase::openReporting(locator, clock));
    EXPECT_FALSE(opening.database);
    ASSERT_TRUE(opening.unavailable);
    EXPECT_EQ(opening.unavailable->reason, "not_moved");
    // No fresh file may be built while the damaged one still has the name, or its contents would
    // be lost. The cache stays off instead, and the event says kept=no where the copy's name would
    // stand.
    EXPECT_EQ(test::readBytes(folder.databasePath()), kGarbage);
    EXPECT_EQ(folder.events(),
              QStringList({kQuarantined + "no", "cache.unavailable reason=not_moved"}));
}

TEST_F(CacheDatabaseTest, ACopyAnEarlierStartCouldNotCarryIsCarriedAtTheNextStart)
{
    // The file in use: the account's partition with one message of its own in chat c1.
    auto cache = open();
    ASSERT_TRUE(cache);
    test::waitFor(cache->database()->run([](SqliteConnection &c) {
        insertPartition(c, "s1", "w1", 0, true);
        insertOperationOf(c, "live1", "s1", "w1", 0, 1);
        c.exec("INSERT INTO outbox_chat_ordinals VALUES ('s1', 'w1', 0, 'c1', 2)");
    }));
    test::waitFor(cache->close());
    opened.clear();
    // A copy an earlier start moved aside and could not carry (the disk was full): the same
    // account's older partition, and another account that the file in use does not know.
    const QString copy = QStringLiteral("quillora-cache.db.broken-2026-02-01T00-00-00.000Z");
    test::buildFile(folder.filePath(copy), [](SqliteConnection &c) {
        migrateCache(c, 0, kCacheSchemaVersion);
        // Generation 3 here, but 0 in the file in use: these messages have to be renumbered into
        // the live partition instead of bringing their own along. Subject s2 has no partition
        // there, so its message keeps its place.
        insertPartition(c, "s1", "w1", 3, true);
        insertOperationOf(c, "old1", "s1", "w1", 3, 1);
        insertOperationOf(c, "old2", "s1", "w1", 3, 2);
        insertPartition(c, "s2", "w9", 0, true);
        insertOperationOf(c, "other", "s2", "w9", 0, 1);
    });

    cache = open();
    ASSERT_TRUE(cache);
    EXPECT_FALSE(cache->hasStrandedOutbox());
    EXPECT_TRUE(exists(copy + ".salvaged"));
    // The three moved are old1, old2 and other. The event names the copy, and no quarantine event
    // stands beside it, because this start did not move a file aside.
    EXPECT_EQ(folder.events(),
              QStringList({"cache.outbox_carried moved=3 left=0 complete=true copy=" + copy}));
    // The account's older messages follow its own, in their order.
    const QMap<QString, QString> expected = {{"live1", "s1/w1/0#1"},
                                             {"old1", "s1/w1/0#2"},
                                             {"old2", "s1/w1/0#3"},
                                             {"other", "s2/w9/0#1"}};
    // live1 keeps ordinal 1, so old1 and old2 go from 1 and 2 to 2 and 3, and the next ordinal of
    // the chat becomes 4.
    EXPECT_EQ(placesOf(*cache->database()), expected);
    EXPECT_EQ(test::countRows(*cache->database(),
                              "SELECT next_ordinal FROM outbox_chat_ordinals WHERE "
                              "account_subject = 's1' AND generation = 0 AND chat_id = 'c1'"),
              4);
    test::waitFor(cache->close());
    opened.clear();

    // Its marker lost, the copy is not carried a second time.
    QFile::remove(folder.filePath(copy + ".salvaged"));
    // Without the marker the copy is looked at again, so operations that are already there must
    // neither be added twice nor get new ordinals. The marker is then written anew.
    cache = open();
    ASSERT_TRUE(cache);
    EXPECT_EQ(placesOf(*cache->database()), expected);
    EXPECT_TRUE(exists(copy + ".salvaged"));
}

TEST_F(CacheDatabaseTest, DamageFoundWhileRunningMovesTheFileAsideAtTheNextStart)
{
    auto cache = open();
    ASSERT_TRUE(cache);
    const qint64 offset = test::waitFor(cache->database()->run([](SqliteConnection &c) {
        insertPartition(c, "s1", "w1", 0, true);
        insertOperationOf(c, "op1", "s1", "w1", 0, 1);
        // Moves the log into the main file and empties it; otherwise the page damaged below might
        // still be read from the log. A busy of 0 confirms that nothing held the checkpoint back.
        const auto checkpoint = c.query("PRAGMA wal_checkpoint(TRUNCATE)");
        EXPECT_EQ(checkpoint.at(0).integer("busy"), 0);
        const qint64 page = std::get<qint64>(
            c.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'messages'"));
        // SQLite numbers pages from 1, so with 4096-byte pages a root page of 5 would start at 4 *
        // 4096 = 16384.
        return (page - 1) * std::get<qint64>(c.scalar("PRAGMA page_size"));
    }));
    {
        QFile file(folder.databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(offset));
        // Overwrites the start of the page, where SQLite keeps the page type and cell layout. 0x5a
        // is no valid type, so reading the table fails instead of returning wrong rows.
        file.write(QByteArray(512, char(0x5a)));
    }
    // A timeline read meets the damage; its store swallows the failure, as cache stores do.
    test::waitFor(cache->database()->run([](SqliteConnection &c) {
        // Frees pages held in SQLite's own cache, so that the query has to fetch the damaged page
        // from the file.
        c.exec("PRAGMA shrink_memory");
        try {
            c.query("SELECT payload FROM messages");
            ADD_FAILURE() << "the damage was not met";
        } catch (const SqliteException &) {
        }
    }));
    test::waitFor(cache->close());
    opened.clear();
    // The exception never left the work above, so this marker has to come from the database
    // noticing the error by itself. The file is moved at the next start, not while in use.
    EXPECT_TRUE(exists("quillora-cache.db.damaged"));

    cache = open();
    ASSERT_TRUE(cache);
    EXPECT_TRUE(exists(kCopy));
    // A marker left behind would condemn the fresh file at the following start as well.
    EXPECT_FALSE(exists("quillora-cache.db.damaged"));
    // The damage hit the messages table, so the outbox could still be read from the copy.
    EXPECT_EQ(test::countRows(*cache->database(), "SELECT count(*) FROM durable_outbox_operations"),
              1);
}
