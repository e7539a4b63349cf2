#include "features/cache/data/outbox_carry.h"

#include "core/storage/sqlite_database.h"
#include "features/cache/data/cache_log.h"
#include "features/cache/data/cache_schema.h"

#include <QSet>

#include <stdexcept>

namespace quillora {

namespace {

// The copy lacks a table that a file of its version must have.
class MissingFromSourceException : public std::runtime_error {
public:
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

struct CarriedTable {
    QString name;
    std::vector<QString> columns;
    std::vector<std::vector<SqlValue>> rows;
};

std::vector<CarriedTable> readCarriedTables(SqliteConnection &c)
{
    QSet<QString> present;
    for (const auto &row : c.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        if (const auto name = row.text(QStringLiteral("name")))
            present.insert(name->toLower());
    }
    const int version = c.userVersion();
    std::vector<CarriedTable> tables;
    for (const auto &rule : kCarriedTables) {
        const QString name = QString::fromLatin1(rule.name);
        if (!present.contains(name)) {
            if (version >= rule.presentFrom)
                throw MissingFromSourceException(name);
            continue;
        }
        CarriedTable table{name, {}, {}};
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

// Inserts the rows of one table, keeping only the columns the fresh table has.
void insertCarriedTable(SqliteConnection &c, const CarriedTable &table)
{
    if (table.rows.empty())
        return;
    QHash<QString, QString> freshColumns; // lower-case name -> declared name
    for (const auto &row : c.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"),
                                   {table.name})) {
        if (const auto name = row.text(QStringLiteral("name")))
            freshColumns.insert(name->toLower(), *name);
    }
    std::vector<std::size_t> kept;
    QSet<QString> taken;
    QStringList names;
    QStringList placeholders;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const QString column = table.columns[i].toLower();
        const auto found = freshColumns.constFind(column);
        if (found == freshColumns.constEnd() || taken.contains(column))
            continue;
        taken.insert(column);
        kept.push_back(i);
        names << quoteSqlIdentifier(*found);
        placeholders << QStringLiteral("?");
    }
    if (kept.empty())
        throw std::runtime_error("the quarantined table shares no column with the fresh one");
    auto insert = c.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quoteSqlIdentifier(table.name), names.join(u", "),
                                     placeholders.join(u", ")));
    for (const auto &row : table.rows) {
        insert.reset();
        for (std::size_t k = 0; k < kept.size(); ++k)
            insert.bind(static_cast<int>(k + 1), row[kept[k]]);
        while (insert.step()) {
        }
    }
}

} // namespace

QString quoteSqlIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

void deriveOutboxBookkeeping(SqliteConnection &c)
{
    c.exec(QStringLiteral(R"sql(
INSERT OR REPLACE INTO outbox_chat_ordinals
  (account_subject, workspace_id, generation, chat_id, next_ordinal)
SELECT account_subject, workspace_id, account_generation, chat_id, MAX(enqueue_ordinal) + 1
  FROM durable_outbox_operations
  WHERE chat_id IS NOT NULL AND enqueue_ordinal IS NOT NULL
  GROUP BY account_subject, workspace_id, account_generation, chat_id;
)sql"));
    backfillOutboxGenerationCounters(c);
}

QCoro::Task<OutboxCarryResult> carryOutboxAcross(QString quarantinedPath,
                                                 std::shared_ptr<SqliteDatabase> fresh)
{
    std::shared_ptr<SqliteDatabase> copy;
    bool allRead = false;
    int count = 0;
    OutboxCarryResult result;
    try {
        copy = co_await SqliteDatabase::open(quarantinedPath, SqliteDatabase::Mode::ReadOnly);
        auto tables =
            co_await copy->run([](SqliteConnection &c) { return readCarriedTables(c); });
        for (const auto &table : tables) {
            if (table.name == kOperationsTable)
                count = static_cast<int>(table.rows.size());
        }
        allRead = true;
        co_await fresh->run([tables = std::move(tables)](SqliteConnection &c) {
            c.transaction([&] {
                for (const auto &table : tables)
                    insertCarriedTable(c, table);
                deriveOutboxBookkeeping(c);
            });
        });
        result = OutboxCarryResult{true, 0, count};
    } catch (const std::exception &error) {
        qCWarning(lcCache).noquote() << "carrying the outbox across failed:" << error.what();
        result = OutboxCarryResult{false, allRead ? count : 0, 0};
    }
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
