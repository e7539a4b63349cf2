#include "app/root/account_outbox.h"

#include <QDebug>

#include <exception>

namespace quillora {

namespace {

struct OutboxParts {
    std::shared_ptr<CacheDatabase> database;
    std::unique_ptr<DurableOutboxStore> store;
    std::unique_ptr<MessageOutboxTransport> transport;
    std::unique_ptr<DurableAttachmentExecutor> attachmentExecutor;
    std::unique_ptr<DurableAttachmentQueue> attachmentQueue;
    std::unique_ptr<OutboxTransportRouter> router;
};

// Runs the steps of a teardown one after another: each failure is logged and the first is kept
// to rethrow at the end, so every later step still runs.
struct OutboxTeardownSteps {
    std::exception_ptr first;

    template<typename Step>
    QCoro::Task<> run(const char *name, Step step)
    {
        try {
            co_await step();
        } catch (...) {
            qWarning().noquote() << "[outbox] closing step" << name << "failed";
            if (!first)
                first = std::current_exception();
        }
    }

    void finish() const
    {
        if (first)
            std::rethrow_exception(first);
    }
};

AttachmentShutdown shutdownOf(bool deletePartition)
{
    return deletePartition ? AttachmentShutdown::DeletePartition
                           : AttachmentShutdown::KeepPartition;
}

} // namespace

AccountOutbox::~AccountOutbox()
{
    if (!runtime)
        return;
    auto parts = std::make_shared<OutboxParts>(OutboxParts{
        std::move(database), std::move(store), std::move(transport), std::move(attachmentExecutor),
        std::move(attachmentQueue), std::move(router)});
    MessageOutboxRuntime *pump = runtime.release();
    // Let go without `close`: its drain and running operations must not resume over a clock
    // or a database that may go before the event loop deletes it.
    if (!pump->isDisposed())
        pump->abandon();
    QObject::connect(pump, &QObject::destroyed, [parts]() mutable { parts.reset(); });
    pump->deleteLater();
}

QCoro::Task<> AccountOutbox::close(bool deletePartition)
{
    if (closed)
        co_return;
    closed = true;
    OutboxTeardownSteps steps;
    // Running uploads stop first; their staged files go once the runtime is gone (all of them
    // when the partition goes too, since nothing will resume them).
    DurableAttachmentFinaliser finaliser;
    if (attachmentQueue) {
        co_await steps.run("attachments", [&]() -> QCoro::Task<> {
            finaliser = co_await attachmentQueue->prepareShutdown(shutdownOf(deletePartition));
        });
    }
    co_await steps.run("fence", [&] { return store->fence(partition); });
    if (runtime)
        co_await steps.run("dispose", [&] { return runtime->dispose(); });
    if (transport)
        transport->close();
    if (finaliser)
        co_await steps.run("attachment files", [&] { return finaliser(); });
    if (deletePartition)
        co_await steps.run("delete", [&] { return store->deletePartition(partition); });
    steps.finish();
}

QCoro::Task<> closeUnusedPartition(DurableOutboxStore &store, OutboxPartition partition,
                                   AttachmentStagingFolder *staging, bool deletePartition,
                                   std::optional<GuardScope> scope)
{
    OutboxTeardownSteps steps;
    DurableAttachmentFinaliser finaliser;
    if (deletePartition) {
        // No executor ran for this partition: there is no upload to abort, only staged files.
        co_await steps.run("attachments", [&]() -> QCoro::Task<> {
            DurableAttachmentQueue queue(store, partition, staging);
            finaliser = co_await queue.prepareShutdown(AttachmentShutdown::DeletePartition);
        });
    }
    co_await steps.run("fence", [&] { return store.fence(partition, scope); });
    if (finaliser)
        co_await steps.run("attachment files", [&] { return finaliser(); });
    if (deletePartition)
        co_await steps.run("delete", [&] { return store.deletePartition(partition, scope); });
    steps.finish();
}

} // namespace quillora
