#include "features/outbox/data/outbox_transport_router.h"

namespace quillora {

namespace {

QCoro::Task<OutboxTransportResult> answer(OutboxTransportResult result)
{
    co_return result;
}

} // namespace

OutboxTransportRouter::OutboxTransportRouter(OutboxTransport &messageTransport)
    : m_messageTransport(messageTransport)
{
}

QCoro::Task<OutboxTransportResult> OutboxTransportRouter::execute(DurableOutboxOperation operation)
{
    // Not a coroutine: the executor's task is handed on as it is.
    if (operation.kind == OutboxKind::Message)
        return m_messageTransport.execute(std::move(operation));
    if (m_attachmentExecutor)
        return m_attachmentExecutor->execute(std::move(operation));
    return answer(OutboxFailed::attachmentExecutorUnavailable());
}

} // namespace quillora
