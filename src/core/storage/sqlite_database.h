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
#include <type_traits>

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
            deliver<R>(std::move(completer), [&]() -> R { return work(connection()); });
        });
        co_return co_await result;
    }

    // Closes the connection and stops the worker. Further `run` calls fail.
    QCoro::Task<> close();
    bool isClosed() const { return m_closed; }
    const QString &path() const { return m_path; }

private:
    SqliteDatabase(QString path, Mode mode);
    class Worker;

    void post(std::function<void()> job);
    SqliteConnection &connection();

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
