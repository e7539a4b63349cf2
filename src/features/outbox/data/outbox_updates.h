#pragma once
// Changes of single operations inside one transaction on the database worker: transitions,
// lease renewal, upload progress and results, and the user's retry and cancel. Each first
// tests that the partition is still the latest one.

#include "core/storage/sqlite_connection.h"
#include "core/time/instant.h"
#include "features/outbox/domain/durable_outbox_operation.h"

#include <optional>

namespace quillora {

// The optional values of a transition. Each one not given is stored as empty: a transition
// replaces the lease, next attempt, failure and progress as a whole, so a caller that keeps
// its lease passes it again.
struct OutboxTransitionOptions {
    std::optional<QString> expectedLeaseOwner; // the write applies only while this owner holds it
    std::optional<QString> failureCode;
    std::optional<QString> failureMessage;
    std::optional<bool> failureRetryable;
    std::optional<Instant> leaseExpiresAt;
    std::optional<QString> leaseOwner;
    std::optional<Instant> nextAttemptAt;
    std::optional<Instant> now; // the current time when not given
    std::optional<double> progress;
};

// Throws OutboxFencedException, OutboxLeaseLostException (an expected owner that no longer
// holds it, or a missing operation while an owner was expected), StateError "operation does not
// exist", or StateError "<current> cannot become <next>" with the stored state names.
void transitionOutboxOperation(SqliteConnection &connection, const OutboxPartition &partition,
                               const QString &operationId, OutboxState next,
                               const OutboxTransitionOptions &options, qint64 nowMs);

// Extends the lease of an active operation held by `leaseOwner`; OutboxLeaseLostException
// otherwise.
void renewOutboxLease(SqliteConnection &connection, const OutboxPartition &partition,
                      const QString &operationId, const QString &leaseOwner,
                      qint64 leaseExpiresAtMs, qint64 nowMs);

// Raises the progress of an upload held by `leaseOwner` (never lowers it) and lengthens, never
// shortens, its lease. `progress` must already be checked to lie within [0, 1].
void updateOutboxProgress(SqliteConnection &connection, const OutboxPartition &partition,
                          const QString &operationId, const QString &leaseOwner,
                          qint64 leaseExpiresAtMs, qint64 nowMs, double progress);

// Stores the executor's result of an operation held by `leaseOwner`, in whatever state.
void updateOutboxResult(SqliteConnection &connection, const OutboxPartition &partition,
                        const QString &operationId, const QString &resultJson,
                        const QString &leaseOwner, qint64 nowMs);

// Makes a waiting or retryably failed operation due at once. StateError "operation does not
// exist", "operation is not retryable" or "permanent failure requires a new operation".
void retryOutboxOperation(SqliteConnection &connection, const OutboxPartition &partition,
                          const QString &operationId, qint64 nowMs);

// Withdraws an operation: "cancel_requested" for a message the server may already have (being
// sent, or claimed before), "cancelled" otherwise; a finished one stays as it is.
void cancelOutboxOperation(SqliteConnection &connection, const OutboxPartition &partition,
                           const QString &operationId, qint64 nowMs);

} // namespace quillora
