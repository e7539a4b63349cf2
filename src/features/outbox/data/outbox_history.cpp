/*
 * Reads a partition's operations back and deletes its old finished ones. The reads bind the
 * partition's values first, then their own, and return operations ordered by creation time, with
 * the operation id settling ties. The purge works in rounds, because deleting one operation can
 * release another that it depended on. Nothing is kept between calls; all state lives in the
 * database behind the connection.
 */
#include "features/outbox/data/outbox_history.h"

#include "features/outbox/data/outbox_rows.h"

#include <algorithm>

namespace quillora {

namespace {

// Each round can free the uploads whose messages the previous round deleted.
constexpr int kPurgeRounds = 4;

} // namespace

// Kept apart from the read that runs it so that outboxClaimStatements can hand out the identical
// text for query plan checks.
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

QList<DurableOutboxOperation> readUnfinishedChatMessages(SqliteConnection &c,
                                                         const OutboxPartition &partition,
                                                         const QString &chatId)
{
    // The unfinished-state condition is also what lets SQLite use this partial index; without it
    // the forced index would make the statement fail.
    return readOperations(
        c,
        QStringLiteral("SELECT * FROM durable_outbox_operations INDEXED BY "
                       "durable_outbox_open_by_chat WHERE %1 AND state IN (%2) AND chat_id = ? "
                       "AND kind = 'message' ORDER BY created_at, operation_id")
            .arg(partitionCondition(), OutboxStateSql::unfinished()),
        withPartition(partition, {chatId}));
}

// Ids that are unknown or belong to another partition are simply absent from the result, so it can
// be shorter than the list asked for. An empty list runs no query.
QList<DurableOutboxOperation> readOperationsById(SqliteConnection &c,
                                                 const OutboxPartition &partition,
                                                 const QStringList &operationIds)
{
    QList<DurableOutboxOperation> found;
    found.reserve(operationIds.size());
    // A bounded number of bound values per statement, whatever the number of ids.
    constexpr qsizetype kBatch = 200;
    // For 450 ids the batches hold 200, 200 and 50.
    for (qsizetype from = 0; from < operationIds.size(); from += kBatch) {
        const qsizetype count = std::min(kBatch, operationIds.size() - from);
        QStringList marks;
        std::vector<SqlValue> ids;
        for (qsizetype i = from; i < from + count; ++i) {
            marks << QStringLiteral("?");
            ids.push_back(operationIds.at(i));
        }
        found += readOperations(c,
                                QStringLiteral("SELECT * FROM durable_outbox_operations WHERE %1 "
                                               "AND operation_id IN (%2)")
                                    .arg(partitionCondition(), marks.join(u", ")),
                                withPartition(partition, std::move(ids)));
    }
    // Each batch arrives in no promised order, so sorting happens once over all of them; the
    // result does not follow the order of operationIds.
    std::sort(found.begin(), found.end(),
              [](const DurableOutboxOperation &a, const DurableOutboxOperation &b) {
                  return a.createdAt != b.createdAt ? a.createdAt < b.createdAt
                                                    : a.operationId < b.operationId;
              });
    return found;
}

// Deletes at most limit operations last updated strictly before beforeMs, and answers how many
// went. A zero or negative limit deletes nothing.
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
        // The limit spans all rounds: with 100 allowed and 60 deleted in the first, the second may
        // take 40.
        const int count =
            c.execute(sql, withPartition(partition, {beforeMs, qint64(limit - deleted)}));
        // A round that deleted nothing released nothing either, so another would find the same
        // rows.
        if (count == 0)
            break;
        deleted += count;
    }
    return deleted;
}

} // namespace quillora
