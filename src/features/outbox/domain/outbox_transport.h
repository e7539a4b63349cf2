#pragma once
// The executor of outbox operations: the scheduler hands it one claimed operation at a time
// and records what it answers.
//
// The contract every executor keeps. `execute` receives the operation as claimed: state
// `sending` (a message) or `granting` (an attachment), held by the scheduler's lease owner for
// 30 s, with `attempt` already counted and `resourceId` naming what it creates on the server (a
// repeated attempt sends the same identifier again). While it runs, the scheduler renews the
// lease every 10 s. It may record intermediate states, progress and a result itself, always
// under the scheduler's lease owner (as `expectedLeaseOwner`, and as `leaseOwner` with a fresh
// expiry for every active state it enters). It answers:
//   - OutboxManagedSuccess after it brought the operation to its end state itself, or when the
//     work was withdrawn while it ran;
//   - OutboxSucceeded when the scheduler shall record the end state;
//   - OutboxFailed otherwise: "session_invalid" (or "401") when the session must be renewed
//     first, "attachment_not_found" when the server does not know an attachment a message
//     refers to, any other code with whether a retry makes sense and, when the server said so,
//     the shortest wait.
// An executor that throws is treated as the retryable failure "transport_error".

#include "features/outbox/domain/durable_outbox_operation.h"
#include "features/outbox/domain/outbox_transport_result.h"

#include <QCoroTask>

namespace quillora {

class OutboxTransport {
public:
    virtual ~OutboxTransport() = default;

    // The operation is taken by value: the task may outlive the caller's copy.
    virtual QCoro::Task<OutboxTransportResult> execute(DurableOutboxOperation operation) = 0;
};

} // namespace quillora
