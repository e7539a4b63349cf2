/*
 * Changes one row of durable_outbox_operations at a time, on a connection the caller supplies, and
 * lets the WHERE clause decide whether the caller may still write. Writes of a lease holder match
 * on lease_owner, and an update that hits no row becomes OutboxLeaseLostException. Retry and
 * cancel instead read the row, decide from its state, and then write by id whoever holds it. Both
 * clear the lease, so a worker still busy with the operation fails at its next held write. The
 * read and the write that follows it must share one transaction, or the decision could rest on an
 * outdated row.
 */
#include "features/outbox/data/outbox_updates.h"

#include "core/util/errors.h"
#include "features/outbox/data/outbox_partition_rows.h"
#include "features/outbox/data/outbox_rows.h"
#include "features/outbox/domain/outbox_exceptions.h"

namespace quillora {

namespace {

// An empty time becomes SQL NULL rather than 0, which would read as a real instant.
SqlValue millisOf(const std::optional<Instant> &time)
{
    return time ? SqlValue(time->millis()) : SqlValue(SqlNull{});
}

SqlValue realOf(const std::optional<double> &value)
{
    return value ? SqlValue(*value) : SqlValue(SqlNull{});
}

// Keeps three cases apart: true, false, and NULL for not known.
SqlValue flagOf(const std::optional<bool> &value)
{
    return value ? sqlBool(*value) : SqlValue(SqlNull{});
}

DurableOutboxOperation requireOperation(SqliteConnection &c, const OutboxPartition &partition,
                                        const QString &operationId)
{
    auto operation = readOperation(c, partition, operationId);
    if (!operation)
        throw StateError("operation does not exist");
    return *operation;
}

// The id is matched within one partition, so 0 means that the row is gone or a condition of the
// WHERE clause failed. The count cannot tell which, and callers see a lost lease either way.
void requireOneChanged(int changed)
{
    if (changed != 1)
        throw OutboxLeaseLostException();
}

// Sets `assignments` on the operation while `leaseOwner` holds it (and `condition` holds);
// OutboxLeaseLostException when it is not exactly one row.
void updateHeld(SqliteConnection &c, const OutboxPartition &partition, const QString &operationId,
                const QString &leaseOwner, const QString &assignments, std::vector<SqlValue> values,
                const QString &condition = {})
{
    // Comes first so that an outdated partition is reported as such and not as a lost lease.
    requireLatestPartition(c, partition);
    // Values bind in placeholder order: assignments, partition, id, owner. `condition` follows the
    // last bound value, so it must hold literals and no placeholder of its own.
    requireOneChanged(
        c.execute(QStringLiteral("UPDATE durable_outbox_operations SET ") + assignments
                      + QStringLiteral(" WHERE ") + partitionCondition()
                      + QStringLiteral(" AND operation_id = ? AND lease_owner = ?") + condition,
                  bindValues(std::move(values), partition, {operationId, leaseOwner})));
}

} // namespace

void transitionOutboxOperation(SqliteConnection &c, const OutboxPartition &partition,
                               const QString &operationId, OutboxState next,
                               const OutboxTransitionOptions &options, qint64 nowMs)
{
    requireLatestPartition(c, partition);
    // The state and kind decide whether the move is allowed; the rest of the row is not read.
    const auto current = readOperationPlace(c, partition, operationId);
    // To a worker that expected to hold the lease, a vanished row is the same as a lost lease;
    // without an expected owner it is a caller's error.
    if (!current) {
        if (options.expectedLeaseOwner)
            throw OutboxLeaseLostException();
        throw StateError("operation does not exist");
    }
    // Tested before the owner, so a forbidden move ends in StateError even if the lease is gone
    // too.
    if (!OutboxStateRules::canTransitionTo(current->state, next, current->kind)) {
        throw StateError(persistedName(current->state) + QStringLiteral(" cannot become ")
                         + persistedName(next));
    }
    // The lease_owner set here is the new holder, while the one that may be added to the WHERE
    // clause is the old. Attempt count and stored result are not touched.
    QString sql = QStringLiteral(
        "UPDATE durable_outbox_operations SET state = ?, next_attempt_at = ?, lease_owner = ?, "
        "lease_expires_at = ?, last_failure_code = ?, last_failure_message = ?, "
        "last_failure_retryable = ?, progress = ?, updated_at = ? WHERE ");
    sql += partitionCondition() + QStringLiteral(" AND operation_id = ?");
    std::vector<SqlValue> values =
        bindValues({persistedName(next), millisOf(options.nextAttemptAt),
                    sqlValue(options.leaseOwner), millisOf(options.leaseExpiresAt),
                    sqlValue(options.failureCode), sqlValue(options.failureMessage),
                    flagOf(options.failureRetryable), realOf(options.progress), nowMs},
                   partition, {operationId});
    // The owner test goes last in both the SQL and the values, which keeps placeholders and values
    // aligned. Without it, the update applies whoever holds the lease.
    if (options.expectedLeaseOwner) {
        sql += QStringLiteral(" AND lease_owner = ?");
        values.push_back(*options.expectedLeaseOwner);
    }
    requireOneChanged(c.execute(sql, values));
}

void renewOutboxLease(SqliteConnection &c, const OutboxPartition &partition,
                      const QString &operationId, const QString &leaseOwner,
                      qint64 leaseExpiresAtMs, qint64 nowMs)
{
    // The state condition stops a late renewal from extending an operation that is no longer
    // active. The new expiry replaces the old one even if it is earlier.
    updateHeld(c, partition, operationId, leaseOwner,
               QStringLiteral("lease_expires_at = ?, updated_at = ?"), {leaseExpiresAtMs, nowMs},
               QStringLiteral(" AND state IN (%1)").arg(OutboxStateSql::active()));
}

void updateOutboxProgress(SqliteConnection &c, const OutboxPartition &partition,
                          const QString &operationId, const QString &leaseOwner,
                          qint64 leaseExpiresAtMs, qint64 nowMs, double progress)
{
    // SQLite's two-argument max gives NULL if either side is NULL, so coalesce puts the new value
    // in first; that is why progress and expiry are each bound twice. With 0.6 stored, a late
    // report of 0.4 leaves 0.6; with NULL stored, it gives 0.4.
    updateHeld(
        c, partition, operationId, leaseOwner,
        QStringLiteral("progress = max(coalesce(progress, ?), ?), "
                       "lease_expires_at = max(coalesce(lease_expires_at, ?), ?), "
                       "updated_at = ?"),
        {progress, progress, leaseExpiresAtMs, leaseExpiresAtMs, nowMs},
        QStringLiteral(" AND state = %1").arg(OutboxStateSql::literal(OutboxState::Uploading)));
}

void updateOutboxResult(SqliteConnection &c, const OutboxPartition &partition,
                        const QString &operationId, const QString &resultJson,
                        const QString &leaseOwner, qint64 nowMs)
{
    updateHeld(c, partition, operationId, leaseOwner,
               QStringLiteral("result_json = ?, updated_at = ?"), {resultJson, nowMs});
}

void retryOutboxOperation(SqliteConnection &c, const OutboxPartition &partition,
                          const QString &operationId, qint64 nowMs)
{
    requireLatestPartition(c, partition);
    const auto operation = requireOperation(c, partition, operationId);
    if (operation.state != OutboxState::RetryWait
        && operation.state != OutboxState::PermanentFailure)
        throw StateError("operation is not retryable");
    // A failure with no retryable flag stored counts as not retryable.
    if (operation.state == OutboxState::PermanentFailure
        && !operation.lastFailureRetryable.value_or(false))
        throw StateError("permanent failure requires a new operation");
    // The first nowMs is next_attempt_at, which makes the operation due now; the second is
    // updated_at.
    std::vector<SqlValue> values =
        bindValues({persistedName(OutboxState::RetryWait), nowMs, nowMs}, partition, {operationId});
    c.execute(QStringLiteral("UPDATE durable_outbox_operations SET state = ?, "
                             "next_attempt_at = ?, lease_owner = NULL, lease_expires_at = NULL, "
                             "last_failure_retryable = 1, updated_at = ? WHERE ")
                  + partitionCondition() + QStringLiteral(" AND operation_id = ?"),
              values);
}

void cancelOutboxOperation(SqliteConnection &c, const OutboxPartition &partition,
                           const QString &operationId, qint64 nowMs)
{
    requireLatestPartition(c, partition);
    const auto operation = requireOperation(c, partition, operationId);
    if (OutboxStateRules::isFinal(operation.state))
        return;
    // An earlier attempt may have reached the server without its answer being recorded. A message
    // waiting after attempt 1 therefore becomes CancelRequested, one at attempt 0 that is not
    // being sent becomes Cancelled, and an attachment is Cancelled at any attempt.
    const bool serverMayHaveIt = operation.kind == OutboxKind::Message
        && (operation.state == OutboxState::Sending || operation.attempt > 0);
    const OutboxState next =
        serverMayHaveIt ? OutboxState::CancelRequested : OutboxState::Cancelled;
    std::vector<SqlValue> values =
        bindValues({persistedName(next), nowMs}, partition, {operationId});
    // Clearing lease_owner makes the running worker's next renewal or result match no row, so it
    // cannot overwrite the cancellation through a held write.
    c.execute(QStringLiteral("UPDATE durable_outbox_operations SET state = ?, "
                             "next_attempt_at = NULL, lease_owner = NULL, lease_expires_at = NULL, "
                             "updated_at = ? WHERE ")
                  + partitionCondition() + QStringLiteral(" AND operation_id = ?"),
              values);
}

} // namespace quillora
