#include "core/storage/sqlite_database.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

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
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

SqliteDatabase::~SqliteDatabase()
{
    if (m_thread) {
        if (m_connection) {
            // Not closed by its owner: close on the worker before it stops.
            QMetaObject::invokeMethod(m_worker, [this] { m_connection.reset(); },
                                      Qt::BlockingQueuedConnection);
        }
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

void SqliteDatabase::post(std::function<void()> job)
{
    // After close() the worker still runs jobs; they fail with "database is closed".
    QMetaObject::invokeMethod(m_worker, std::move(job), Qt::QueuedConnection);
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
        deliver<void>(std::move(closed), [&] { m_connection.reset(); });
    });
    m_closed = true;
    co_await result;
}

} // namespace quillora
