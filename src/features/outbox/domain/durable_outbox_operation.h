#pragma once
// One operation of the durable outbox as stored: one row of `durable_outbox_operations`, read
// back as an immutable value. Every change is a store operation followed by a fresh read.

#include "core/time/instant.h"
#include "features/outbox/domain/outbox_kind.h"
#include "features/outbox/domain/outbox_partition.h"
#include "features/outbox/domain/outbox_state.h"

#include <QString>

#include <optional>

namespace quillora {

struct DurableOutboxOperation {
    QString operationId; // a version-7 UUID made by the store; never changes
    OutboxKind kind = OutboxKind::Message;
    std::optional<QString> resourceId; // what the operation creates on the server
    std::optional<QString> legacyIdentity; // the legacy outbox row it was converted from
    QString accountSubject;
    QString workspaceId;
    qint64 accountGeneration = 0;
    std::optional<QString> chatId; // messages only
    std::optional<qint64> enqueueOrdinal; // 1, 2, 3, ... per partition and chat
    QString payload; // the command as JSON text
    qint64 payloadVersion = 1; // 0 for converted legacy rows
    QString fingerprint;
    qint64 fingerprintVersion = 1; // 0 for converted legacy rows
    OutboxState state = OutboxState::Queued;
    qint64 attempt = 0; // how many times it was claimed
    std::optional<Instant> nextAttemptAt; // none: at once
    std::optional<QString> leaseOwner;
    std::optional<Instant> leaseExpiresAt;
    std::optional<QString> lastFailureCode;
    std::optional<QString> lastFailureMessage;
    std::optional<bool> lastFailureRetryable;
    std::optional<double> progress; // 0..1, uploads only
    std::optional<QString> resultJson; // what the executor stored as the result
    Instant createdAt; // kept across moves and restaging
    Instant updatedAt;
    // Only on the values a claim answers: the state the claim took the operation from, so a
    // claim that must not run (the scheduler paused meanwhile) can be put back as it was.
    std::optional<OutboxState> claimedFrom;

    OutboxPartition partition() const { return {accountSubject, workspaceId, accountGeneration}; }

    bool operator==(const DurableOutboxOperation &) const = default;
};

} // namespace quillora
