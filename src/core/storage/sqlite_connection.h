#pragma once
// One SQLite connection. It lives on its database's worker thread and is only touched inside
// closures passed to SqliteDatabase::run, so it needs no locking.

#include "core/storage/sqlite_exception.h"
#include "core/storage/sqlite_value.h"

#include <QHash>
#include <QString>

#include <functional>
#include <type_traits>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quillora {

class SqliteStatement {
public:
    SqliteStatement(sqlite3 *db, sqlite3_stmt *statement);
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&) = delete;
    SqliteStatement(const SqliteStatement &) = delete;
    ~SqliteStatement();

    // Binds by 1-based position.
    SqliteStatement &bind(int position, const SqlValue &value);
    SqliteStatement &bindAll(const std::vector<SqlValue> &values);
    // Next row; false at the end. Throws SqliteException on failure.
    bool step();
    void reset(); // keeps bindings
    // Gives up the statement without finalizing it.
    sqlite3_stmt *release();
    int columnCount() const;
    QString columnName(int index) const;
    // Whether the column at `index` has that name; reads nothing into a new string.
    bool columnNamed(int index, const QString &name) const;
    SqlValue column(int index) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement;
};

class SqliteConnection {
public:
    enum class Mode { ReadWriteCreate, ReadWrite, ReadOnly };

    // Opens the file; throws SqliteException. Read-write connections get WAL and foreign keys.
    SqliteConnection(const QString &path, Mode mode);
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;
    ~SqliteConnection();

    // Runs one or more statements without bound values or results.
    void exec(const QString &sql);
    SqliteStatement prepare(const QString &sql);
    // Runs one statement with bound values; returns the number of changed rows. This and the two
    // below keep the statements they prepared, by text, for their next use on the connection:
    // the outbox's long statements run over and over, and parsing them cost more than running
    // them.
    int execute(const QString &sql, const std::vector<SqlValue> &values = {});
    // Runs one statement with bound values and returns every row.
    std::vector<SqlRow> query(const QString &sql, const std::vector<SqlValue> &values = {});
    // The first column of the first row, or null.
    SqlValue scalar(const QString &sql, const std::vector<SqlValue> &values = {});

    int changes() const;
    qint64 lastInsertRowId() const;
    int userVersion();
    void setUserVersion(int version);
    bool inTransaction() const;

    // Runs `work` in one transaction (BEGIN IMMEDIATE); an exception rolls back and passes on.
    // BEGIN and COMMIT run as kept statements: parsing them for every write of a burst cost
    // more than running them. Inside a transaction already open (a write committed together
    // with others), `work` runs in a savepoint of its own instead, with the same outcome for it.
    template<typename F>
    auto transaction(F &&work) -> decltype(work())
    {
        if (inTransaction())
            return inSavepoint(std::forward<F>(work));
        execute(beginImmediate());
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                execute(commit());
            } else {
                auto result = work();
                execute(commit());
                return result;
            }
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }

    // Runs `work` in a savepoint of the open transaction: an exception undoes what it wrote
    // (and nothing else) and passes on.
    template<typename F>
    auto inSavepoint(F &&work) -> decltype(work())
    {
        execute(savepoint());
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                execute(releaseSavepoint());
            } else {
                auto result = work();
                execute(releaseSavepoint());
                return result;
            }
        } catch (...) {
            rollbackToSavepointQuietly();
            throw;
        }
    }

    // The parts of a transaction that several writes share (see SqliteDatabase::write).
    void beginTransaction() { execute(beginImmediate()); }
    void commitTransaction() { execute(commit()); }
    void rollbackQuietly();

    sqlite3 *handle() const { return m_db; }
    const QString &path() const { return m_path; }

private:
    static const QString &beginImmediate();
    static const QString &commit();
    static const QString &savepoint();
    static const QString &releaseSavepoint();
    void rollbackToSavepointQuietly();
    using ColumnNames = std::shared_ptr<const std::vector<QString>>;
    // A kept statement of that text (its entry left empty while it is in use) or a newly
    // prepared one, with the column names a query last read from it (none for a new one).
    SqliteStatement prepareKept(const QString &sql, ColumnNames *columns = nullptr);
    // Resets the statement and keeps it, with its column names, for the next use of its text;
    // the least recently used of a full set is finalized instead.
    void keep(const QString &sql, SqliteStatement &statement, ColumnNames columns = {});

    struct KeptStatement {
        sqlite3_stmt *statement = nullptr; // none while in use
        quint64 lastUse = 0;
        // Shared by the rows of every query of the statement: a query reads them anew only
        // when they no longer match (the statement was prepared again for a changed schema).
        ColumnNames columns;
    };
    static constexpr qsizetype kKeptStatements = 64;

    sqlite3 *m_db = nullptr;
    QString m_path;
    QHash<QString, KeptStatement> m_kept;
    quint64 m_uses = 0;
};

// Throws SqliteException for a failed result code.
[[noreturn]] void throwSqlite(sqlite3 *db, int code, const QString &context);

// Whether a result code says the file itself is damaged (SQLITE_CORRUPT, SQLITE_NOTADB), as
// opposed to the disk or the moment (full, busy, failing reads or writes).
bool isDamageCode(int code);
// Whether a statement run on this thread failed because the file is damaged since the last
// call (caught or not); clears the note.
bool takeDamageFoundOnThisThread();

} // namespace quillora
