#pragma once
// The fourteen states of an outbox operation, their stored names and the one table of the moves
// a store transition may make between them.

#include "features/outbox/domain/outbox_kind.h"

#include <QString>

namespace quillora {

enum class OutboxState {
    Queued, // written by the enqueue; waits to be claimed
    WaitingAttachments, // a message waiting for its attachments
    Ready, // a message: claimable; an attachment: uploaded, waiting for its message
    Sending, // a message being posted (leased)
    Sent, // final
    Granting, // an attachment asking for an upload grant (leased)
    Uploading, // leased; reports progress
    Completing, // leased
    Processing, // leased while a worker looks at it
    Consumed, // an attachment whose message the server accepted; final
    RetryWait, // waits for its next attempt time
    PermanentFailure, // failed for good; a retryable failure can be revived by the user
    CancelRequested, // a message that may already have reached the server; claimed by nobody
    Cancelled, // final
};

// The name stored in the `state` column ("retry_wait").
QString persistedName(OutboxState state);

// The state whose stored name is exactly `text`. Throws FormatException
// "unknown outbox state: <text>" for anything else.
OutboxState parseOutboxState(const QString &text);

// "OutboxState.retryWait": the value's own name, not the stored one.
QString outboxStateText(OutboxState state);

namespace OutboxStateRules {

// The five states that hold a lease: sending, granting, uploading, completing, processing.
bool isActive(OutboxState state);

// sent, consumed, cancelled: nothing leaves them.
bool isFinal(OutboxState state);

// Whether a store transition may move an operation of `kind` from `current` to `next`.
bool canTransitionTo(OutboxState current, OutboxState next, OutboxKind kind);

} // namespace OutboxStateRules

} // namespace quillora
