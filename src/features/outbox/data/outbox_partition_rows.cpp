/*
 * Keeps the partition table and its two kinds of counter: generations per account and workspace,
 * and message ordinals per chat. Both counters store the next number to hand out, so taking one
 * means raising the stored value and returning the value before it. activatePartition makes one
 * generation the latest, and isLatestPartition and requireLatestPartition let other writes refuse
 * to work for an older one. The check and the write it protects belong in the same transaction.
 * The delete functions remove a partition with the rows that hang on it.
 */
#include "features/outbox/data/outbox_partition_rows.h"

#include "core/util/errors.h"
#include "features/outbox/data/legacy_outbox_migration.h"
#include "features/outbox/data/outbox_rows.h"
#include "features/outbox/domain/outbox_exceptions.h"

namespace quillora {

namespace {

// Fits the tables whose column is called generation. Operations store it as account_generation and
// are matched with partitionCondition instead; both take the same three values.
const QString kPartitionKey =
    QStringLiteral("account_subject = ? AND workspace_id = ? AND generation = ?");

} // namespace

// A partition that does not exist counts as not latest.
bool isLatestPartition(SqliteConnection &c, const OutboxPartition &partition)
{
    return firstInt(c,
                    QStringLiteral("SELECT count(*) FROM outbox_partitions WHERE ") + kPartitionKey
                        + QStringLiteral(" AND is_latest = 1"),
                    partitionValues(partition))
        == 1;
}

void requireLatestPartition(SqliteConnection &c, const OutboxPartition &partition)
{
    if (!isLatestPartition(c, partition))
        throw OutboxFencedException();
}

// Empty when the account has no partition there, since max over no rows is null. Generation 0 is a
// real value, so callers must not treat it as none.
std::optional<qint64> highestGeneration(SqliteConnection &c, const QString &accountSubject,
                                        const QString &workspaceId)
{
    return firstInt(c,
                    QStringLiteral("SELECT max(generation) FROM outbox_partitions "
                                   "WHERE account_subject = ? AND workspace_id = ?"),
                    {accountSubject, workspaceId});
}

// The first call stores 1 and returns 0; the next raises the counter to 2 and returns 1. Raising
// and reading happen in one statement, so the same number is not given twice.
qint64 reserveGeneration(SqliteConnection &c, const QString &accountSubject,
                         const QString &workspaceId)
{
    const auto next =
        firstInt(c,
                 QStringLiteral("INSERT INTO durable_outbox_generation_counters "
                                "(account_subject, workspace_id, next_generation) VALUES (?, ?, 1) "
                                "ON CONFLICT (account_subject, workspace_id) "
                                "DO UPDATE SET next_generation = next_generation + 1 "
                                "RETURNING next_generation"),
                 {accountSubject, workspaceId});
    return next.value_or(1) - 1;
}

OutboxPartition activatePartition(SqliteConnection &c, const QString &accountSubject,
                                  qint64 generation, bool fresh, const QString &userId,
                                  const QString &workspaceId, qint64 nowMs)
{
    // With no partition yet the highest counts as -1, which lets generation 0 through. With a
    // highest of 3, generation 2 is refused, 3 is opened again and 4 is accepted.
    const qint64 highest = highestGeneration(c, accountSubject, workspaceId).value_or(-1);
    if (generation < highest)
        throw StateError("account generation cannot move backwards");
    const OutboxPartition partition{accountSubject, workspaceId, generation};
    const bool exists =
        firstInt(c, QStringLiteral("SELECT count(*) FROM outbox_partitions WHERE ") + kPartitionKey,
                 partitionValues(partition))
            .value_or(0)
        > 0;
    const qint64 counter =
        firstInt(c,
                 QStringLiteral("SELECT next_generation FROM durable_outbox_generation_counters "
                                "WHERE account_subject = ? AND workspace_id = ?"),
                 {accountSubject, workspaceId})
            .value_or(0);
    // A generation below the counter without a partition row was used before and then deleted. A
    // number just drawn from reserveGeneration looks the same, because the counter already stands
    // one above it; `fresh` lets the caller say so.
    if (!fresh && !exists && generation < counter)
        throw StateError("account generation was already used");

    // Covers generations that did not come from the counter: after activating 4 it is at least 5,
    // and a higher value is left alone.
    c.execute(
        QStringLiteral("INSERT INTO durable_outbox_generation_counters "
                       "(account_subject, workspace_id, next_generation) VALUES (?, ?, ?) "
                       "ON CONFLICT (account_subject, workspace_id) DO UPDATE "
                       "SET next_generation = max(next_generation, excluded.next_generation)"),
        {accountSubject, workspaceId, generation + 1});
    // Clears the old latest partition before the next statement sets the new one, so the workspace
    // has at most one.
    c.execute(QStringLiteral("UPDATE outbox_partitions SET is_latest = 0 "
                             "WHERE account_subject = ? AND workspace_id = ?"),
              {accountSubject, workspaceId});
    // Opening an existing generation again keeps its created_at but replaces its user id with the
    // current one.
    c.execute(QStringLiteral("INSERT INTO outbox_partitions "
                             "(account_subject, workspace_id, generation, is_latest, created_at, "
                             "user_id) VALUES (?, ?, ?, 1, ?, ?) "
                             "ON CONFLICT (account_subject, workspace_id, generation) DO UPDATE "
                             "SET is_latest = 1, user_id = excluded.user_id"),
              {accountSubject, workspaceId, generation, nowMs, userId});
    // Runs last, when the partition it is given exists and is already the latest.
    LegacyOutboxMigration::run(c, partition, userId, nowMs);
    return partition;
}

// A new chat stores 2 and gets 1, the next call stores 3 and gets 2. Each call uses up a number,
// even if the caller then inserts nothing.
qint64 nextChatOrdinal(SqliteConnection &c, const OutboxPartition &partition, const QString &chatId)
{
    const auto next = firstInt(
        c,
        QStringLiteral("INSERT INTO outbox_chat_ordinals "
                       "(account_subject, workspace_id, generation, chat_id, next_ordinal) "
                       "VALUES (?, ?, ?, ?, 2) "
                       "ON CONFLICT (account_subject, workspace_id, generation, chat_id) "
                       "DO UPDATE SET next_ordinal = next_ordinal + 1 RETURNING next_ordinal"),
        withPartition(partition, {chatId}));
    return next.value_or(2) - 1;
}

// A missing partition and one without a recorded user both give an empty result.
std::optional<QString> partitionUserId(SqliteConnection &c, const OutboxPartition &partition)
{
    const SqlValue value =
        c.scalar(QStringLiteral("SELECT user_id FROM outbox_partitions WHERE ") + kPartitionKey,
                 partitionValues(partition));
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    return std::nullopt;
}

// Rows that refer to operations go first, since their deletes find them through a subquery on the
// operations table and would match nothing once that is emptied. The generation counter is left in
// place, so a deleted generation is not handed out again.
void deletePartitionRows(SqliteConnection &c, const OutboxPartition &partition)
{
    const QString operations =
        QStringLiteral("(SELECT operation_id FROM durable_outbox_operations WHERE ")
        + partitionCondition() + QLatin1Char(')');
    const auto values = partitionValues(partition);
    // The dependency delete contains the subquery twice and so needs the three partition values
    // twice, six in all.
    auto twice = values;
    twice.insert(twice.end(), values.begin(), values.end());
    c.execute(QStringLiteral("DELETE FROM durable_outbox_legacy_migrations WHERE operation_id IN ")
                  + operations,
              values);
    c.execute(QStringLiteral("DELETE FROM durable_outbox_dependencies WHERE operation_id IN ")
                  + operations + QStringLiteral(" OR depends_on_operation_id IN ") + operations,
              twice);
    c.execute(QStringLiteral("DELETE FROM durable_outbox_moved_sends WHERE operation_id IN ")
                  + operations,
              values);
    c.execute(QStringLiteral("DELETE FROM durable_outbox_operations WHERE ") + partitionCondition(),
              values);
    c.execute(QStringLiteral("DELETE FROM outbox_chat_ordinals WHERE ") + kPartitionKey, values);
    c.execute(QStringLiteral("DELETE FROM outbox_partitions WHERE ") + kPartitionKey, values);
}

int deleteSubjectPartitionRows(SqliteConnection &c, const QString &accountSubject,
                               const QString &userId)
{
    // Matches across all workspaces, by subject or by recorded user. The subject is read back from
    // each row because a match by user may belong to a different one.
    const auto rows = c.query(QStringLiteral("SELECT account_subject, workspace_id, generation "
                                             "FROM outbox_partitions WHERE account_subject = ? "
                                             "OR (user_id IS NOT NULL AND user_id = ?)"),
                              {accountSubject, userId});
    int deleted = 0;
    for (const SqlRow &row : rows) {
        deletePartitionRows(c, OutboxPartition{row.text(QStringLiteral("account_subject")).value_or(QString()),
                                               row.text(QStringLiteral("workspace_id")).value_or(QString()),
                                               row.integer(QStringLiteral("generation")).value_or(0)});
        // Counts partitions, not operations, so an empty partition adds one as well.
        ++deleted;
    }
    return deleted;
}

} // namespace quillora
