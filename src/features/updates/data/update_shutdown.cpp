/*
 * Wires the cache and the service callbacks into one ShutdownBarrier. The cache lambdas share
 * ownership, so the database object lives at least as long as the barrier. The attachment queue is
 * stopped in two steps that pass a finaliser through a shared slot: one step fills it and a later
 * one runs it.
 */
#include "features/updates/data/update_shutdown.h"

#include "features/cache/data/cache_database.h"

namespace quillora {

namespace {

// The parameters are taken by value because they then live in the coroutine's own frame across the
// await.
QCoro::Task<> prepareAttachmentQueue(
    std::function<QCoro::Task<AttachmentFinaliser>()> prepare,
    std::shared_ptr<AttachmentFinaliser> slot)
{
    *slot = co_await prepare();
}

QCoro::Task<> runFinaliser(std::shared_ptr<AttachmentFinaliser> slot)
{
    // The slot is still empty when there is no attachment queue or its preparation threw. The
    // local copy keeps the callable alive while it runs.
    const AttachmentFinaliser finaliser = *slot;
    if (finaliser)
        co_await finaliser();
}

QCoro::Task<> closeCache(std::shared_ptr<CacheDatabase> cache)
{
    co_await cache->close();
}

} // namespace

ShutdownBarrier updateShutdownBarrier(std::shared_ptr<CacheDatabase> cache,
                                      UpdateShutdownServices services, Clock &clock)
{
    ShutdownBarrier::Prepare prepare;
    ShutdownBarrier::Quiet quiet;
    ShutdownBarrier::Resume resume;
    std::function<QCoro::Task<>()> closeStep;
    // Without a cache these callbacks stay empty, which the barrier reads as quiet at once and
    // nothing to close.
    if (cache) {
        prepare = [cache] { cache->seal(); };
        quiet = [cache] { return cache->waitForQuiet(); };
        resume = [cache] { cache->unseal(); };
        closeStep = [cache] { return closeCache(cache); };
    }

    auto finaliser = std::make_shared<AttachmentFinaliser>();
    std::function<QCoro::Task<>()> attachmentsStep;
    if (services.prepareAttachments) {
        attachmentsStep = [prepareQueue = services.prepareAttachments, finaliser] {
            return prepareAttachmentQueue(prepareQueue, finaliser);
        };
    }
    std::vector<ShutdownStep> steps;
    steps.push_back({QStringLiteral("realtime"), std::move(services.stopRealtime)});
    steps.push_back({QStringLiteral("delivery"), std::move(services.stopDelivery)});
    steps.push_back({QStringLiteral("attachments"), std::move(attachmentsStep)});
    steps.push_back({QStringLiteral("outbox"), std::move(services.disposeOutbox)});
    steps.push_back({QStringLiteral("attachment-files"),
                     [finaliser] { return runFinaliser(finaliser); }});
    steps.push_back({QStringLiteral("cache"), std::move(closeStep)});
    return ShutdownBarrier(std::move(prepare), std::move(quiet), std::move(resume),
                           std::move(steps), clock);
}

} // namespace quillora
