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

// Collects the failures of a teardown's steps: each is logged, the first is kept to rethrow.
struct OutboxStepFailures {
    std::exception_ptr first;

    void note(const char *name, std::exception_ptr failure)
    {
        if (!failure)
            return;
        qWarning().noquote() << "[outbox] closing step" << name << "failed";
        if (!first)
            first = failure;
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
    QObject::connect(pump, &QObject::destroyed, [parts]() mutable { parts.reset(); });
    pump->deleteLater();
}

QCoro::Task<> AccountOutbox::close(bool deletePartition)
{
    if (closed)
        co_return;
    closed = true;
    OutboxStepFailures failures;
    std::exception_ptr failure;
    // Running uploads stop first; their staged files go once the runtime is gone (all of them
    // when the partition goes too, since nothing will resume them).
    DurableAttachmentFinaliser finaliser;
    try {
        if (attachmentQueue)
            finaliser = co_await attachmentQueue->prepareShutdown(shutdownOf(deletePartition));
    } catch (...) {
        failure = std::current_exception();
    }
    failures.note("attachments", std::exchange(failure, nullptr));
    try {
        co_await store->fence(partition);
    } catch (...) {
        failure = std::current_exception();
    }
    failures.note("fence", std::exchange(failure, nullptr));
    try {
        if (runtime)
            co_await runtime->dispose();
    } catch (...) {
        failure = std::current_exception();
    }
    failures.note("dispose", std::exchange(failure, nullptr));
    if (transport)
        transport->close();
    try {
        if (finaliser)
            co_await finaliser();
    } catch (...) {
        failure = std::current_exception();
    }
    failures.note("attachment files", std::exchange(failure, nullptr));
    if (deletePartition) {
        try {
            co_await store->deletePartition(partition);
        } catch (...) {
            failure = std::current_exception();
        }
        failures.note("delete", std::exchange(failure, nullptr));
    }
    if (failures.first)
        std::rethrow_exception(failures.first);
}

QCoro::Task<> closeUnusedPartition(DurableOutboxStore &store, OutboxPartition partition,
                                   AttachmentStagingFolder *staging, bool deletePartition,
                                   std::optional<GuardScope> scope)
{
    OutboxStepFailures failures;
    std::exception_ptr failure;
    DurableAttachmentFinaliser finaliser;
    if (deletePartition) {
        // No executor ran for this partition: there is no upload to abort, only staged files.
        try {
            DurableAttachmentQueue queue(store, partition, staging);
            finaliser = co_await queue.prepareShutdown(AttachmentShutdown::DeletePartition);
        } catch (...) {
            failure = std::current_exception();
        }
        failures.note("attachments", std::exchange(failure, nullptr));
    }
    try {
        co_await store.fence(partition, scope);
    } catch (...) {
        failure = std::current_exception();
    }
    failures.note("fence", std::exchange(failure, nullptr));
    try {
        if (finaliser)
            co_await finaliser();
    } catch (...) {
        failure = std::current_exception();
    }
    failures.note("attachment files", std::exchange(failure, nullptr));
    if (deletePartition) {
        try {
            co_await store.deletePartition(partition, scope);
        } catch (...) {
            failure = std::current_exception();
        }
        failures.note("delete", std::exchange(failure, nullptr));
    }
    if (failures.first)
        std::rethrow_exception(failures.first);
}

} // namespace quillora
