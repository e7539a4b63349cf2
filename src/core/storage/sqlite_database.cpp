/*
 * Runs one SQLite connection on a thread of its own and gathers writes into shared transactions.
 * Callers post jobs to a worker object, whose event loop runs them one after another; opening,
 * committing and closing the connection are such jobs too. Queued writes wait in a list until a
 * commit job, a full batch or closing takes them, and each one hears its outcome only after its
 * transaction has ended.
 */
#include "core/storage/sqlite_database.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <utility>

namespace quillora {

namespace detail {

void postTo(QObject *context, std::function<void()> job)
{
    QMetaObject::invokeMethod(context, std::move(job), Qt::QueuedConnection);
}

void postToPool(std::function<void()> job)
{
    QThreadPool::globalInstance()->start(std::move(job));
}

} // namespace detail

SqliteDatabase::SqliteDatabase(QString path, Mode mode)
    : m_path(std::move(path)), m_mode(mode), m_ownerContext(std::make_unique<QObject>())
{
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("sqlite"));
    m_worker = new QObject();
    m_worker->moveToThread(m_thread);
    // The worker lives on the thread, so it is deleted there as the thread finishes, not from the
    // destructor.
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

SqliteDatabase::~SqliteDatabase()
{
    if (m_thread) {
        // The blocking call keeps this object alive until the worker is done. It would deadlock if
        // the destructor ran on the worker thread itself.
        if (m_connection) {
            // Not closed by its owner: close on the worker before it stops.
            QMetaObject::invokeMethod(m_worker,
                                      [this] {
                                          commitWrites();
                                          m_connection.reset();
                                      },
                                      Qt::BlockingQueuedConnection);
        }
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

void SqliteDatabase::post(std::function<void()> job)
{
    // After close() the worker still runs jobs; they fail with "database is closed". The
    // database outlives every job: its destructor waits for the worker.
    QMetaObject::invokeMethod(
        m_worker,
        [this, job = std::move(job)] {
            job();
            // The note is taken first, so it is cleared even when no listener is set and can't be
            // blamed on a later job.
            if (takeDamageFoundOnThisThread() && m_onDamage)
                m_onDamage();
        },
        Qt::QueuedConnection);
}

void SqliteDatabase::setDamageListener(std::function<void()> listener)
{
    // Set on the worker, where it is also read, so no lock is needed.
    post([this, listener = std::move(listener)]() mutable { m_onDamage = std::move(listener); });
}

void SqliteDatabase::queueWrite(PendingWrite write)
{
    m_writes.push_back(std::move(write));
    // The commit job posted for the first write still runs after this early commit; it then finds
    // an empty list or commits newer writes sooner.
    if (m_writes.size() >= kMaxWritesPerCommit) {
        commitWrites();
        return;
    }
    // The commit goes behind what is queued now: the writes among it join this transaction.
    if (m_writes.size() == 1)
        post([this] { commitWrites(); });
}

void SqliteDatabase::commitWrites()
{
    if (m_writes.empty())
        return;
    // Emptying the list first lets writes queued from here on form a new batch.
    std::vector<PendingWrite> writes = std::exchange(m_writes, {});
    std::vector<std::exception_ptr> lost(writes.size());
    if (!m_connection) {
        const auto closed = std::make_exception_ptr(
            SqliteException(21 /* SQLITE_MISUSE */, QStringLiteral("database is closed")));
        for (auto &failure : lost)
            failure = closed;
    } else {
        SqliteConnection &c = *m_connection;
        std::vector<char> wrote(writes.size(), 0);
        // Those of writes [from, to) that went well, when their transaction did not last.
        const auto loseSince = [&](std::size_t from, std::size_t to, std::exception_ptr why) {
            for (std::size_t i = from; i < to; ++i) {
                if (wrote[i])
                    lost[i] = why;
            }
        };
        std::size_t next = 0;
        while (next < writes.size()) {
            const std::size_t first = next;
            try {
                c.beginTransaction();
            } catch (...) {
                // None of the remaining writes has run, so all get this error; transactions
                // already committed stand.
                for (std::size_t i = first; i < writes.size(); ++i)
                    lost[i] = std::current_exception();
                break;
            }
            bool ended = false;
            for (; next < writes.size() && !ended; ++next) {
                wrote[next] = writes[next].run(c) ? 1 : 0;
                // A failure that ended the whole transaction took the writes before it along;
                // the rest start a transaction of their own.
                ended = !c.inTransaction();
            }
            // Say the second of three writes ends the transaction: next is 2, the first write is
            // marked lost, and the third runs in a new transaction. The second has wrote 0, so it
            // gets no error from here.
            if (ended) {
                loseSince(first, next,
                          std::make_exception_ptr(SqliteException(
                              4 /* SQLITE_ABORT */,
                              QStringLiteral("the shared transaction was rolled back"))));
                continue;
            }
            try {
                c.commitTransaction();
            } catch (...) {
                // A failed COMMIT can leave the transaction open, which would make the next BEGIN
                // fail.
                c.rollbackQuietly();
                loseSince(first, next, std::current_exception());
            }
        }
    }
    for (std::size_t i = 0; i < writes.size(); ++i)
        writes[i].deliver(lost[i]);
}

SqliteConnection &SqliteDatabase::connection()
{
    if (!m_connection)
        throw SqliteException(21 /* SQLITE_MISUSE */, QStringLiteral("database is closed"));
    return *m_connection;
}

QCoro::Task<std::shared_ptr<SqliteDatabase>> SqliteDatabase::open(QString path, Mode mode)
{
    std::shared_ptr<SqliteDatabase> database(new SqliteDatabase(path, mode));
    auto *raw = database.get();
    Completer<> opened;
    auto result = opened.future();
    // The job holds a plain pointer, since a last shared reference dropped on the worker would
    // make the destructor wait for its own thread. The coroutine keeps the database alive
    // meanwhile.
    raw->post([raw, path, mode, opened = std::move(opened)]() mutable {
        raw->deliver<void>(std::move(opened), [&] {
            raw->m_connection = std::make_unique<SqliteConnection>(path, mode);
        });
    });
    co_await result;
    co_return database;
}

QCoro::Task<> SqliteDatabase::close()
{
    if (m_closed)
        co_return;
    const std::shared_ptr<SqliteDatabase> keep = shared_from_this();
    Completer<> closed;
    auto result = closed.future();
    post([this, closed = std::move(closed)]() mutable {
        // Pending writes must go first; once the connection is gone they would fail as closed.
        commitWrites();
        deliver<void>(std::move(closed), [&] { m_connection.reset(); });
    });
    // Set before waiting, so a second close() returns at once, possibly before the first has
    // finished.
    m_closed = true;
    co_await result;
}

} // namespace quillora
