#pragma once
// Shared set-up of the cache tests: a temporary application-support folder for the cache file
// and the diagnostics log, fixture files built through the storage worker, and small readers.

#include "core/diagnostics/diagnostic_log.h"
#include "core/storage/sqlite_database.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "features/cache/data/cache_database.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

namespace quillora::test {

inline QCoro::Task<CacheLocation> locateIn(QString folder, QString name)
{
    co_return CacheLocation{QDir(folder).filePath(name)};
}

// A temporary folder for the cache file (locator()) and the diagnostics log of one test.
class CacheFolder {
public:
    CacheFolder()
    {
        const QString folder = m_dir.path();
        QDir(folder).mkpath(QStringLiteral("logs"));
        const QString logs = QDir(folder).filePath(QStringLiteral("logs"));
        setDiagnosticDirectory([logs] { return logs; });
    }
    ~CacheFolder() { setDiagnosticDirectory({}); }

    CacheLocator locator() const
    {
        return [folder = m_dir.path()](QString name) { return locateIn(folder, name); };
    }

    QString path() const { return m_dir.path(); }
    QString databasePath() const { return m_dir.filePath(CacheDatabase::kFileName); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // The event lines of the diagnostics log without their time stamps.
    QStringList events() const
    {
        QFile log(QDir(m_dir.path()).filePath(QStringLiteral("logs/quillora-diagnostics.log")));
        QStringList lines;
        if (!log.open(QIODevice::ReadOnly))
            return lines;
        for (const QString &line : QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts))
            lines << line.section(u' ', 1);
        return lines;
    }

    // The names of the files in the folder (the log folder left out).
    QStringList files() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private:
    TempDir m_dir;
};

// Builds or changes a database file as an older or a foreign build would have left it. The
// file ends in the rollback-journal mode, so it has no side files.
template<typename F>
void buildFile(const QString &path, F work)
{
    auto database = ::quillora::test::waitFor(SqliteDatabase::open(path));
    ::quillora::test::waitFor(database->run([work](SqliteConnection &c) mutable {
        work(c);
        c.query(QStringLiteral("PRAGMA journal_mode = DELETE"));
    }));
    ::quillora::test::waitFor(database->close());
}

inline qint64 countRows(SqliteDatabase &database, const QString &sql,
                        std::vector<SqlValue> values = {})
{
    return ::quillora::test::waitFor(database.run([sql, values](SqliteConnection &c) {
        return std::get<qint64>(c.scalar(sql, values));
    }));
}

// Counts, while it lives, the statements run on `database` whose text contains `marker`
// (SQLite's statement trace on the worker's connection).
class StatementCounter {
public:
    StatementCounter(SqliteDatabase &database, const char *marker)
        : m_database(database), m_state(std::make_shared<State>(marker))
    {
        ::quillora::test::waitFor(m_database.run([state = m_state](SqliteConnection &c) {
            sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, &StatementCounter::seen, state.get());
        }));
    }
    ~StatementCounter()
    {
        ::quillora::test::waitFor(m_database.run([state = m_state](SqliteConnection &c) {
            sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
        }));
    }
    StatementCounter(const StatementCounter &) = delete;
    StatementCounter &operator=(const StatementCounter &) = delete;

    int count() const { return m_state->count.load(); }
    void reset() { m_state->count = 0; }

private:
    struct State {
        explicit State(const char *text) : marker(text) { }
        std::string marker;
        std::atomic<int> count = 0;
    };
    static int seen(unsigned, void *state, void *, void *sql)
    {
        auto *counted = static_cast<State *>(state);
        if (std::strstr(static_cast<const char *>(sql), counted->marker.c_str()))
            ++counted->count;
        return 0;
    }

    SqliteDatabase &m_database;
    std::shared_ptr<State> m_state;
};

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace quillora::test
