// The updater hand-off: the updater starts with the root, and when the host asks the
// application to prepare for an update, the shutdown barrier seals the cache, waits for it to go
// quiet and stops the background work in its fixed order.

#include "app/root/quillora_app.h"
#include "app/root/root_services.h"
#include "features/updates/data/update_shutdown.h"

namespace quillora {

QCoro::Task<> QuilloraApp::startUpdater()
{
    WindowsUpdater *updater = m_services->updater.get();
    if (!updater)
        co_return;
    co_await updater->start([this]() { return stopForUpdate(); });
}

QCoro::Task<bool> QuilloraApp::stopForUpdate()
{
    QPointer self(this);
    auto database = co_await cache();
    if (!self)
        co_return false;
    UpdateShutdownServices services;
    services.stopRealtime = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->realtime().stop();
    };
    // The fields stay as they are: the process quits once the host has the answer.
    services.stopDelivery = [self]() -> QCoro::Task<> {
        if (self && self->m_backgroundDelivery)
            co_await self->m_backgroundDelivery->stop();
    };
    services.prepareAttachments = [self]() -> QCoro::Task<AttachmentFinaliser> {
        if (!self || !self->m_outbox || !self->m_outbox->attachmentQueue)
            co_return AttachmentFinaliser();
        auto outbox = self->m_outbox;
        DurableAttachmentFinaliser finaliser = co_await outbox->attachmentQueue->prepareShutdown();
        co_return AttachmentFinaliser([outbox, finaliser]() { return finaliser(); });
    };
    services.disposeOutbox = [self]() -> QCoro::Task<> {
        if (!self || !self->m_outbox || !self->m_outbox->runtime)
            co_return;
        // The partition is neither fenced nor deleted: the next start resumes it.
        auto outbox = self->m_outbox;
        co_await outbox->runtime->dispose();
    };
    ShutdownBarrier barrier = updateShutdownBarrier(database, std::move(services), m_env.clock);
    const bool quit = co_await barrier.run();
    co_return quit;
}

} // namespace quillora
