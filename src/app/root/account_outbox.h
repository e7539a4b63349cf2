#pragma once
// The durable outbox of the attached account: its partition, the store over the cache, the
// message transport, the transport router and the runtime that pumps it. Built together by the
// account attach and released together by a workspace switch, a sign-out or a stale attach.

#include "features/messages/data/message_outbox_runtime.h"
#include "features/messages/data/message_outbox_transport.h"
#include "features/outbox/data/durable_outbox_store.h"
#include "features/outbox/data/outbox_transport_router.h"

#include <memory>

namespace quillora {

struct AccountOutbox {
    OutboxPartition partition;
    // Kept alive as long as the store over it: a pump still running at teardown may finish a
    // write after the root let go of the database.
    std::shared_ptr<CacheDatabase> database;
    std::unique_ptr<DurableOutboxStore> store;
    std::unique_ptr<MessageOutboxTransport> transport;
    std::unique_ptr<OutboxTransportRouter> router;
    std::unique_ptr<MessageOutboxRuntime> runtime;
    bool closed = false;

    AccountOutbox() = default;
    AccountOutbox(const AccountOutbox &) = delete;
    AccountOutbox &operator=(const AccountOutbox &) = delete;
    // The runtime goes from the event loop (a coroutine of its own may still be on the stack),
    // and the parts it refers to go with it.
    ~AccountOutbox();

    // Fences the partition (no operation of it can be claimed or changed any more), disposes
    // the runtime and closes the transport; with `deletePartition`, removes the partition and
    // its unsent operations too. Each step runs even when an earlier one failed; the first
    // failure is rethrown at the end. Runs once.
    QCoro::Task<> close(bool deletePartition);
};

} // namespace quillora
