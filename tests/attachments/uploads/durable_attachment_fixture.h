#pragma once
// The durable upload road against real parts: a cache file in a temporary folder with the
// durable outbox over it, the fake workspace server with the uploads routes, the fake storage,
// the real HTTP client and transport, and the queue, executor and scheduler of one account.
// `start` builds the account's outbox objects on the cache file and `stop` tears them down, so
// a test can rebuild them on the same file as after a restart.

#include "cache/cache_test_support.h"
#include "core/identity/uuid_v7_generator.h"
#include "core/net/qt_http_client.h"
#include "core/net/workspace_scoped_client.h"
#include "failures.h"
#include "fake_server_uploads.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/durable_attachment_executor.h"
#include "features/attachments/data/durable_attachment_queue.h"
#include "features/attachments/data/http_uploads_api.h"
#include "features/attachments/data/qt_upload_transport.h"
#include "features/outbox/data/durable_outbox_store.h"
#include "features/outbox/data/outbox_scheduler.h"
#include "features/outbox/data/outbox_transport_router.h"
#include "scripted_outbox_transport.h"
#include "upload_files.h"

#include <gtest/gtest.h>

namespace quillora::test {

class DurableAttachmentFixture : public ::testing::Test {
public: // the rows of table-driven tests arrange through it
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    void start(int generation = 0)
    {
        owner = QStringLiteral("app-outbox-worker-%1").arg(generation);
        cache = test::waitFor(CacheDatabase::open(folder.locator(), clock));
        ASSERT_TRUE(cache);
        store = std::make_unique<DurableOutboxStore>(*cache, clock);
        partition = test::waitFor(
            store->resume(QStringLiteral("s1"), QStringLiteral("u1"), QStringLiteral("w1")));
        executor = std::make_unique<DurableAttachmentExecutor>(
            api, *store, partition, owner, [this] { return token; },
            QtUploadTransport::factory(clock), clock, &staging);
        queue = std::make_unique<DurableAttachmentQueue>(
            *store, partition, &staging,
            [executor = executor.get()](const QString &id) { executor->abort(id); });
        router = std::make_unique<OutboxTransportRouter>(messages);
        router->setAttachmentExecutor(executor.get());
        scheduler = std::make_unique<OutboxScheduler>([] {}, partition, *store, *router, owner,
                                                      clock, [] { return 0.0; });
    }

    void stop()
    {
        if (!cache)
            return;
        scheduler->stop();
        test::waitFor(scheduler->waitForIdle());
        scheduler.reset();
        router.reset();
        queue.reset();
        executor.reset();
        store.reset();
        test::waitFor(cache->close());
        cache.reset();
    }

    // Enqueues `file` the way the upload tray does.
    DurableOutboxOperation enqueue(const PickedFile &file,
                                   std::optional<QString> chatId = QStringLiteral("c1"))
    {
        return test::waitFor(queue->enqueuePrepared(queue->prepare(file), chatId));
    }
    // One scheduling pass, run to its end.
    void runOnce()
    {
        test::waitFor(scheduler->tick());
        test::waitFor(scheduler->waitForIdle());
    }
    DurableOutboxOperation get(const QString &operationId)
    {
        auto operation = test::waitFor(store->get(partition, operationId));
        if (!operation)
            throw std::runtime_error("no such operation");
        return *operation;
    }
    PickedFile file(qint64 size = 1000, const QString &name = QStringLiteral("report.pdf"),
                    const QString &mimeType = QStringLiteral("application/pdf"))
    {
        return writePicked(dir, name, patternBytes(size), mimeType);
    }

    PickedFile writePicture() { return file(2000, QStringLiteral("photo.png"), QStringLiteral("image/png")); }
    // The next prepared attachment is already held by the server, with these members changed.
    void recoverNext(Json overrides) { pendingRecovery = std::move(overrides); }

    std::optional<Json> pendingRecovery;
    TempDir dir;
    CacheFolder folder;
    FakeClock clock{Instant::fromMillis(1'767'225'600'000)};
    FakeWorkspaceServer server;
    FakeUploadStorage storage;
    FakeUploadsState &uploads = installUploadsRoutes(server, storage);
    QtHttpClient http;
    WorkspaceScopedClient client{http, server.baseUrl(), [] { return QStringLiteral("w1"); }};
    HttpUploadsApi api{server.baseUrl(), client, clock};
    std::optional<QString> token = QStringLiteral("t0k3n-secret");
    AttachmentStagingFolder staging{dir.filePath(QStringLiteral("staging")), clock};

    QString owner;
    std::shared_ptr<CacheDatabase> cache;
    std::unique_ptr<DurableOutboxStore> store;
    OutboxPartition partition;
    std::unique_ptr<DurableAttachmentExecutor> executor;
    std::unique_ptr<DurableAttachmentQueue> queue;
    ScriptedOutboxTransport messages;
    std::unique_ptr<OutboxTransportRouter> router;
    std::unique_ptr<OutboxScheduler> scheduler;
};

} // namespace quillora::test
