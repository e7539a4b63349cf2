#include "features/outbox/data/outbox_history.h"

#include "features/outbox/data/outbox_rows.h"

namespace quillora {

namespace {

// Each round can free the uploads whose messages the previous round deleted.
constexpr int kPurgeRounds = 4;

} // namespace

QString unfinishedOperationsSql()
{
    return QStringLiteral("SELECT * FROM durable_outbox_operations INDEXED BY durable_outbox_due "
                          "WHERE %1 AND state IN (%2) ORDER BY created_at, operation_id")
        .arg(partitionCondition(), OutboxStateSql::unfinished());
}

QList<DurableOutboxOperation> readUnfinishedOperations(SqliteConnection &c,
                                                       const OutboxPartition &partition)
{
    return readOperations(c, unfinishedOperationsSql(), partitionValues(partition));
}

int purgeFinishedOperations(SqliteConnection &c, const OutboxPartition &partition,
                            qint64 beforeMs, int limit)
{
    // The subqueries are not correlated: SQLite builds each set once, before the first row
    // goes, so a row still named by a dependency is never deleted (the key restricts it).
    const QString sql =
        QStringLiteral(
            "DELETE FROM durable_outbox_operations WHERE operation_id IN ("
            " SELECT f.operation_id FROM durable_outbox_operations AS f"
            " INDEXED BY durable_outbox_due"
            " WHERE %1 AND f.state IN (%2) AND f.updated_at < ?"
            " AND f.operation_id NOT IN"
            " (SELECT depends_on_operation_id FROM durable_outbox_dependencies)"
            " AND f.operation_id NOT IN"
            " (SELECT operation_id FROM durable_outbox_legacy_migrations)"
            " LIMIT ?)")
            .arg(partitionCondition(QStringLiteral("f")), OutboxStateSql::finished());
    int deleted = 0;
    for (int round = 0; round < kPurgeRounds && deleted < limit; ++round) {
        const int count =
            c.execute(sql, withPartition(partition, {beforeMs, qint64(limit - deleted)}));
        if (count == 0)
            break;
        deleted += count;
    }
    return deleted;
}

} // namespace quillora
