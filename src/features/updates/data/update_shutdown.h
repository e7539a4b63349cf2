#pragma once
// The barrier the root runs when the host asks the application to prepare for an update: the
// cache is sealed (new guarded writes fail with CacheSealedException), the barrier waits up to
// 2 s for the running guarded writes to end (otherwise the cache is unsealed and the update
// refused), then stops, in this order:
//
//   1 "realtime"          the realtime connection
//   2 "delivery"          background delivery, when there is one
//   3 "attachments"       the durable attachment queue, when there is one: running uploads are
//                         aborted and it hands back the finaliser that step 5 runs
//   4 "outbox"            the outbox runtime, when there is one
//   5 "attachment-files"  the finaliser of step 3, when there is one (discards staged files)
//   6 "cache"             the cache database, when there is one
//
// The services are callbacks the root supplies; an empty one is a service that does not exist,
// and its step does nothing. Without a cache database the barrier is quiet at once. The outbox
// partition is neither fenced nor deleted: unsent operations stay in the file for the next start.

#include "features/updates/data/shutdown_barrier.h"

#include <memory>

namespace quillora {

class CacheDatabase;

// Discards the staged attachment files once the outbox runtime is gone.
using AttachmentFinaliser = std::function<QCoro::Task<>()>;

struct UpdateShutdownServices {
    std::function<QCoro::Task<>()> stopRealtime;
    std::function<QCoro::Task<>()> stopDelivery;
    // Prepares the durable attachment queue for shutdown; yields its finaliser (may be empty).
    std::function<QCoro::Task<AttachmentFinaliser>()> prepareAttachments;
    std::function<QCoro::Task<>()> disposeOutbox;
};

// `cache` may be null (running without a cache).
ShutdownBarrier updateShutdownBarrier(std::shared_ptr<CacheDatabase> cache,
                                      UpdateShutdownServices services, Clock &clock);

} // namespace quillora
