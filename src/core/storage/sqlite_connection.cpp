#include "core/storage/sqlite_connection.h"

#include <sqlite3.h>

#include <utility>

namespace quillora {

namespace {

// Each database runs its statements on a worker thread of its own, so what a statement found
// is noted per thread until the worker reads it.
thread_local bool t_damageFound = false;

[[noreturn]] void throwNoted(int code, const QString &message)
{
    if (isDamageCode(code))
        t_damageFound = true;
    throw SqliteException(code, message);
}

} // namespace

bool isDamageCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool takeDamageFoundOnThisThread()
{
    return std::exchange(t_damageFound, false);
}

void throwSqlite(sqlite3 *db, int code, const QString &context)
{
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db))
                              : QString::fromUtf8(sqlite3_errstr(code));
    throwNoted(extended ? extended : code, context + QStringLiteral(": ") + detail);
}

SqliteStatement::SqliteStatement(sqlite3 *db, sqlite3_stmt *statement)
    : m_db(db), m_statement(statement)
{
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(other.m_db), m_statement(other.m_statement)
{
    other.m_statement = nullptr;
}

SqliteStatement::~SqliteStatement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

SqliteStatement &SqliteStatement::bind(int position, const SqlValue &value)
{
    int rc = SQLITE_OK;
    if (std::holds_alternative<SqlNull>(value)) {
        rc = sqlite3_bind_null(m_statement, position);
    } else if (const auto *number = std::get_if<qint64>(&value)) {
        rc = sqlite3_bind_int64(m_statement, position, *number);
    } else if (const auto *real = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(m_statement, position, *real);
    } else if (const auto *text = std::get_if<QString>(&value)) {
        const QByteArray utf8 = text->toUtf8();
        rc = sqlite3_bind_text(m_statement, position, utf8.constData(),
                               static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    } else if (const auto *blob = std::get_if<QByteArray>(&value)) {
        rc = sqlite3_bind_blob(m_statement, position, blob->constData(),
                               static_cast<int>(blob->size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        throwSqlite(m_db, rc, QStringLiteral("bind"));
    return *this;
}

SqliteStatement &SqliteStatement::bindAll(const std::vector<SqlValue> &values)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i + 1), values[i]);
    return *this;
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throwSqlite(m_db, rc, QStringLiteral("step"));
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
}

sqlite3_stmt *SqliteStatement::release()
{
    return std::exchange(m_statement, nullptr);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString SqliteStatement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, index));
}

bool SqliteStatement::columnNamed(int index, const QString &name) const
{
    const char *own = sqlite3_column_name(m_statement, index);
    return own && QAnyStringView::equal(name, QUtf8StringView(own));
}

SqlValue SqliteStatement::column(int index) const
{
    switch (sqlite3_column_type(m_statement, index)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_statement, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, index);
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, index));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, index));
        return QByteArray(data, sqlite3_column_bytes(m_statement, index));
    }
    default:
        return SqlNull{};
    }
}

namespace {

// Every temporary b-tree a statement opens (a list after IN, a materialised view, a recursive
// query's queue) gets a page cache of its own, and by default each such cache starts with a
// block of twenty pages that is written through whole and freed when the statement ends. The
// outbox runs several such statements per send: the allocator handed those blocks back to the
// system and faulted them in again every time, which cost more than the statements. Without the
// initial block a cache takes its pages one by one as it needs them. Process-wide, so set before
// the library's first use; a process that started the library already keeps its setting.
void configureSqliteOnce()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        return true;
    }();
    Q_UNUSED(configured);
}

} // namespace

SqliteConnection::SqliteConnection(const QString &path, Mode mode) : m_path(path)
{
    configureSqliteOnce();
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int code = m_db ? sqlite3_extended_errcode(m_db) : rc;
        const QString detail = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                    : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throwNoted(code, QStringLiteral("open: ") + detail);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    if (mode != Mode::ReadOnly) {
        try {
            // Outside any transaction, once per connection. A commit is on the disk when it
            // returns (whatever the library was built to default to): the outbox's rows must
            // outlive a power cut that follows their commit.
            exec(QStringLiteral("PRAGMA foreign_keys = ON"));
            query(QStringLiteral("PRAGMA journal_mode = WAL"));
            exec(QStringLiteral("PRAGMA synchronous = FULL"));
        } catch (...) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw;
        }
    }
}

SqliteConnection::~SqliteConnection()
{
    for (const KeptStatement &kept : std::as_const(m_kept))
        sqlite3_finalize(kept.statement);
    if (m_db)
        sqlite3_close_v2(m_db);
}

SqliteStatement SqliteConnection::prepareKept(const QString &sql, ColumnNames *columns)
{
    // The entry stays while its statement is in use, empty, so giving the statement back finds
    // its place again instead of hashing the text for a new one: an outbox statement runs to
    // more than a thousand characters.
    if (const auto kept = m_kept.find(sql); kept != m_kept.end() && kept->statement) {
        if (columns)
            *columns = kept->columns;
        return SqliteStatement(m_db, std::exchange(kept->statement, nullptr));
    }
    return prepare(sql);
}

void SqliteConnection::keep(const QString &sql, SqliteStatement &statement, ColumnNames columns)
{
    sqlite3_stmt *raw = statement.release();
    sqlite3_reset(raw);
    sqlite3_clear_bindings(raw);
    if (const auto kept = m_kept.find(sql); kept != m_kept.end()) {
        if (kept->statement) { // a nested use of the same text prepared a second one
            sqlite3_finalize(raw);
            return;
        }
        *kept = KeptStatement{raw, ++m_uses, std::move(columns)};
        return;
    }
    if (m_kept.size() >= kKeptStatements) {
        auto oldest = m_kept.begin();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        sqlite3_finalize(oldest->statement); // none while its statement is in use
        m_kept.erase(oldest);
    }
    m_kept.insert(sql, KeptStatement{raw, ++m_uses, std::move(columns)});
}

void SqliteConnection::exec(const QString &sql)
{
    char *message = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString detail = message ? QString::fromUtf8(message) : QString();
        sqlite3_free(message);
        throwNoted(sqlite3_extended_errcode(m_db), QStringLiteral("exec: ") + detail);
    }
}

SqliteStatement SqliteConnection::prepare(const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()),
                                      &statement, nullptr);
    if (rc != SQLITE_OK)
        throwSqlite(m_db, rc, QStringLiteral("prepare"));
    return SqliteStatement(m_db, statement);
}

int SqliteConnection::execute(const QString &sql, const std::vector<SqlValue> &values)
{
    auto statement = prepareKept(sql);
    statement.bindAll(values);
    while (statement.step()) {
    }
    const int changed = changes();
    keep(sql, statement);
    return changed;
}

std::vector<SqlRow> SqliteConnection::query(const QString &sql, const std::vector<SqlValue> &values)
{
    ColumnNames names;
    auto statement = prepareKept(sql, &names);
    statement.bindAll(values);
    const int count = statement.columnCount();
    // The names the statement's last query read, while they are still its names: a read of an
    // outbox row names some twenty columns, and making their strings again on every read cost
    // more than decoding the row.
    const bool sameNames = names && static_cast<int>(names->size()) == count && [&] {
        for (int i = 0; i < count; ++i) {
            if (!statement.columnNamed(i, (*names)[static_cast<std::size_t>(i)]))
                return false;
        }
        return true;
    }();
    if (!sameNames) {
        auto read = std::make_shared<std::vector<QString>>();
        read->reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            read->push_back(statement.columnName(i));
        names = std::move(read);
    }
    std::vector<SqlRow> rows;
    while (statement.step()) {
        std::vector<SqlValue> row;
        row.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            row.push_back(statement.column(i));
        rows.emplace_back(names, std::move(row));
    }
    keep(sql, statement, std::move(names));
    return rows;
}

SqlValue SqliteConnection::scalar(const QString &sql, const std::vector<SqlValue> &values)
{
    auto statement = prepareKept(sql);
    statement.bindAll(values);
    SqlValue value = SqlNull{};
    if (statement.step() && statement.columnCount() > 0)
        value = statement.column(0);
    keep(sql, statement);
    return value;
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(m_db);
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::userVersion()
{
    const SqlValue value = scalar(QStringLiteral("PRAGMA user_version"));
    const auto *number = std::get_if<qint64>(&value);
    return number ? static_cast<int>(*number) : 0;
}

void SqliteConnection::setUserVersion(int version)
{
    // PRAGMA takes no bound values; the version is a number we produce.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool SqliteConnection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

const QString &SqliteConnection::beginImmediate()
{
    static const QString sql = QStringLiteral("BEGIN IMMEDIATE");
    return sql;
}

const QString &SqliteConnection::commit()
{
    static const QString sql = QStringLiteral("COMMIT");
    return sql;
}

const QString &SqliteConnection::savepoint()
{
    static const QString sql = QStringLiteral("SAVEPOINT part");
    return sql;
}

const QString &SqliteConnection::releaseSavepoint()
{
    static const QString sql = QStringLiteral("RELEASE part");
    return sql;
}

void SqliteConnection::rollbackToSavepointQuietly()
{
    // A failure that ended the whole transaction leaves no savepoint to go back to: the caller
    // sees that the transaction is gone.
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK TO part; RELEASE part", nullptr, nullptr, nullptr);
}

void SqliteConnection::rollbackQuietly()
{
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace quillora
