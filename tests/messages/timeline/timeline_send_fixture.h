#pragma once
// A chat's timeline with the account's send path attached as the application attaches it: the
// durable outbox in the same SQLite file as the timeline cache, the message transport behind
// the router and the runtime on the fake clock, and the legacy outbox table. `restart()` tears
// the store and the runtime down and builds them again on the same file, as a new run would.

#include "core/identity/uuid_v7_generator.h"
#include "features/cache/data/outbox_cache.h"
#include "features/messages/data/message_outbox_runtime.h"
#include "features/messages/data/message_outbox_transport.h"
#include "features/outbox/data/durable_outbox_store.h"
#include "features/outbox/data/outbox_transport_router.h"
#include "timeline_fixture.h"

namespace quillora::test {

class TimelineSendFixture : public TimelineFixture {
protected:
    static inline const QString kCreate = QStringLiteral("/v1/chats/c1/messages");
    static inline const QString kForward = QStringLiteral("/v1/chats/c1/messages/forward");

    void TearDown() override
    {
        if (store)
            store->dispose();
        stopOutbox();
        TimelineFixture::TearDown();
    }

    // The realtime connection, the caches and (unless `durable` is false) the durable outbox;
    // the store is made by the test. Without the durable outbox the legacy table is left alone:
    // resuming a partition would carry its rows over.
    void attachOutbox(bool durable = true)
    {
        connectRealtime();
        attachCache();
        legacyOutbox = std::make_shared<OutboxCache>(cacheDatabase->database(),
                                                     QStringLiteral("w1:u1"));
        if (durable)
            startOutbox();
    }
    void startOutbox()
    {
        outboxStore = std::make_unique<DurableOutboxStore>(*cacheDatabase, clock);
        partition = test::waitFor(outboxStore->resume(QStringLiteral("s1"), kOwn,
                                                      QStringLiteral("w1")));
        transport = std::make_unique<MessageOutboxTransport>(
            api, [this] { return transportToken; });
        router = std::make_unique<OutboxTransportRouter>(*transport);
        runtime = std::make_shared<MessageOutboxRuntime>(
            [] {}, partition, *router, *outboxStore, *transport,
            QStringLiteral("app-outbox-worker-1"), clock, [] { return 0.5; });
        settleOutbox();
    }
    void stopOutbox()
    {
        if (runtime && !runtime->isDisposed()) {
            try {
                test::waitFor(runtime->dispose());
            } catch (const std::exception &) {
            }
        }
        runtime.reset();
        router.reset();
        transport.reset();
        outboxStore.reset();
    }

    TimelineStore &makeSendingStore(bool durable = true)
    {
        TimelineStoreInputs inputs;
        inputs.chatId = kChat;
        inputs.cache = cache;
        inputs.currentUserId = [] { return kOwn; };
        inputs.sessionToken = [this] { return heldToken; };
        inputs.nameOf = [](const QString &userId) {
            return userId == kOwn ? std::optional<QString>(QStringLiteral(" Анна "))
                                  : std::optional<QString>(QStringLiteral("Борис"));
        };
        inputs.onSessionInvalid = [this] { ++sessionInvalidCalls; };
        inputs.chatList = &chatList;
        inputs.sounds = &sounds;
        inputs.durableOutbox = durable ? runtime : nullptr;
        inputs.outbox = legacyOutbox;
        inputs.attachedDurableOutbox = attachedDurableOutbox;
        store = std::make_unique<TimelineStore>(api, *realtime, clock, std::move(inputs));
        model = std::make_unique<TimelineModel>(*store);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *store;
    }
    // Disposes the store and the runtime, then builds both again on the same file.
    void restart(bool durable = true)
    {
        tester.reset();
        model.reset();
        store->dispose();
        store.reset();
        stopOutbox();
        settle();
        if (durable)
            startOutbox();
        makeSendingStore(durable);
    }

    // Lets a running drain end, wakes the pump and waits until its drain and the answers are in.
    void pump()
    {
        settleOutbox();
        runtime->wake();
        settleOutbox();
        settle();
    }
    void settleOutbox() { test::waitFor(runtime->waitForDrain()); }

    DurableOutboxOperation operation(const QString &operationId)
    {
        return *test::waitFor(outboxStore->get(partition, operationId));
    }
    QList<DurableOutboxOperation> openOperations()
    {
        return test::waitFor(runtime->pendingForChat(kChat));
    }
    // Makes an operation a permanent failure, as the scheduler records one.
    void failForGood(const QString &operationId, bool retryable, const QString &message)
    {
        test::waitFor(cacheDatabase->database()->run([=](SqliteConnection &c) {
            c.execute(QStringLiteral(
                          "UPDATE durable_outbox_operations SET state = 'permanent_failure', "
                          "last_failure_code = 'refused', last_failure_message = ?, "
                          "last_failure_retryable = ? WHERE operation_id = ?"),
                      {SqlValue(message), SqlValue(qint64(retryable ? 1 : 0)),
                       SqlValue(operationId)});
        }));
    }
    int createRequests() { return server.requestCount(kCreate, "POST"); }
    const Message *held(const QString &id) const { return store->messageById(id); }

    std::optional<QString> transportToken = token;
    std::shared_ptr<OutboxCache> legacyOutbox;
    std::unique_ptr<DurableOutboxStore> outboxStore;
    OutboxPartition partition;
    std::unique_ptr<MessageOutboxTransport> transport;
    std::unique_ptr<OutboxTransportRouter> router;
    std::shared_ptr<MessageOutboxRuntime> runtime;
    // What a store made without the durable outbox asks for it later (none: it never asks).
    std::function<std::shared_ptr<MessageOutboxRuntime>()> attachedDurableOutbox;
};

} // namespace quillora::test
