#include "app/root/account_outbox.h"

#include <QDebug>

#include <exception>

namespace quillora {

namespace {

struct Parts {
    std::shared_ptr<CacheDatabase> database;
    std::unique_ptr<DurableOutboxStore> store;
    std::unique_ptr<MessageOutboxTransport> transport;
    std::unique_ptr<OutboxTransportRouter> router;
};

} // namespace

AccountOutbox::~AccountOutbox()
{
    if (!runtime)
        return;
    auto parts = std::make_shared<Parts>(
        Parts{std::move(database), std::move(store), std::move(transport), std::move(router)});
    MessageOutboxRuntime *pump = runtime.release();
    QObject::connect(pump, &QObject::destroyed, [parts]() mutable { parts.reset(); });
    pump->deleteLater();
}

QCoro::Task<> AccountOutbox::close(bool deletePartition)
{
    if (closed)
        co_return;
    closed = true;
    std::exception_ptr first;
    const auto step = [&first](const char *name, std::exception_ptr failure) {
        if (!failure)
            return;
        qWarning().noquote() << "[outbox] closing step" << name << "failed";
        if (!first)
            first = failure;
    };
    std::exception_ptr failure;
    try {
        co_await store->fence(partition);
    } catch (...) {
        failure = std::current_exception();
    }
    step("fence", std::exchange(failure, nullptr));
    try {
        if (runtime)
            co_await runtime->dispose();
    } catch (...) {
        failure = std::current_exception();
    }
    step("dispose", std::exchange(failure, nullptr));
    if (transport)
        transport->close();
    // seam: the attachment queue's finishing step (staged files discarded) runs here once
    // uploads land.
    if (deletePartition) {
        try {
            co_await store->deletePartition(partition);
        } catch (...) {
            failure = std::current_exception();
        }
        step("delete", std::exchange(failure, nullptr));
    }
    if (first)
        std::rethrow_exception(first);
}

} // namespace quillora
