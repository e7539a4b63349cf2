#pragma once
// The message outbox wired as the application wires it, against the fake workspace server: a
// cache file in a temporary folder, the durable store, the message transport behind the router
// and a runtime on the fake clock. The runtime starts with `start()`, since it wakes at once.

#include "cache/cache_test_support.h"
#include "core/identity/uuid_v7_generator.h"
#include "features/messages/data/message_outbox_runtime.h"
#include "features/messages/data/message_outbox_transport.h"
#include "features/outbox/data/durable_outbox_store.h"
#include "features/outbox/data/outbox_transport_router.h"
#include "messages_fixture.h"
#include "scripted_outbox_transport.h"

namespace quillora::test {

class MessageOutboxFixture : public MessagesFixture {
protected:
    const QString kCreatePath = QStringLiteral("/v1/chats/c1/messages");

    void SetUp() override
    {
        cache = test::waitFor(CacheDatabase::open(folder.locator(), clock));
        ASSERT_TRUE(cache);
        store = std::make_unique<DurableOutboxStore>(*cache, clock);
        partition = test::waitFor(
            store->resume(QStringLiteral("s1"), QStringLiteral("u1"), QStringLiteral("w1")));
        state.addChat(QStringLiteral("c1"), {QStringLiteral("u1"), QStringLiteral("u2")});
    }
    void TearDown() override
    {
        if (runtime && !runtime->isDisposed()) {
            try {
                test::waitFor(runtime->dispose());
            } catch (const std::exception &) {
            }
        }
        runtime.reset();
        store.reset();
        test::waitFor(cache->close());
    }

    void start()
    {
        runtime = std::make_unique<MessageOutboxRuntime>(
            [this] { ++sessionInvalidCalls; }, partition, router, *store, transport,
            QStringLiteral("app-outbox-worker-1"), clock, [this] { return jitter(); });
        QObject::connect(runtime.get(), &MessageOutboxRuntime::changes,
                         [this](const OutboxChanges &changes) { published.append(changes); });
        QObject::connect(runtime.get(), &MessageOutboxRuntime::commits,
                         [this](const MessageOutboxCommit &commit) { commits.append(commit); });
        settleDrain();
    }

    DurableOutboxOperation enqueue(const MessageOutboxPayload &payload,
                                   const QStringList &dependencies = {},
                                   const QString &chatId = QStringLiteral("c1"))
    {
        return test::waitFor(
            runtime->enqueue(chatId, newUuidV7(), clock.now(), payload, dependencies));
    }
    // Lets a running drain (one the timer started, say) end, then wakes the pump and waits
    // until the fresh drain has ended.
    void pump()
    {
        settleDrain();
        runtime->wake();
        settleDrain();
    }
    void settleDrain() { test::waitFor(runtime->waitForDrain()); }

    DurableOutboxOperation get(const QString &operationId)
    {
        auto operation = test::waitFor(store->get(partition, operationId));
        if (!operation)
            throw std::runtime_error("no such operation");
        return *operation;
    }
    int createRequests() { return server.requestCount(kCreatePath, "POST"); }
    // Holds the server's answers to sends in chat c1, wakes the pump and waits until the first
    // send is held.
    bool wakeWithSendsHeld()
    {
        server.hold(kCreatePath);
        runtime->wake();
        return server.waitForHeld(1, kCreatePath);
    }

    CacheFolder folder;
    std::shared_ptr<CacheDatabase> cache;
    std::unique_ptr<DurableOutboxStore> store;
    OutboxPartition partition;
    MessageOutboxTransport transport{api, tokenProvider()};
    ScriptedOutboxTransport uploads;
    OutboxTransportRouter router{transport};
    std::function<double()> jitter = [] { return 0.5; };
    int sessionInvalidCalls = 0;
    std::unique_ptr<MessageOutboxRuntime> runtime;
    QList<OutboxChanges> published;
    QList<MessageOutboxCommit> commits;
};

// The identifiers of `operations`, in order.
inline QStringList idsOfOperations(const QList<DurableOutboxOperation> &operations)
{
    QStringList ids;
    for (const auto &operation : operations)
        ids << operation.operationId;
    return ids;
}

} // namespace quillora::test
