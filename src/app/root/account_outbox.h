#pragma once
// The durable outbox of the attached account: its partition, the store over the cache, the
// message transport, the attachment queue and executor, the transport router and the runtime
// that pumps it. Built together by the account attach and released together by a workspace
// switch, a sign-out or a stale attach.

#include "features/attachments/data/durable_attachment_executor.h"
#include "features/attachments/data/durable_attachment_queue.h"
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
    std::unique_ptr<DurableAttachmentExecutor> attachmentExecutor;
    std::unique_ptr<DurableAttachmentQueue> attachmentQueue;
    std::unique_ptr<OutboxTransportRouter> router;
    std::unique_ptr<MessageOutboxRuntime> runtime;
    // The client's own upload folder (not owned); null: no staged file is ever deleted.
    AttachmentStagingFolder *staging = nullptr;
    bool closed = false;

    AccountOutbox() = default;
    AccountOutbox(const AccountOutbox &) = delete;
    AccountOutbox &operator=(const AccountOutbox &) = delete;
    // The runtime goes from the event loop (a coroutine of its own may still be on the stack),
    // and the parts it refers to go with it.
    ~AccountOutbox();

    // Aborts the running uploads, fences the partition (no operation of it can be claimed or
    // changed any more), disposes the runtime, closes the transport and discards the staged
    // files of finished uploads; with `deletePartition`, removes the partition with its unsent
    // operations and the staged files they named. Each step runs even when an earlier one
    // failed; the first failure is rethrown at the end. Runs once.
    QCoro::Task<> close(bool deletePartition);
};

// Closes a partition that was resumed but never got a runtime (an attach overtaken by a
// sign-out, a switch or an unmount). With `deletePartition` (signed out) the staged files of its
// attachment operations go first and the partition is removed; otherwise it is only fenced, and
// the account resumes it next time. `scope` is the cache guard the attach holds.
QCoro::Task<> closeUnusedPartition(DurableOutboxStore &store, OutboxPartition partition,
                                   AttachmentStagingFolder *staging, bool deletePartition,
                                   std::optional<GuardScope> scope);

} // namespace quillora
