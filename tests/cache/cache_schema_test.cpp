/*
 * Checks the layout of the cache's SQLite file and the steps that bring older files up to it.
 * Tests of older files first build one at a chosen version with test::buildFile and migrateCache,
 * add rows that fit that version, then migrate it and look at the result by SQL. The other tests
 * open an empty folder and send statements that SQLite must accept or refuse. The fixture shares
 * one folder, one fake clock and one open cache. A prepared file has to be written before open(),
 * because opening is what migrates it.
 */
#include "cache_test_support.h"
#include "core/storage/sqlite_exception.h"
#include "features/cache/data/cache_schema.h"

#include <sqlite3.h>

using namespace quillora;

namespace {

// The result is sorted by name, so expected lists must be in SQLite's byte order:
// "account_cursors" comes before "accounts" because '_' sorts below 's'. The NOT LIKE part drops
// SQLite's own objects, such as the automatic indexes behind primary keys, and leaves those the
// schema creates by name.
QStringList names(SqliteDatabase &db, const QString &type)
{
    return test::waitFor(db.run([type](SqliteConnection &c) {
        QStringList result;
        for (const auto &row : c.query("SELECT name FROM sqlite_master WHERE type = ? "
                                       "AND name NOT LIKE 'sqlite_%' ORDER BY name",
                                       {type}))
            result << *row.text("name");
        return result;
    }));
}

// Runs one statement; gives the SQLite failure text, or an empty text when it succeeded.
QString tryExec(SqliteDatabase &db, const QString &sql)
{
    // The exception is caught inside the callback and returned as text, so a refused statement is
    // an ordinary value that tests can compare or search. Some callers pass several statements
    // separated by semicolons and expect an empty text only when none of them failed.
    return test::waitFor(db.run([sql](SqliteConnection &c) {
        try {
            c.exec(sql);
            return QString();
        } catch (const SqliteException &error) {
            return error.message();
        }
    }));
}

// The value tuples in the tests below give twenty values in exactly this order. Naming the columns
// lets the same prefix work while columns left out, such as result_json, take their default.
const char *kOperationColumns =
    "INSERT INTO durable_outbox_operations (operation_id, kind, resource_id, legacy_identity, "
    "account_subject, workspace_id, account_generation, chat_id, enqueue_ordinal, payload, "
    "payload_version, fingerprint, fingerprint_version, state, lease_owner, lease_expires_at, "
    "last_failure_retryable, progress, created_at, updated_at) VALUES ";

// The partition columns of every schema version from 5 on (`user_id` came later).
const QString kPartitionColumns = QStringLiteral(
    "INSERT INTO outbox_partitions (account_subject, workspace_id, generation, is_latest, "
    "created_at) VALUES ");

// The cache pointer stays null until a test calls open(), so db() may be used only after that.
// Tests therefore write ASSERT_TRUE(open()), which ends the test before a null pointer could be
// followed.
class CacheSchemaTest : public ::testing::Test {
protected:
    std::shared_ptr<CacheDatabase> open()
    {
        // The result is both kept, for db() and TearDown(), and returned, so that the caller can
        // assert on it.
        cache = test::waitFor(CacheDatabase::open(folder.locator(), clock));
        return cache;
    }
    void TearDown() override
    {
        // Some tests never open the cache and work on the file through SqliteDatabase directly, so
        // there may be nothing to close here.
        if (cache)
            test::waitFor(cache->close());
    }
    SqliteDatabase &db() { return *cache->database(); }

    // Members are destroyed in reverse order, so the cache pointer is released first and the
    // temporary folder goes last.
    test::CacheFolder folder;
    FakeClock clock;
    std::shared_ptr<CacheDatabase> cache;
};

} // namespace

TEST_F(CacheSchemaTest, NewFileHasTheWholeSchema)
{
    ASSERT_TRUE(open());
    // A new table must be added here and also to the number 20 that the test of version 2 files
    // expects.
    EXPECT_EQ(names(db(), "table"),
              QStringList({"account_cursors", "accounts", "chat_cursors", "chats",
                           "delivery_reports", "durable_outbox_dependencies",
                           "durable_outbox_generation_counters", "durable_outbox_legacy_migrations",
                           "durable_outbox_metadata", "durable_outbox_moved_sends",
                           "durable_outbox_operations", "gazebo_recovery", "gazebo_seen_events",
                           "gazebos", "invite_links", "messages", "outbox", "outbox_chat_ordinals",
                           "outbox_partitions", "recent_gifs"}));
    // Only indexes with a CREATE INDEX statement of their own appear, since names() leaves out the
    // automatic ones.
    EXPECT_EQ(names(db(), "index"),
              QStringList({"chats_by_parent", "durable_outbox_dependents", "durable_outbox_due",
                           "durable_outbox_legacy_identity", "durable_outbox_open_by_chat",
                           "messages_by_position", "outbox_by_chat", "outbox_latest_partition"}));
    EXPECT_EQ(names(db(), "trigger"),
              QStringList({"chats_threads_follow_parent", "durable_outbox_immutable"}));
    EXPECT_EQ(test::countRows(db(), "SELECT count(*) FROM pragma_table_info('outbox_partitions') "
                                    "WHERE name = 'user_id' AND type = 'TEXT'"),
              1);
    const auto metadata = test::waitFor(db().run([](SqliteConnection &c) {
        return c.query("SELECT key, value FROM durable_outbox_metadata");
    }));
    // A fatal check, because the next lines read element 0. This stored value is a row of the
    // outbox's own metadata table and is separate from the file's user_version, which other tests
    // compare with kCacheSchemaVersion.
    ASSERT_EQ(metadata.size(), 1u);
    EXPECT_EQ(metadata[0].text("key"), "schema_version");
    EXPECT_EQ(metadata[0].text("value"), "1");
}

namespace {

// Every object of the file as SQLite keeps it, for comparing two files' layouts.
QStringList layout(SqliteDatabase &db)
{
    // Sorting by type and name makes the result independent of the order in which objects were
    // created. The sql text is compared as SQLite stores it, so a table altered by a step must end
    // with the same wording as in a new file, not merely the same columns. Automatic indexes have
    // a NULL sql, hence the empty text.
    return test::waitFor(db.run([](SqliteConnection &c) {
        QStringList result;
        for (const auto &row : c.query("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                       "ORDER BY type, name"))
            result << QStringList({*row.text("type"), *row.text("name"), *row.text("tbl_name"),
                                   row.text("sql").value_or(QString())})
                          .join(u'|');
        return result;
    }));
}

} // namespace

TEST_F(CacheSchemaTest, FilesOfEveryOlderVersionEndWithTheLayoutOfANewFile)
{
    // The new file lives in the fixture's folder and stays open as the reference, while each older
    // version gets a folder of its own.
    ASSERT_TRUE(open());
    const QStringList fresh = layout(db());
    // Version 0 is a file on which no step has run. The loop ends one below kCacheSchemaVersion,
    // so a newly added step is covered without changing this test.
    for (int version = 0; version < kCacheSchemaVersion; ++version) {
        SCOPED_TRACE(version);
        // Constructing a CacheFolder points the diagnostics log at that folder, so events() below
        // sees only this case. Its destructor clears the setting and does not give it back to the
        // fixture's folder.
        test::CacheFolder caseFolder;
        test::buildFile(caseFolder.databasePath(), [version](SqliteConnection &c) {
            migrateCache(c, 0, version);
            // The accounts and outbox tables exist only once step 1 has run, so the version 0 file
            // stays without rows and the row count below expects 0 for it and 1 for the others.
            if (version >= 1)
                c.exec("INSERT INTO accounts VALUES ('w1:u1', 'w1', 'u1', 1);"
                       "INSERT INTO outbox VALUES ('w1:u1', 'k1', 'c1', '{}', 0, 1)");
        });
        auto migrated = test::waitFor(CacheDatabase::open(caseFolder.locator(), clock));
        ASSERT_TRUE(migrated);
        EXPECT_EQ(test::waitFor(migrated->database()->run(
                      [](SqliteConnection &c) { return c.userVersion(); })),
                  kCacheSchemaVersion);
        EXPECT_EQ(layout(*migrated->database()), fresh);
        EXPECT_EQ(test::countRows(*migrated->database(), "SELECT count(*) FROM outbox"),
                  version >= 1 ? 1 : 0);
        EXPECT_TRUE(caseFolder.events().isEmpty()); // migrated, not quarantined
        // The file is closed before caseFolder leaves scope and takes its directory away.
        test::waitFor(migrated->close());
    }
}

TEST_F(CacheSchemaTest, AFailingStepLeavesTheFileAtTheLastCompletedStep)
{
    // The file stops at version 7 and gets an index named like a table that step 10 creates. Steps
    // 8 and 9 can then run, and step 10 must fail, because SQLite keeps tables and indexes in one
    // name space.
    test::buildFile(folder.databasePath(), [](SqliteConnection &c) {
        migrateCache(c, 0, 7);
        // Step 10 cannot create its table under a name an index already has.
        c.exec("CREATE INDEX durable_outbox_moved_sends ON accounts (user_id)");
    });
    // Opened below CacheDatabase, so that the test runs the migration itself and sees the
    // exception it throws.
    auto file = test::waitFor(SqliteDatabase::open(folder.databasePath()));
    const QString failure = test::waitFor(file->run([](SqliteConnection &c) {
        try {
            migrateCache(c, 7, kCacheSchemaVersion);
            return QString();
        } catch (const SqliteException &error) {
            return error.message();
        }
    }));
    EXPECT_FALSE(failure.isEmpty());
    // Starting from 7, steps 8 and 9 completed and step 10 did not, so the version reads 9. It has
    // to be recorded with each step; written once at the end, it would still be 7, and the next
    // attempt would repeat finished steps.
    EXPECT_EQ(test::waitFor(file->run([](SqliteConnection &c) { return c.userVersion(); })), 9);
    EXPECT_EQ(test::countRows(*file, "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                     "AND name IN ('invite_links', 'recent_gifs')"),
              2);
    // The filter on type matters: the index planted above has the same name in sqlite_master and
    // would otherwise be counted.
    EXPECT_EQ(test::countRows(*file, "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                     "AND name = 'durable_outbox_moved_sends'"),
              0);
    test::waitFor(file->close());
}

TEST_F(CacheSchemaTest, OlderFilesAreMigratedWithTheirRows)
{
    // Version 2: the gazebo recovery row gets its sequence column, the account stays.
    test::buildFile(folder.databasePath(), [](SqliteConnection &c) {
        // Inserts without a column list must match the number of columns at this version exactly.
        // Here gazebo_recovery still has three; with the sequence column the same statement would
        // be refused.
        migrateCache(c, 0, 2);
        c.exec("INSERT INTO accounts VALUES ('w1:u1', 'w1', 'u1', 1);"
               "INSERT INTO gazebo_recovery VALUES ('w1:u1', 'cur', 3);"
               "DROP TABLE delivery_reports;"); // some early files lack it; step 4 adds it
    });
    ASSERT_TRUE(open());
    EXPECT_EQ(test::waitFor(db().run([](SqliteConnection &c) { return c.userVersion(); })),
              kCacheSchemaVersion);
    EXPECT_EQ(test::countRows(db(), "SELECT count(*) FROM gazebo_recovery "
                                    "WHERE cursor = 'cur' AND sequence IS NULL"), 1);
    EXPECT_EQ(test::countRows(db(), "SELECT count(*) FROM accounts"), 1);
    // The chat goes in first because delivery_reports refers to it by foreign key. That the second
    // insert works shows that the dropped table is back.
    EXPECT_EQ(tryExec(db(), "INSERT INTO chats (account_key, chat_id, payload) "
                            "VALUES ('w1:u1', 'c1', '{}');"
                            "INSERT INTO delivery_reports VALUES ('w1:u1', 'c1', 4)"),
              QString());
    // This is the length of the table list in NewFileHasTheWholeSchema, so the two change
    // together.
    EXPECT_EQ(names(db(), "table").size(), 20);
}

TEST_F(CacheSchemaTest, ChatsOfOlderFilesStayListedAndThreadsFollowTheirParentAfterStepThirteen)
{
    test::buildFile(folder.databasePath(), [](SqliteConnection &c) {
        // At version 12 a chat row has three columns. After step 13 it has a fourth, the parent
        // chat, which is why the inserts further down give four values.
        migrateCache(c, 0, 12);
        c.exec("INSERT INTO accounts VALUES ('w1:u1', 'w1', 'u1', 1);"
               "INSERT INTO chats VALUES ('w1:u1', 'c1', '{}'), ('w1:u1', 'c2', '{}');"
               "INSERT INTO messages VALUES ('w1:u1', 'c1', 'm1', 1, 1, '{}')");
    });
    ASSERT_TRUE(open());
    // Both old chats get NULL as their parent, which marks them as chats of their own and not as
    // threads.
    EXPECT_EQ(test::countRows(db(), "SELECT count(*) FROM chats WHERE parent_chat_id IS NULL"), 2);
    EXPECT_EQ(test::countRows(db(), "SELECT count(*) FROM messages"), 1);

    // A thread's row under c1 takes its window; the other chat's threads are untouched.
    EXPECT_EQ(tryExec(db(), "INSERT INTO chats VALUES ('w1:u1', 't1', '{}', 'c1'), "
                            "('w1:u1', 't2', '{}', 'c2');"
                            "INSERT INTO messages VALUES ('w1:u1', 't1', 'r1', 1, 1, '{}');"
                            "INSERT INTO chat_cursors VALUES ('w1:u1', 't1', 'cur', 1, 1);"
                            "DELETE FROM chats WHERE chat_id = 'c1'"),
              QString());
    // Four chats existed before the delete: c1, c2, t1 and t2. Deleting c1 takes its thread t1
    // along, which leaves c2 and t2.
    EXPECT_EQ(test::countRows(db(), "SELECT count(*) FROM chats"), 2);
    EXPECT_EQ(test::countRows(db(), "SELECT count(*) FROM chats WHERE chat_id = 't2'"), 1);
    // Both messages are gone: m1 belonged to c1 itself and r1 to its thread t1. The removal
    // therefore reaches the rows below a thread, not just the thread's entry in chats.
    EXPECT_EQ(test::countRows(db(), "SELECT count(*) FROM messages"), 0);
    EXPECT_EQ(test::countRows(db(), "SELECT count(*) FROM chat_cursors"), 0);
}

TEST_F(CacheSchemaTest, PartitionsOfOlderFilesKeepNoUserAfterStepEleven)
{
    test::buildFile(folder.databasePath(), [](SqliteConnection &c) {
        // Version 10 partitions have five columns; step 11 adds user_id as the sixth, with no
        // value for rows already there.
        migrateCache(c, 0, 10);
        c.exec("INSERT INTO outbox_partitions VALUES ('s1', 'w1', 0, 1, 1)");
    });
    ASSERT_TRUE(open());
    EXPECT_EQ(test::countRows(db(), "SELECT count(*) FROM outbox_partitions "
                                    "WHERE account_subject = 's1' AND user_id IS NULL"),
              1);
    // Running the step again over a file that has the column changes nothing.
    EXPECT_EQ(test::waitFor(db().run([](SqliteConnection &c) {
                  // The step is called directly, past the version bookkeeping of migrateCache. A
                  // plain ALTER TABLE ADD COLUMN would fail here on the duplicate name. The
                  // version read afterwards shows that the step does not set it back to 11.
                  c.transaction([&] { runCacheMigrationStep(c, 11); });
                  return c.userVersion();
              })),
              kCacheSchemaVersion);
}

TEST_F(CacheSchemaTest, StepTwelveIndexesTheUnfinishedOperationsOfOlderFiles)
{
    test::buildFile(folder.databasePath(), [](SqliteConnection &c) {
        migrateCache(c, 0, 11);
        // The partition comes first because operations refer to it by foreign key, and it has six
        // values because step 11 has already added user_id.
        c.exec("INSERT INTO outbox_partitions VALUES ('s1', 'w1', 0, 1, 1, 'u1')");
        // Only o1 is finished. The other three cover a queued message, an attachment without a
        // chat that waits for a retry, and a permanent failure, which still counts as unfinished
        // here.
        c.exec(QString::fromLatin1(kOperationColumns)
               + "('o1', 'message', 'r1', NULL, 's1', 'w1', 0, 'c1', 1, '{}', 1, 'f', 1, 'sent',"
                 " NULL, NULL, NULL, NULL, 1, 1),"
                 "('o2', 'message', 'r2', NULL, 's1', 'w1', 0, 'c1', 2, '{}', 1, 'f', 1, 'queued',"
                 " NULL, NULL, NULL, NULL, 2, 2),"
                 "('o3', 'attachment', 'r3', NULL, 's1', 'w1', 0, NULL, NULL, '{}', 1, 'f', 1,"
                 " 'retry_wait', NULL, NULL, 0, NULL, 3, 3),"
                 "('o4', 'message', 'r4', NULL, 's1', 'w1', 0, 'c2', 1, '{}', 1, 'f', 1,"
                 " 'permanent_failure', NULL, NULL, 0, NULL, 4, 4)");
        // The first value is the operation that waits and the second the one it waits for, so o2
        // depends on o3.
        c.exec("INSERT INTO durable_outbox_dependencies VALUES ('o2', 'o3')");
    });
    ASSERT_TRUE(open());
    EXPECT_EQ(test::waitFor(db().run([](SqliteConnection &c) { return c.userVersion(); })),
              kCacheSchemaVersion);
    // Every unfinished operation, and no finished one, is reachable through the new index.
    const auto open = test::waitFor(db().run([](SqliteConnection &c) {
        QStringList ids;
        // INDEXED BY makes SQLite refuse the query when it cannot use the named index, so a
        // missing or unsuitable index fails the test and cannot hide behind a table scan. The
        // listed states leave out 'sent', which is why o1 must not appear.
        for (const auto &row :
             c.query("SELECT operation_id FROM durable_outbox_operations "
                     "INDEXED BY durable_outbox_open_by_chat WHERE account_subject = 's1' "
                     "AND workspace_id = 'w1' AND account_generation = 0 AND state IN ("
                     "'queued', 'waiting_attachments', 'ready', 'sending', 'granting', "
                     "'uploading', 'completing', 'processing', 'retry_wait', "
                     "'permanent_failure', 'cancel_requested') ORDER BY operation_id"))
            ids << *row.text("operation_id");
        return ids;
    }));
    EXPECT_EQ(open, QStringList({"o2", "o3", "o4"}));
    EXPECT_EQ(test::countRows(db(), "SELECT count(*) FROM durable_outbox_dependencies "
                                    "INDEXED BY durable_outbox_dependents "
                                    "WHERE depends_on_operation_id = 'o3'"),
              1);
    // Running the step again over a file that has the indexes changes nothing.
    EXPECT_EQ(test::waitFor(db().run([](SqliteConnection &c) {
                  // Creating an index under a name already in use is an error in SQLite, so the
                  // step has to tolerate indexes that are there.
                  c.transaction([&] { runCacheMigrationStep(c, 12); });
                  return c.userVersion();
              })),
              kCacheSchemaVersion);
}

TEST_F(CacheSchemaTest, GenerationCountersAreBackFilledAtStepSeven)
{
    // Each case describes the counter table before step 7 and the next_generation expected
    // afterwards for subject s1 in workspace w1.
    struct Case {
        const char *name;
        bool dropCounters; // a version-6 file of a build that had no counters yet
        qint64 stored;     // a counter already present (when kept)
        qint64 expected;
    };
    // Subject s1 has generations 0 and 2, so its next free one is 3. The result is the larger of
    // that and the stored counter: 5 stays 5, while 1 is raised to 3. Lowering a larger counter
    // could hand out a generation number a second time.
    const Case cases[] = {
        {"file without counters", true, 0, 3},
        {"stored counter larger", false, 5, 5},
        {"stored counter smaller", false, 1, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::CacheFolder caseFolder;
        // The connection is named s because c is the captured case.
        test::buildFile(caseFolder.databasePath(), [c](SqliteConnection &s) {
            migrateCache(s, 0, 6);
            // Generation 1 is missing on purpose: a step that counted the rows of s1 would arrive
            // at 2, while the highest generation plus one gives 3.
            s.exec("INSERT INTO outbox_partitions VALUES ('s1', 'w1', 0, 0, 1), ('s1', 'w1', 2, 1, 2),"
                   " ('s2', 'w1', 0, 1, 1)");
            if (c.dropCounters)
                s.exec("DROP TABLE durable_outbox_generation_counters");
            else
                s.execute("INSERT INTO durable_outbox_generation_counters VALUES ('s1', 'w1', ?)",
                          {c.stored});
        });
        auto caseCache = test::waitFor(CacheDatabase::open(caseFolder.locator(), clock));
        ASSERT_TRUE(caseCache);
        // Despite its name, countRows returns the first value of whatever query it is given, here
        // the counter itself.
        EXPECT_EQ(test::countRows(*caseCache->database(),
                                  "SELECT next_generation FROM durable_outbox_generation_counters "
                                  "WHERE account_subject = 's1' AND workspace_id = 'w1'"),
                  c.expected);
        // Subject s2 never has a counter row before the step, even in the cases that keep the
        // table. Its only generation is 0, so the step must add a row with 1.
        EXPECT_EQ(test::countRows(*caseCache->database(),
                                  "SELECT next_generation FROM durable_outbox_generation_counters "
                                  "WHERE account_subject = 's2'"),
                  1);
        EXPECT_TRUE(caseFolder.events().isEmpty()); // migrated, not quarantined
        test::waitFor(caseCache->close());
    }
}

TEST_F(CacheSchemaTest, OperationChecksAndTheImmutableTrigger)
{
    ASSERT_TRUE(open());
    // Operations refer to a partition, so generation 0 has to exist before the cases run; the
    // "unknown partition" case uses generation 5, which does not.
    ASSERT_EQ(tryExec(db(), kPartitionColumns + "('s1', 'w1', 0, 1, 1)"), QString());
    struct Case {
        const char *name;
        const char *values;
        bool accepted;
    };
    // Each rejected row is meant to break a single rule, so that its failure points to that rule.
    // Order matters: "queued message" must be stored first, because "same chat ordinal" collides
    // with its ordinal 1 in chat c1. Rejected rows can share the id 'x' since none of them is
    // stored.
    const Case cases[] = {
        {"queued message", "('a', 'message', 'r', NULL, 's1', 'w1', 0, 'c1', 1, '{}', 1, 'f', 1, "
                           "'queued', NULL, NULL, NULL, NULL, 1, 1)", true},
        {"uploading attachment with lease", "('b', 'attachment', 'r', NULL, 's1', 'w1', 0, NULL, NULL, "
                           "'{}', 1, 'f', 1, 'uploading', 'w', 9, 1, 0.5, 1, 1)", true},
        {"unknown state", "('x', 'message', 'r', NULL, 's1', 'w1', 0, NULL, NULL, '{}', 1, 'f', 1, "
                          "'lost', NULL, NULL, NULL, NULL, 1, 1)", false},
        {"message uploading", "('x', 'message', 'r', NULL, 's1', 'w1', 0, NULL, NULL, '{}', 1, 'f', 1, "
                              "'uploading', 'w', 9, NULL, NULL, 1, 1)", false},
        {"attachment sent", "('x', 'attachment', 'r', NULL, 's1', 'w1', 0, NULL, NULL, '{}', 1, 'f', 1, "
                            "'sent', NULL, NULL, NULL, NULL, 1, 1)", false},
        {"sending without lease", "('x', 'message', 'r', NULL, 's1', 'w1', 0, NULL, NULL, '{}', 1, 'f', "
                                  "1, 'sending', NULL, 9, NULL, NULL, 1, 1)", false},
        {"retryable 2", "('x', 'message', 'r', NULL, 's1', 'w1', 0, NULL, NULL, '{}', 1, 'f', 1, "
                        "'queued', NULL, NULL, 2, NULL, 1, 1)", false},
        {"progress above 1", "('x', 'attachment', 'r', NULL, 's1', 'w1', 0, NULL, NULL, '{}', 1, 'f', "
                             "1, 'queued', NULL, NULL, NULL, 1.5, 1, 1)", false},
        {"no resource or legacy identity", "('x', 'message', NULL, NULL, 's1', 'w1', 0, NULL, NULL, "
                                           "'{}', 1, 'f', 1, 'queued', NULL, NULL, NULL, NULL, 1, 1)", false},
        {"chat without ordinal", "('x', 'message', 'r', NULL, 's1', 'w1', 0, 'c1', NULL, '{}', 1, 'f', "
                                 "1, 'queued', NULL, NULL, NULL, NULL, 1, 1)", false},
        {"same chat ordinal", "('x', 'message', 'r', NULL, 's1', 'w1', 0, 'c1', 1, '{}', 1, 'f', 1, "
                              "'queued', NULL, NULL, NULL, NULL, 1, 1)", false},
        {"unknown partition", "('x', 'message', 'r', NULL, 's1', 'w1', 5, NULL, NULL, '{}', 1, 'f', 1, "
                              "'queued', NULL, NULL, NULL, NULL, 1, 1)", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The SQLite text is printed on a mismatch, which tells why a row that should pass was
        // refused.
        const QString failure = tryExec(db(), QString::fromLatin1(kOperationColumns) + c.values);
        EXPECT_EQ(failure.isEmpty(), c.accepted) << failure.toStdString();
    }

    // The text comes from the trigger, so checking it shows that the trigger refused the change
    // and not some other constraint.
    EXPECT_TRUE(tryExec(db(), "UPDATE durable_outbox_operations SET payload = '{\"x\":1}' "
                              "WHERE operation_id = 'a'")
                    .contains("durable outbox operation is immutable"));
    // The trigger must let an operation move through its states and receive its result; only what
    // was queued, such as the payload, is fixed.
    EXPECT_EQ(tryExec(db(), "UPDATE durable_outbox_operations SET state = 'sent', "
                            "result_json = '{}' WHERE operation_id = 'a'"),
              QString());
    // At most one latest partition per subject and workspace.
    EXPECT_FALSE(tryExec(db(), kPartitionColumns + "('s1', 'w1', 1, 1, 1)").isEmpty());
    // The same generation with is_latest 0 is accepted, which shows that the refusal just before
    // came from the second latest mark and not from the generation number.
    EXPECT_EQ(tryExec(db(), kPartitionColumns + "('s1', 'w1', 1, 0, 1)"), QString());
}

TEST_F(CacheSchemaTest, ForeignKeysRestrictAndCascade)
{
    ASSERT_TRUE(open());
    // With the account present, the missing chat is the only broken reference in the rows below.
    ASSERT_EQ(tryExec(db(), "INSERT INTO accounts VALUES ('w1:u1', 'w1', 'u1', 1)"), QString());
    for (const char *orphan : {"INSERT INTO messages VALUES ('w1:u1', 'nochat', 'm1', 1, 1, '{}')",
                               "INSERT INTO chat_cursors VALUES ('w1:u1', 'nochat', NULL, NULL, 1)",
                               "INSERT INTO delivery_reports VALUES ('w1:u1', 'nochat', 1)"}) {
        SCOPED_TRACE(orphan);
        // The reason is checked and not just the failure, since a wrong number of values would
        // fail as well.
        EXPECT_TRUE(tryExec(db(), orphan).contains("FOREIGN KEY"));
    }

    // The rows are in the order the foreign keys need: partition, operations, then the rows that
    // refer to operations. Operation b depends on a. Operation c has no resource, which is allowed
    // because it carries the legacy identity 'k'.
    ASSERT_EQ(tryExec(db(),
                      kPartitionColumns + "('s1', 'w1', 0, 1, 1);" +
                          kOperationColumns +
                          "('a', 'message', 'r', NULL, 's1', 'w1', 0, NULL, NULL, '{}', 1, 'f', 1, "
                          "'queued', NULL, NULL, NULL, NULL, 1, 1),"
                          "('b', 'message', 'r2', NULL, 's1', 'w1', 0, NULL, NULL, '{}', 1, 'f', 1, "
                          "'queued', NULL, NULL, NULL, NULL, 1, 1),"
                          "('c', 'message', NULL, 'k', 's1', 'w1', 0, NULL, NULL, '{}', 1, 'f', 1, "
                          "'queued', NULL, NULL, NULL, NULL, 1, 1);"
                          "INSERT INTO durable_outbox_dependencies VALUES ('b', 'a');"
                          "INSERT INTO durable_outbox_legacy_migrations VALUES ('s1', 'w1', 'k', 'c');"),
              QString());
    // Held back by the dependency row of b, which names a as the operation waited for.
    EXPECT_TRUE(tryExec(db(), "DELETE FROM durable_outbox_operations WHERE operation_id = 'a'")
                    .contains("FOREIGN KEY"));
    // Held back by the row in durable_outbox_legacy_migrations that points to c.
    EXPECT_TRUE(tryExec(db(), "DELETE FROM durable_outbox_operations WHERE operation_id = 'c'")
                    .contains("FOREIGN KEY"));
    // The dependent goes first, taking its dependency row with it; then the other is free.
    EXPECT_EQ(tryExec(db(), "DELETE FROM durable_outbox_operations WHERE operation_id = 'b';"
                            "DELETE FROM durable_outbox_operations WHERE operation_id = 'a'"),
              QString());
    // The two columns of a dependency row behave differently: deleting the waiting operation
    // removes the row, while deleting the one waited for is refused as long as the row exists.
    EXPECT_EQ(test::countRows(db(), "SELECT count(*) FROM durable_outbox_dependencies"), 0);
}
