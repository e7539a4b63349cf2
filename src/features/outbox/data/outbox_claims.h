#pragma once
// Handing due operations to a worker, inside one transaction on the database worker: the
// claim with its order and slot counts, the failure of operations whose dependencies broke,
// and the recovery of lapsed leases.

#include "core/storage/sqlite_connection.h"
#include "features/outbox/domain/durable_outbox_operation.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillora {

// How long a claim holds an operation unless the worker renews it.
inline constexpr qint64 kOutboxLeaseMillis = 30'000;

struct OutboxClaimRequest {
    int freeAttachmentSlots = 0;
    int freeSlots = 0;
    qint64 nowMs = 0;
    QString leaseOwner;
    OutboxPartition partition;
};

// Leases due operations to `leaseOwner` for 30 s: eligible messages first, then attachments
// (at most the free attachment slots), then further messages; each taken only when its state
// is still the one just read. Answers the operations as stored after the claim; an empty list
// when no slot is free or the partition is not latest. The operations that failed first because
// a dependency broke go to `failedDependents` when given.
QList<DurableOutboxOperation> claimOutboxOperations(SqliteConnection &connection,
                                                    const OutboxClaimRequest &request,
                                                    QStringList *failedDependents = nullptr);

// Leases to the request's owner the message that follows `predecessorId` in its chat, before
// the predecessor is recorded: the next message of a burst is then ready to go out the moment
// the server has taken the one before it. Only when every message ahead of it in the chat that
// still holds it back is on its way out under the same owner (being sent, not yet recorded),
// and it is due itself (as a claim would take it). The owner must not send it before the
// predecessor has reached the server, nor at all when that failed: it puts the claim back then.
std::optional<DurableOutboxOperation> claimOutboxSuccessor(SqliteConnection &connection,
                                                           const OutboxClaimRequest &request,
                                                           const QString &predecessorId);

// Puts operations that `claimOutboxOperations` answered back as they were before the claim:
// the state they were taken from, the attempt not counted, no lease. Only those still held
// by `leaseOwner` in the claimed state and attempt move; nothing moves when the partition is
// not latest. Answers how many went back.
int releaseOutboxClaims(SqliteConnection &connection, const OutboxPartition &partition,
                        const QList<DurableOutboxOperation> &claimed, const QString &leaseOwner,
                        qint64 nowMs);

// Every unfinished operation of the partition that depends on a cancelled or permanently
// failed one becomes a permanent failure "dependency_failed", held or not. Answers their ids.
QStringList failBrokenDependencies(SqliteConnection &connection, const OutboxPartition &partition,
                                   qint64 nowMs);

// Every operation of the partition in an active state whose lease expired at or before now
// becomes due again at once ("lease_expired", retryable). Answers their ids.
QStringList recoverExpiredOutboxLeases(SqliteConnection &connection,
                                       const OutboxPartition &partition, qint64 nowMs);

// The statements a claim, a lease recovery and the runtime's publishing run, with values for
// `partition` at `nowMs`, so a test can check that their query plans stay on indexes.
struct OutboxStatement {
    QString name;
    QString sql;
    std::vector<SqlValue> values;
};
std::vector<OutboxStatement> outboxClaimStatements(const OutboxPartition &partition, qint64 nowMs);

} // namespace quillora
