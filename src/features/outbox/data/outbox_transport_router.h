#pragma once
// Hands each claimed operation to its executor: messages to the message transport, everything
// else to the attachment executor. The composition root registers the attachment executor right
// after building both; until then attachment operations fail with the retryable
// "attachment_executor_unavailable" and wait their backoff.
//
// The router keeps references: the executors outlive it, or at least every execution the
// scheduler started (the runtime's dispose waits for those).

#include "features/outbox/domain/outbox_transport.h"

namespace quillora {

class OutboxTransportRouter final : public OutboxTransport {
public:
    explicit OutboxTransportRouter(OutboxTransport &messageTransport);

    // Null removes it.
    void setAttachmentExecutor(OutboxTransport *executor) { m_attachmentExecutor = executor; }
    OutboxTransport *attachmentExecutor() const { return m_attachmentExecutor; }

    QCoro::Task<OutboxTransportResult> execute(DurableOutboxOperation operation) override;

private:
    OutboxTransport &m_messageTransport;
    OutboxTransport *m_attachmentExecutor = nullptr;
};

} // namespace quillora
