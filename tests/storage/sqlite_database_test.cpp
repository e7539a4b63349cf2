/*
 * Drives the asynchronous SQLite wrapper and the runBlocking helper end to end, with real database
 * files in a temporary directory. The tests pass lambdas to run or write, which execute on the
 * database's worker, and then block in waitFor or on a Pending until the value or exception is
 * back on the test thread. Expectations therefore mostly check returned values, outside the
 * lambdas. The tests of shared commits first park the worker on a semaphore, so that several
 * writes are queued before the first of them starts.
 */
#include "core/storage/sqlite_database.h"
#include "event_loop.h"
#include "pending.h"
#include "temp_dir.h"

#include <QSemaphore>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace quillora;


namespace {

// The file name is fixed, so a second call with the same directory opens the same file again; the
// reopening test relies on that.
std::shared_ptr<SqliteDatabase> openIn(const test::TempDir &dir)
{
    return test::waitFor(SqliteDatabase::open(dir.filePath("test.db")));
}

} // namespace

TEST(SqliteDatabase, RunsStatementsOnItsWorkerWithBoundValues)
{
    test::TempDir dir;
    auto db = openIn(dir);
    // Taken here, outside the job, so the lambda can compare it with the thread it really runs on.
    QThread *uiThread = QThread::currentThread();

    const auto worker = test::waitFor(db->run([uiThread](SqliteConnection &c) {
        c.exec("CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER, r REAL, b BLOB)");
        // A value that looks like SQL stays a value.
        c.execute("INSERT INTO t VALUES (?, ?, ?, ?)",
                  {QString("x'); DROP TABLE t; --"), qint64(7), 1.5, QByteArray("\0\1", 2)});
        // The second row covers non-ASCII text and nulls in both a numeric and a blob column.
        c.execute("INSERT INTO t VALUES (?, ?, ?, ?)", {QString("Привет"), SqlNull{}, 0.0, SqlNull{}});
        return QThread::currentThread() != uiThread;
    }));
    EXPECT_TRUE(worker);

    const auto rows = test::waitFor(db->run([](SqliteConnection &c) {
        // The text key is not the rowid, so sorting by rowid gives insertion order and rows[0] is
        // the row with the SQL-like id.
        return c.query("SELECT id, n, r, b FROM t ORDER BY rowid");
    }));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text("id"), "x'); DROP TABLE t; --");
    EXPECT_EQ(rows[0].integer("n"), 7);
    EXPECT_EQ(rows[0].real("r"), 1.5);
    // The length is given because the data starts with a zero byte; without it the array would end
    // there and be empty.
    EXPECT_EQ(rows[0].blob("b"), QByteArray("\0\1", 2));
    EXPECT_EQ(rows[1].text("id"), "Привет");
    EXPECT_TRUE(rows[1].isNull("n"));
    // A column name absent from the result reads as null instead of failing.
    EXPECT_TRUE(rows[1].isNull("missing"));

    const int changed = test::waitFor(db->run([](SqliteConnection &c) {
        // With no WHERE clause both rows are touched, and execute returns that count, 2.
        return c.execute("UPDATE t SET n = 1");
    }));
    EXPECT_EQ(changed, 2);
    test::waitFor(db->close());
}

TEST(SqliteDatabase, KeptStatementsRunAgainWithFreshValuesAfterFailuresAndEviction)
{
    test::TempDir dir;
    auto db = openIn(dir);
    const auto outcome = test::waitFor(db->run([](SqliteConnection &c) {
        c.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)");
        const QString insert = QStringLiteral("INSERT INTO t VALUES (?, ?)");
        for (qint64 i = 0; i < 5; ++i)
            c.execute(insert, {i, QString::number(i)});
        // A run that fails (a taken key) leaves the kept statement usable, its values unbound.
        bool refused = false;
        // Caught inside the job, so the same job can go on to use the statement that has just
        // failed.
        try {
            c.execute(insert, {qint64(1), QString("again")});
        } catch (const SqliteException &) {
            refused = true;
        }
        // Key 5 joins 0 to 4, which makes six rows for the counts below.
        c.execute(insert, {qint64(5), QString("5")});
        // More texts than are kept: the oldest go, every one still runs right.
        for (int i = 0; i < 100; ++i)
            c.scalar(QStringLiteral("SELECT %1 + ?").arg(i), {qint64(1)});
        // One kept text run over and over with new values, between runs of another.
        const QString count = QStringLiteral("SELECT count(*) FROM t WHERE id >= ?");
        // The outer query gives ids 0 and 1. Six rows have an id of at least 0 and five an id of
        // at least 1, so the sum is 6 + 5 = 11.
        qint64 nested = 0;
        for (const SqlRow &row : c.query(QStringLiteral("SELECT id FROM t WHERE id < ?"),
                                         {qint64(2)})) {
            nested += std::get<qint64>(c.scalar(count, {*row.integer("id")}));
        }
        // The previous run of this text was bound to 1 and gave 5; getting 6 now shows that the
        // new value 0 replaced it.
        const qint64 rows = std::get<qint64>(c.scalar(count, {qint64(0)}));
        const SqlValue last = c.scalar(QStringLiteral("SELECT v FROM t WHERE id = ?"), {qint64(5)});
        return std::tuple(refused, nested, rows, std::get<QString>(last));
    }));
    EXPECT_EQ(outcome, std::tuple(true, qint64(6 + 5), qint64(6), QString("5")));
    test::waitFor(db->close());
}

TEST(SqliteDatabase, TransactionRollsBackOnExceptionAndErrorsCarryCodes)
{
    test::TempDir dir;
    auto db = openIn(dir);
    test::waitFor(db->run([](SqliteConnection &c) { c.exec("CREATE TABLE t (id INTEGER PRIMARY KEY)"); }));

    // The exception must pass through transaction, which undoes the insert, and then cross from
    // the worker to the waiting thread with its type intact.
    EXPECT_THROW(test::waitFor(db->run([](SqliteConnection &c) {
                     c.transaction([&] {
                         c.execute("INSERT INTO t VALUES (1)");
                         throw std::runtime_error("abort");
                     });
                 })),
                 std::runtime_error);
    try {
        test::waitFor(db->run([](SqliteConnection &c) {
            // No transaction is opened here, so this insert commits by itself and survives the
            // failure of the next one.
            c.execute("INSERT INTO t VALUES (2)");
            c.execute("INSERT INTO t VALUES (2)");
        }));
        FAIL();
    } catch (const SqliteException &e) {
        // This is SQLite's extended code, which names the kind of constraint; the primary code
        // would be plain SQLITE_CONSTRAINT.
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_PRIMARYKEY);
    }
    const auto count = test::waitFor(db->run([](SqliteConnection &c) {
        return std::get<qint64>(c.scalar("SELECT count(*) FROM t"));
    }));
    EXPECT_EQ(count, 1); // the rolled-back row is gone, the first 2 stayed
}

TEST(SqliteDatabase, ResultsArriveThroughTheEventLoopAndForeignKeysAreOn)
{
    test::TempDir dir;
    auto db = openIn(dir);
    bool done = false;
    // The lambda object must outlive the coroutine: its captures live in it.
    auto body = [&]() -> QCoro::Task<> {
        co_await db->run([](SqliteConnection &) {});
        done = true;
    };
    // QCoro tasks start eagerly, so this call already runs the body up to its co_await, before the
    // expectation below is checked.
    auto task = body();
    EXPECT_FALSE(done); // never completes in the same turn
    // The result is delivered by the event loop, so done can change only while the loop is being
    // run.
    ASSERT_TRUE(test::runUntil([&] { return done; }));

    const auto foreignKeys = test::waitFor(db->run([](SqliteConnection &c) {
        // SQLite normally leaves enforcement off for a new connection, so a 1 means it was
        // switched on while opening. The test of failing commits needs it too.
        return std::get<qint64>(c.scalar("PRAGMA foreign_keys"));
    }));
    EXPECT_EQ(foreignKeys, 1);
}

TEST(SqliteDatabase, CallsInFlightKeepTheDatabaseUntilTheirResultsAreBack)
{
    test::TempDir dir;
    auto db = openIn(dir);
    // A weak pointer sees when the database is destroyed without keeping it alive itself.
    const std::weak_ptr<SqliteDatabase> watch = db;
    // Pending lets the test go on without waiting, so both calls are still outstanding when the
    // owner lets go.
    test::Pending<int> create(db->run([](SqliteConnection &c) {
        c.exec("CREATE TABLE t (n INTEGER)");
        return 0;
    }));
    test::Pending<int> insert(db->run([](SqliteConnection &c) {
        return c.execute("INSERT INTO t VALUES (1)");
    }));
    db.reset(); // the owner lets go with both jobs queued

    // The insert needs the table, so its success also proves that the jobs ran in the order they
    // were asked for.
    ASSERT_TRUE(insert.waitDone());
    EXPECT_TRUE(create.succeeded());
    ASSERT_TRUE(insert.succeeded());
    EXPECT_EQ(*insert.value(), 1);
    // The last call back lets the database go: its worker stops and the file is closed.
    EXPECT_TRUE(test::runUntil([&] { return watch.expired(); }));

    // Opened only after the first database has expired, so the one row found must come from the
    // file.
    auto reopened = openIn(dir);
    EXPECT_EQ(test::waitFor(reopened->run([](SqliteConnection &c) {
                  return c.query("SELECT n FROM t").size();
              })),
              1u);
    test::waitFor(reopened->close());
}

namespace {

// Holds the worker busy until released, so the writes asked meanwhile queue up behind it.
struct BusyWorker {
    // The job holds its own share of the semaphore. The initialiser of busy reads gate, so gate
    // has to stay declared before busy: members are initialised in declaration order.
    explicit BusyWorker(SqliteDatabase &db)
        : busy(db.run([gate = gate](SqliteConnection &) { gate->acquire(); }))
    {
    }
    // Call this before waiting for anything queued behind the job, or that wait cannot finish. It
    // returns once the blocking job itself has been answered.
    void release()
    {
        gate->release();
        EXPECT_TRUE(busy.waitDone());
    }
    // Starts with no permits, so acquire blocks the worker until release adds one.
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(0);
    test::Pending<void> busy;
};

// How many transactions the connection has committed since this was made.
std::shared_ptr<std::atomic<int>> countCommits(SqliteDatabase &db)
{
    // Atomic because the worker increments it while the test thread reads it. SQLite gets only the
    // raw pointer, so the caller must keep the returned one for as long as commits can happen.
    auto commits = std::make_shared<std::atomic<int>>(0);
    test::waitFor(db.run([commits](SqliteConnection &c) {
        sqlite3_commit_hook(
            c.handle(),
            [](void *count) {
                ++*static_cast<std::atomic<int> *>(count);
                // Zero lets the commit proceed; any other value would make SQLite turn it into a
                // rollback.
                return 0;
            },
            commits.get());
    }));
    return commits;
}

// Table names cannot be bound as parameters, so the name is put into the text; pass only fixed
// names. Sorting by id makes the list independent of insertion order.
QStringList idsIn(SqliteDatabase &db, const char *table)
{
    return test::waitFor(db.run([table](SqliteConnection &c) {
        QStringList ids;
        for (const SqlRow &row : c.query(QStringLiteral("SELECT id FROM %1 ORDER BY id")
                                             .arg(QString::fromLatin1(table))))
            ids << *row.text("id");
        return ids;
    }));
}

} // namespace

TEST(SqliteDatabase, WritesThatQueueUpCommitTogetherAndAFailingOneUndoesOnlyItself)
{
    test::TempDir dir;
    auto db = openIn(dir);
    test::waitFor(db->run([](SqliteConnection &c) { c.exec("CREATE TABLE t (id TEXT PRIMARY KEY)"); }));
    // A second connection sees only what has been committed, so it can tell a finished commit from
    // a pending one.
    auto reader = test::waitFor(
        SqliteDatabase::open(dir.filePath("test.db"), SqliteDatabase::Mode::ReadOnly));
    // Installed after the table is created, so that commit is not counted.
    const auto commits = countCommits(*db);

    BusyWorker worker(*db);
    // The failing variant throws after its INSERT has succeeded, so there is a row to undo. The id
    // is copied into the job, which runs after this call has returned.
    const auto insert = [&](const char *id, bool fail) {
        return db->write([id = QString::fromLatin1(id), fail](SqliteConnection &c) {
            c.execute("INSERT INTO t VALUES (?)", {id});
            if (fail)
                throw std::runtime_error("refused");
            return id;
        });
    };
    // All three wait behind the busy job, with the failing one in the middle so that there is a
    // good write on either side of it.
    test::Pending<QString> a(insert("a", false));
    test::Pending<QString> b(insert("b", true));
    test::Pending<QString> c(insert("c", false));
    worker.release();

    // The first is answered only once its row is on disk: another connection reads it then.
    ASSERT_TRUE(a.waitDone());
    ASSERT_TRUE(a.succeeded());
    // Only a has been awaited so far, yet c is visible as well: both rows arrived with the same
    // commit, and b's row is missing.
    EXPECT_EQ(idsIn(*reader, "t"), (QStringList{"a", "c"}));
    ASSERT_TRUE(c.waitDone());
    EXPECT_TRUE(c.succeeded());
    ASSERT_TRUE(b.waitDone());
    EXPECT_TRUE(b.errorAs<std::runtime_error>());
    EXPECT_EQ(idsIn(*db, "t"), (QStringList{"a", "c"}));
    // Three queued writes, one of them undone, cost a single commit.
    EXPECT_EQ(commits->load(), 1);

    // A write alone, and a write after a run, commit at once.
    EXPECT_EQ(test::waitFor(insert("d", false)), "d");
    // The lone write adds its own commit, taking the count from 1 to 2.
    EXPECT_EQ(commits->load(), 2);
    test::waitFor(reader->close());
    test::waitFor(db->close());
}

TEST(SqliteDatabase, ACommitThatFailsFailsEveryWriteThatSharedIt)
{
    test::TempDir dir;
    auto db = openIn(dir);
    // A deferred reference is checked only at the commit: a dangling one fails the commit.
    test::waitFor(db->run([](SqliteConnection &c) {
        c.exec("CREATE TABLE p (id TEXT PRIMARY KEY);"
               "CREATE TABLE k (id TEXT PRIMARY KEY, p TEXT REFERENCES p (id) "
               "DEFERRABLE INITIALLY DEFERRED)");
    }));

    BusyWorker worker(*db);
    // Valid by itself; it fails only because it shares a commit with the write below.
    test::Pending<void> parent(db->write([](SqliteConnection &c) {
        c.execute("INSERT INTO p VALUES ('p1')");
    }));
    test::Pending<void> dangling(db->write([](SqliteConnection &c) {
        // No row in p has the id 'nobody', but the deferred check lets this statement succeed, so
        // the job itself ends without an error.
        c.execute("INSERT INTO k VALUES ('k1', 'nobody')");
    }));
    worker.release();
    ASSERT_TRUE(parent.waitDone());
    ASSERT_TRUE(dangling.waitDone());
    // Neither was committed, so neither is acknowledged; the file holds neither.
    EXPECT_EQ(parent.errorAs<SqliteException>()->code(), SQLITE_CONSTRAINT_FOREIGNKEY);
    EXPECT_EQ(dangling.errorAs<SqliteException>()->code(), SQLITE_CONSTRAINT_FOREIGNKEY);
    EXPECT_TRUE(idsIn(*db, "p").isEmpty());
    EXPECT_TRUE(idsIn(*db, "k").isEmpty());

    // The connection goes on with the next write.
    test::waitFor(db->write([](SqliteConnection &c) { c.execute("INSERT INTO p VALUES ('p2')"); }));
    // Finding p2 without p1 shows that the failed transaction was fully ended and left nothing
    // behind for this commit to pick up.
    EXPECT_EQ(idsIn(*db, "p"), QStringList{"p2"});
    test::waitFor(db->close());
}

TEST(SqliteDatabase, OpenFailuresAndClosedDatabaseFail)
{
    test::TempDir dir;
    EXPECT_THROW(test::waitFor(SqliteDatabase::open(dir.filePath("missing.db"),
                                              SqliteDatabase::Mode::ReadOnly)),
                 SqliteException);
    // Opening read-only must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.db")));

    auto db = openIn(dir);
    test::waitFor(db->close());
    // The object still exists after close, so the call can be made; its failure arrives through
    // the task.
    EXPECT_THROW(test::waitFor(db->run([](SqliteConnection &c) { c.exec("SELECT 1"); })),
                 SqliteException);
}

TEST(RunBlocking, ReturnsValueAndExceptionOnCallerThread)
{
    QThread *uiThread = QThread::currentThread();
    const bool offThread = test::waitFor(runBlocking([uiThread] { return QThread::currentThread() != uiThread; }));
    EXPECT_TRUE(offThread);
    // The return type is spelled out because a lambda that only throws would be deduced as void,
    // and the case with a value would go untested.
    EXPECT_THROW(test::waitFor(runBlocking([]() -> int { throw std::runtime_error("x"); })),
                 std::runtime_error);
}
