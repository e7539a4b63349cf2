#pragma once
// A SQLite database file served by a worker thread of its own. Every statement runs there;
// callers on the UI thread `co_await db.run(...)` and get the closure's result by value (or
// its exception). Results always come back through the event loop, even when the work is
// trivial, so callers see the same order of events in tests and in production.
//
// A call in flight keeps the database alive: its owner may let go of it meanwhile, and the
// call still gets its result; the worker stops once the last call is back. A job that the
// worker drops all the same fails its caller with BrokenPromiseException.

#include "core/async/completer.h"
#include "core/storage/sqlite_connection.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QThread;

namespace quillora {

namespace detail {
void postToPool(std::function<void()> job);
void postTo(QObject *context, std::function<void()> job);

// Runs `compute` here (a worker thread) and completes `completer` on `owner`'s thread with its
// value or exception.
template<typename R, typename Compute>
void computeAndDeliver(QObject *owner, Completer<R> completer, Compute &&compute)
{
    std::exception_ptr error;
    std::shared_ptr<std::conditional_t<std::is_void_v<R>, int, R>> value;
    try {
        if constexpr (std::is_void_v<R>) {
            compute();
            value = std::make_shared<int>(0);
        } else {
            value = std::make_shared<R>(compute());
        }
    } catch (...) {
        error = std::current_exception();
    }
    postTo(owner, [completer = std::move(completer), value, error]() mutable {
        if (error)
            completer.completeError(error);
        else if constexpr (std::is_void_v<R>)
            completer.complete();
        else
            completer.complete(std::move(*value));
    });
}
} // namespace detail

class SqliteDatabase : public std::enable_shared_from_this<SqliteDatabase> {
public:
    using Mode = SqliteConnection::Mode;

    ~SqliteDatabase();

    // Opens the file on a new worker thread. Throws SqliteException when it cannot be opened.
    static QCoro::Task<std::shared_ptr<SqliteDatabase>> open(QString path,
                                                             Mode mode = Mode::ReadWriteCreate);

    // Runs `work(SqliteConnection&)` on the worker. The closure must not touch UI-thread
    // objects; it receives only what it captured by value.
    template<typename F>
    auto run(F work) -> QCoro::Task<std::invoke_result_t<F, SqliteConnection &>>
    {
        using R = std::invoke_result_t<F, SqliteConnection &>;
        const std::shared_ptr<SqliteDatabase> keep = shared_from_this();
        Completer<R> completer;
        auto result = completer.future();
        post([this, work = std::move(work), completer = std::move(completer)]() mutable {
            commitWrites(); // a run sees every write asked before it, committed
            deliver<R>(std::move(completer), [&]() -> R { return work(connection()); });
        });
        co_return co_await result;
    }

    // Runs `work(SqliteConnection&)` on the worker as a write of its own: it commits or rolls
    // back as a whole, and the caller hears of it only once it is committed. Writes that queue
    // up behind each other while the worker is busy share one transaction (each in a savepoint
    // of its own, so a failing one undoes only itself): one commit for all of them instead of
    // one each. A commit that fails, or a failure that ends the shared transaction, fails every
    // write of it that had gone well. Writes and runs keep the order they were asked in.
    template<typename F>
    auto write(F work) -> QCoro::Task<std::invoke_result_t<F, SqliteConnection &>>
    {
        using R = std::invoke_result_t<F, SqliteConnection &>;
        using Stored = std::conditional_t<std::is_void_v<R>, int, R>;
        const std::shared_ptr<SqliteDatabase> keep = shared_from_this();
        Completer<R> completer;
        auto result = completer.future();
        struct Outcome {
            std::optional<Stored> value;
            std::exception_ptr error;
        };
        auto outcome = std::make_shared<Outcome>();
        PendingWrite pending;
        pending.run = [work = std::move(work), outcome](SqliteConnection &c) mutable {
            try {
                c.inSavepoint([&] {
                    if constexpr (std::is_void_v<R>) {
                        work(c);
                        outcome->value.emplace(0);
                    } else {
                        outcome->value.emplace(work(c));
                    }
                });
                return true;
            } catch (...) {
                outcome->error = std::current_exception();
                return false;
            }
        };
        pending.deliver = [owner = m_ownerContext.get(), outcome,
                           completer = std::move(completer)](std::exception_ptr lost) mutable {
            detail::postTo(owner, [completer, outcome, lost]() mutable {
                if (lost)
                    completer.completeError(lost);
                else if (outcome->error)
                    completer.completeError(outcome->error);
                else if constexpr (std::is_void_v<R>)
                    completer.complete();
                else
                    completer.complete(std::move(*outcome->value));
            });
        };
        post([this, pending = std::move(pending)]() mutable { queueWrite(std::move(pending)); });
        co_return co_await result;
    }

    // Called on the worker after each job in which a statement found the file damaged
    // (SQLITE_CORRUPT, SQLITE_NOTADB), whether or not the job let the failure through. It must
    // not touch UI-thread objects.
    void setDamageListener(std::function<void()> listener);

    // Closes the connection and stops the worker. Further `run` calls fail.
    QCoro::Task<> close();
    bool isClosed() const { return m_closed; }
    const QString &path() const { return m_path; }

private:
    SqliteDatabase(QString path, Mode mode);
    class Worker;

    // A write waiting on the worker for its shared transaction: `run` does it (false when it
    // failed and undid itself), `deliver` answers its caller, with `lost` when its part of the
    // transaction did not last.
    struct PendingWrite {
        std::function<bool(SqliteConnection &)> run;
        std::function<void(std::exception_ptr lost)> deliver;
    };
    // The most writes one transaction takes, so the first of a long queue is not kept waiting.
    static constexpr std::size_t kMaxWritesPerCommit = 32;

    void post(std::function<void()> job);
    SqliteConnection &connection();
    // On the worker: queues a write for the transaction the worker commits once it has taken
    // what was queued meanwhile, or before the next run.
    void queueWrite(PendingWrite write);
    // On the worker: runs and commits the queued writes and answers their callers.
    void commitWrites();

    // Runs `compute` (on the worker) and completes `completer` on the owner's thread.
    template<typename R, typename Compute>
    void deliver(Completer<R> completer, Compute &&compute)
    {
        detail::computeAndDeliver<R>(m_ownerContext.get(), std::move(completer),
                                     std::forward<Compute>(compute));
    }

    QString m_path;
    Mode m_mode;
    bool m_closed = false;
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;             // lives on m_thread
    std::unique_ptr<QObject> m_ownerContext; // lives on the opening thread
    std::unique_ptr<SqliteConnection> m_connection; // touched only on m_thread
    std::vector<PendingWrite> m_writes;             // touched only on m_thread
    std::function<void()> m_onDamage;               // touched only on m_thread
};

// Runs a blocking job (file renames, directory listings) on the shared thread pool and
// resumes the caller on its own thread with the result.
template<typename F>
auto runBlocking(F job) -> QCoro::Task<std::invoke_result_t<F>>;

template<typename F>
auto runBlocking(F job) -> QCoro::Task<std::invoke_result_t<F>>
{
    using R = std::invoke_result_t<F>;
    Completer<R> completer;
    auto result = completer.future();
    QObject *owner = QCoreApplication::instance();
    detail::postToPool([job = std::move(job), completer = std::move(completer), owner]() mutable {
        detail::computeAndDeliver<R>(owner, std::move(completer), job);
    });
    co_return co_await result;
}

} // namespace quillora
