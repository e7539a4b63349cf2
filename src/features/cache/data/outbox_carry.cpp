/*
 * Copies unsent outbox data from a quarantined cache database into the current one. The copy is
 * read completely into memory first, then merged into the target in a single transaction that also
 * records the copy's file name, so the same copy is not merged twice. Operations go in before the
 * rows that refer to them, because the set of operations actually inserted decides which of those
 * rows follow. Where the target already has a partition for the same account and workspace,
 * operations are renumbered to queue behind its own.
 */
#include "features/cache/data/outbox_carry.h"

#include "core/storage/sqlite_database.h"
#include "features/cache/data/cache_log.h"
#include "features/cache/data/cache_schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <stdexcept>

namespace quillora {

namespace {

// The copy lacks a table that a file of its version must have.
class MissingFromSourceException : public std::runtime_error {
public:
    // The text reaches the log through what() when carryOutboxAcross catches it.
    explicit MissingFromSourceException(const QString &table)
        : std::runtime_error(
              QStringLiteral("the quarantined cache has no %1").arg(table).toStdString())
    {
    }
};

struct CarriedTableRule {
    const char *name;
    int presentFrom; // the schema version from which a file must have it
};

// In insertion order: parents before the rows that reference them.
constexpr CarriedTableRule kCarriedTables[] = {
    {"accounts", 1},
    {"outbox", 1},
    {"outbox_partitions", 5},
    {"durable_outbox_generation_counters", 7},
    {"durable_outbox_operations", 5},
    {"durable_outbox_dependencies", 5},
    {"durable_outbox_legacy_migrations", 5},
    {"durable_outbox_moved_sends", 10},
};

const QString kOperationsTable = QStringLiteral("durable_outbox_operations");

// A whole table held in memory, so the copy and the target need not be used at the same time. The
// value at position i of a row belongs to the column name at position i.
struct CarriedTable {
    QString name;
    std::vector<QString> columns;
    std::vector<std::vector<SqlValue>> rows;
};

// Takes the tables in the order of kCarriedTables and throws instead of giving a partial result
// when one is missing that the copy's version calls for.
std::vector<CarriedTable> readCarriedTables(SqliteConnection &c)
{
    QSet<QString> present;
    for (const auto &row : c.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        // SQLite table names ignore case, while the names in kCarriedTables are lower-case, so
        // both sides are compared in lower case.
        if (const auto name = row.text(QStringLiteral("name")))
            present.insert(name->toLower());
    }
    const int version = c.userVersion();
    std::vector<CarriedTable> tables;
    for (const auto &rule : kCarriedTables) {
        const QString name = QString::fromLatin1(rule.name);
        if (!present.contains(name)) {
            // The version separates an old file from a damaged one. Without
            // durable_outbox_generation_counters, a copy of version 6 is simply read without it,
            // while one of version 7 fails the carry.
            if (version >= rule.presentFrom)
                throw MissingFromSourceException(name);
            continue;
        }
        CarriedTable table{name, {}, {}};
        // Takes whatever columns this copy has; CarriedInsert later matches them by name with
        // those of the target, so the two schemas may differ.
        auto statement = c.prepare(QStringLiteral("SELECT * FROM ") + quoteSqlIdentifier(name));
        const int count = statement.columnCount();
        for (int i = 0; i < count; ++i)
            table.columns.push_back(statement.columnName(i));
        while (statement.step()) {
            std::vector<SqlValue> values;
            values.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                values.push_back(statement.column(i));
            table.rows.push_back(std::move(values));
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

// The position of a column of a carried table; none when the copy has no such column.
std::optional<std::size_t> columnOf(const CarriedTable &table, const char *name)
{
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        // Case is ignored as SQLite does for column names.
        if (table.columns[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

// A column the copy lacks reads as NULL, so callers treat an older schema like an empty value. The
// result refers into the row or to the shared null; copy it before changing or dropping the row.
const SqlValue &valueOf(const CarriedTable &table, const std::vector<SqlValue> &row,
                        const char *name)
{
    static const SqlValue none = SqlNull{};
    const auto column = columnOf(table, name);
    return column ? row[*column] : none;
}

// An integer becomes its decimal text, so 7 reads as "7"; null and other types give an empty
// string.
QString textOf(const SqlValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    if (const auto *number = std::get_if<qint64>(&value))
        return QString::number(*number);
    return {};
}

// Does not convert: a number stored as text gives none, and callers then fall back to their
// default.
std::optional<qint64> integerOf(const SqlValue &value)
{
    if (const auto *number = std::get_if<qint64>(&value))
        return *number;
    return std::nullopt;
}

// Inserts rows of one table, keeping only the columns the target table has; a row whose key
// the target holds already is left out.
class CarriedInsert {
public:
    // Matches the columns once and prepares one statement, which insert then reuses for each row.
    // The connection is not owned and must outlive this object.
    CarriedInsert(SqliteConnection &c, const CarriedTable &table) : m_connection(&c)
    {
        QHash<QString, QString> targetColumns; // lower-case name -> declared name
        for (const auto &row : c.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"),
                                       {table.name})) {
            if (const auto name = row.text(QStringLiteral("name")))
                targetColumns.insert(name->toLower(), *name);
        }
        QSet<QString> taken;
        QStringList names;
        QStringList placeholders;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const QString column = table.columns[i].toLower();
            const auto found = targetColumns.constFind(column);
            if (found == targetColumns.constEnd() || taken.contains(column))
                continue;
            taken.insert(column);
            // Remembers positions in the copy's row. With copy columns a, old, b and target
            // columns a, b this ends as 0 and 2, so the row 1, 2, 3 is inserted as 1, 3.
            m_kept.push_back(i);
            names << quoteSqlIdentifier(*found);
            placeholders << QStringLiteral("?");
        }
        if (m_kept.empty())
            throw std::runtime_error("the quarantined table shares no column with the fresh one");
        // Table and column names cannot be bound as parameters, so they are quoted into the text.
        // OR IGNORE skips a row on a key conflict, but a foreign key violation still fails.
        m_insert.emplace(c.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                       .arg(quoteSqlIdentifier(table.name), names.join(u", "),
                                            placeholders.join(u", "))));
    }

    // Gives whether the row went in (false: the target had its key).
    bool insert(const std::vector<SqlValue> &row)
    {
        // The statement has been stepped for the previous row, and SQLite accepts new bindings
        // only after a reset.
        m_insert->reset();
        // SQL parameters count from 1, while m_kept counts from 0.
        for (std::size_t k = 0; k < m_kept.size(); ++k)
            m_insert->bind(static_cast<int>(k + 1), row[m_kept[k]]);
        while (m_insert->step()) {
        }
        // Has to be asked before another statement changes rows; an ignored insert counts as 0.
        return m_connection->changes() > 0;
    }

private:
    SqliteConnection *m_connection;
    std::vector<std::size_t> m_kept;
    // Optional because the statement can be prepared only after the column list is known.
    std::optional<SqliteStatement> m_insert;
};

// Gives null when the copy was too old to have the table. The pointer refers into the given
// vector, which must stay unchanged while it is used.
const CarriedTable *findCarried(const std::vector<CarriedTable> &tables, const char *name)
{
    for (const auto &table : tables) {
        if (table.name == QLatin1String(name))
            return &table;
    }
    return nullptr;
}

void insertAll(SqliteConnection &c, const std::vector<CarriedTable> &tables, const char *name)
{
    const CarriedTable *table = findCarried(tables, name);
    // An empty table returns before CarriedInsert is built, so it cannot fail the carry by having
    // no column in common.
    if (!table || table->rows.empty())
        return;
    CarriedInsert insert(c, *table);
    for (const auto &row : table->rows)
        insert.insert(row);
}

// The rows of a table that name an operation, inserted only for the operations this carry
// brought in: an operation the target held already keeps what it has.
void insertForOperations(SqliteConnection &c, const std::vector<CarriedTable> &tables,
                         const char *name, const QSet<QString> &inserted)
{
    const CarriedTable *table = findCarried(tables, name);
    if (!table || table->rows.empty())
        return;
    CarriedInsert insert(c, *table);
    for (const auto &row : table->rows) {
        // If operations A and B were in the copy and the target already had A, only the rows
        // naming B go in.
        if (inserted.contains(textOf(valueOf(*table, row, "operation_id"))))
            insert.insert(row);
    }
}

// Names an account and workspace without the generation, because the merge asks whether the target
// knows the pair at all.
struct PairKey {
    QString subject;
    QString workspace;
    bool operator==(const PairKey &) const = default;
};
// QHash finds this by argument-dependent lookup, so it stays in the namespace of PairKey. It must
// cover the same fields as the comparison.
size_t qHash(const PairKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.subject, key.workspace);
}

// The next ordinal of a chat in a partition of the target, as an enqueue takes it.
qint64 takeOrdinal(SqliteConnection &c, const PairKey &pair, qint64 generation,
                   const QString &chatId)
{
    // Serves both queries below, so their placeholders must keep this order even though the
    // generation column is named differently in each table.
    const std::vector<SqlValue> key = {pair.subject, pair.workspace, generation, chatId};
    const SqlValue stored = c.scalar(
        QStringLiteral("SELECT next_ordinal FROM outbox_chat_ordinals WHERE account_subject = ? "
                       "AND workspace_id = ? AND generation = ? AND chat_id = ?"),
        key);
    const SqlValue highest = c.scalar(
        QStringLiteral("SELECT MAX(enqueue_ordinal) FROM durable_outbox_operations WHERE "
                       "account_subject = ? AND workspace_id = ? AND account_generation = ? AND "
                       "chat_id = ?"),
        key);
    // Takes the larger of the stored counter and one past the highest ordinal in use. A counter of
    // 4 with a highest ordinal of 6 gives 7 and stores 8; a chat with neither gives 1 and stores
    // 2.
    const qint64 next = std::max({qint64(1), integerOf(stored).value_or(1),
                                  integerOf(highest).value_or(0) + 1});
    c.execute(QStringLiteral("INSERT INTO outbox_chat_ordinals (account_subject, workspace_id, "
                             "generation, chat_id, next_ordinal) VALUES (?, ?, ?, ?, ?) "
                             "ON CONFLICT (account_subject, workspace_id, generation, chat_id) "
                             "DO UPDATE SET next_ordinal = excluded.next_ordinal"),
              {pair.subject, pair.workspace, generation, chatId, next + 1});
    return next;
}

// Carries the partitions and operations. A copy's partition whose account and workspace the
// target has no partition of comes as it is; otherwise its operations join the target's
// newest partition of that pair (as a move does), after that partition's own messages of each
// chat. Gives the operations that went in.
QSet<QString> mergeOperations(SqliteConnection &c, const std::vector<CarriedTable> &tables)
{
    // Must be filled before any partition is inserted. Read later, it would include pairs that
    // came from the copy, and their operations would be renumbered for no reason.
    QHash<PairKey, qint64> targetGenerations; // the pairs the target had, with its newest one
    for (const SqlRow &row : c.query(QStringLiteral(
             "SELECT account_subject, workspace_id, MAX(generation) AS generation "
             "FROM outbox_partitions GROUP BY account_subject, workspace_id"))) {
        targetGenerations.insert(
            PairKey{row.text(QStringLiteral("account_subject")).value_or(QString()),
                    row.text(QStringLiteral("workspace_id")).value_or(QString())},
            row.integer(QStringLiteral("generation")).value_or(0));
    }
    if (const CarriedTable *partitions = findCarried(tables, "outbox_partitions")) {
        if (!partitions->rows.empty()) {
            CarriedInsert insert(c, *partitions);
            for (const auto &row : partitions->rows) {
                const PairKey pair{textOf(valueOf(*partitions, row, "account_subject")),
                                   textOf(valueOf(*partitions, row, "workspace_id"))};
                // For a pair the target lacks, all of the copy's generations go in and its
                // operations keep their numbers. For a known pair the partition row is dropped, as
                // its operations are moved to the target's generation below.
                if (!targetGenerations.contains(pair))
                    insert.insert(row);
            }
        }
    }
    if (const CarriedTable *counters =
            findCarried(tables, "durable_outbox_generation_counters")) {
        for (const auto &row : counters->rows) {
            // Keeps the larger counter: with 3 in the target and 5 in the copy it becomes 5, so a
            // generation number the copy has used is not handed out again.
            c.execute(QStringLiteral(
                          "INSERT INTO durable_outbox_generation_counters (account_subject, "
                          "workspace_id, next_generation) VALUES (?, ?, ?) "
                          "ON CONFLICT (account_subject, workspace_id) DO UPDATE SET next_generation = MAX(next_generation, excluded.next_generation)"),
                      {valueOf(*counters, row, "account_subject"),
                       valueOf(*counters, row, "workspace_id"),
                       valueOf(*counters, row, "next_generation")});
        }
    }

    QSet<QString> inserted;
    const CarriedTable *operations = findCarried(tables, "durable_outbox_operations");
    // With no operation carried, the empty set also keeps out every row that insertForOperations
    // would add.
    if (!operations || operations->rows.empty())
        return inserted;
    const auto generationColumn = columnOf(*operations, "account_generation");
    const auto ordinalColumn = columnOf(*operations, "enqueue_ordinal");
    // A chat's messages keep their order when they join another partition.
    std::vector<const std::vector<SqlValue> *> ordered;
    for (const auto &row : operations->rows)
        ordered.push_back(&row);
    // Ordinals of different chats are mixed here, which does no harm because only the order within
    // a chat counts. Equal or missing ordinals, the latter taken as 0, keep the order in which
    // they were read.
    std::stable_sort(ordered.begin(), ordered.end(), [&](const auto *a, const auto *b) {
        return integerOf(valueOf(*operations, *a, "enqueue_ordinal")).value_or(0)
               < integerOf(valueOf(*operations, *b, "enqueue_ordinal")).value_or(0);
    });
    CarriedInsert insert(c, *operations);
    for (const auto *original : ordered) {
        // A copy, because the generation and ordinal may be rewritten while the tables being
        // carried are const.
        std::vector<SqlValue> row = *original;
        const QString id = textOf(valueOf(*operations, row, "operation_id"));
        // Asked before takeOrdinal, so that an operation the target already has uses up no
        // ordinal.
        if (!c.query(QStringLiteral("SELECT 1 FROM durable_outbox_operations "
                                    "WHERE operation_id = ?"),
                     {id})
                 .empty())
            continue; // carried before, and maybe sent since: what the target has stands
        const PairKey pair{textOf(valueOf(*operations, row, "account_subject")),
                           textOf(valueOf(*operations, row, "workspace_id"))};
        if (const auto target = targetGenerations.constFind(pair);
            target != targetGenerations.constEnd() && generationColumn) {
            // If the target's newest generation is 4 and the chat's next ordinal there is 7,
            // operations with ordinals 3 and 5 from generation 2 become 7 and 8 in generation 4.
            row[*generationColumn] = *target;
            const SqlValue chat = valueOf(*operations, row, "chat_id");
            // An operation without a chat has no place in a chat's order and keeps the ordinal it
            // came with.
            if (ordinalColumn && std::holds_alternative<QString>(chat))
                row[*ordinalColumn] = takeOrdinal(c, pair, *target, std::get<QString>(chat));
        }
        // An ignored row stays out of the set, so its dependent rows are not carried either.
        if (insert.insert(row))
            inserted.insert(id);
    }
    return inserted;
}

// Compares the first 16 bytes: the 15 characters of the text and the zero byte that ends the
// literal. A file that is shorter or cannot be opened gives false.
QCoro::Task<bool> hasDatabaseHeader(QString path)
{
    co_return co_await runBlocking([path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly)
               && file.read(16) == QByteArray("SQLite format 3", 16);
    });
}

} // namespace

QString quoteSqlIdentifier(const QString &name)
{
    QString escaped = name;
    // Doubles a quote inside the name, as SQL requires: a"b becomes "a""b".
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Operations of pairs new to the target keep their ordinals and bypass takeOrdinal, so their chat
// counters are made here. A highest ordinal of 5 gives a counter of 6, while a stored 9 stays 9.
// The WHERE clause also matters to the grammar: SQLite could otherwise take ON CONFLICT after a
// SELECT for a join condition.
void deriveOutboxBookkeeping(SqliteConnection &c)
{
    // An ordinal only grows: a counter above the operations left (the sent ones purged) stays.
    c.exec(QStringLiteral(R"sql(
INSERT INTO outbox_chat_ordinals
  (account_subject, workspace_id, generation, chat_id, next_ordinal)
SELECT account_subject, workspace_id, account_generation, chat_id, MAX(enqueue_ordinal) + 1
  FROM durable_outbox_operations
  WHERE chat_id IS NOT NULL AND enqueue_ordinal IS NOT NULL
  GROUP BY account_subject, workspace_id, account_generation, chat_id
  ON CONFLICT (account_subject, workspace_id, generation, chat_id)
  DO UPDATE SET next_ordinal = MAX(next_ordinal, excluded.next_ordinal);
)sql"));
    backfillOutboxGenerationCounters(c);
}

// Reports failure through the result for any std::exception, after logging it. The target is not
// touched until the copy has been read in full.
QCoro::Task<OutboxCarryResult> carryOutboxAcross(QString quarantinedPath,
                                                 std::shared_ptr<SqliteDatabase> target,
                                                 qint64 nowMillis)
{
    // Declared outside the try so that the copy can be closed on success and failure alike; a
    // catch block could not co_await the close.
    std::shared_ptr<SqliteDatabase> copy;
    bool allRead = false;
    int count = 0;
    OutboxCarryResult result;
    // The record in the target holds the file name without its folder, so copies must have
    // distinct names to be told apart.
    const QString copyName = QFileInfo(quarantinedPath).fileName();
    try {
        // SQLite resets the side files of a file it cannot read as a database: a copy that is
        // not one is left exactly as it is, for whoever may still mend it.
        if (!co_await hasDatabaseHeader(quarantinedPath))
            throw std::runtime_error("the quarantined copy is not a database");
        copy = co_await SqliteDatabase::open(quarantinedPath, SqliteDatabase::Mode::ReadOnly);
        auto tables =
            co_await copy->run([](SqliteConnection &c) { return readCarriedTables(c); });
        for (const auto &table : tables) {
            // Counted now because the tables are moved into the merge below. The count covers all
            // operations in the copy, including those the target turns out to have.
            if (table.name == kOperationsTable)
                count = static_cast<int>(table.rows.size());
        }
        allRead = true;
        auto merge = [tables = std::move(tables), copyName, nowMillis](SqliteConnection &c) {
            // One transaction ties the carried rows to the record of the copy, so neither is kept
            // without the other.
            return c.transaction([&]() -> int {
                c.exec(QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS cache_salvaged_copies "
                    "(copy_name TEXT PRIMARY KEY, salvaged_at INTEGER NOT NULL)"));
                if (!c.query(QStringLiteral(
                                 "SELECT 1 FROM cache_salvaged_copies WHERE copy_name = ?"),
                             {copyName})
                         .empty())
                    return 0; // carried by an earlier start whose marker file was lost
                insertAll(c, tables, "accounts");
                insertAll(c, tables, "outbox");
                // Follows the accounts and precedes the three calls below, which need its set of
                // inserted operations.
                const QSet<QString> inserted = mergeOperations(c, tables);
                insertForOperations(c, tables, "durable_outbox_dependencies", inserted);
                insertForOperations(c, tables, "durable_outbox_legacy_migrations", inserted);
                insertForOperations(c, tables, "durable_outbox_moved_sends", inserted);
                deriveOutboxBookkeeping(c);
                c.execute(QStringLiteral("INSERT INTO cache_salvaged_copies (copy_name, "
                                         "salvaged_at) VALUES (?, ?)"),
                          {copyName, nowMillis});
                return static_cast<int>(inserted.size());
            });
        };
        const int moved = co_await target->run(std::move(merge));
        result = OutboxCarryResult{true, 0, moved};
    } catch (const std::exception &error) {
        qCWarning(lcCache).noquote() << "carrying the outbox across failed:" << error.what();
        // Gives the number of operations the copy holds if it was read completely and the merge
        // failed, or 0 if the reading itself failed and the number is unknown.
        result = OutboxCarryResult{false, allRead ? count : 0, 0};
    }
    // Null when the header check or the opening failed, in which case there is nothing to close.
    if (copy) {
        try {
            co_await copy->close();
        } catch (const std::exception &) {
            // Nothing to undo: the copy was only read.
        }
    }
    co_return result;
}

} // namespace quillora
