// The message outbox runtime on a real cache file (memory-backed storage when the machine has
// it), pumped the way the application pumps it:
//   - 1,000 queued messages sent to the loopback fake server, which answers at once (messages
//     per second, end to end: scheduler, store, HTTP, the server's route);
//   - the same 1,000 through an executor that succeeds at once, which leaves what the runtime,
//     the scheduler and the store cost per message (the scheduler's overhead);
//   - one idle wake next to 0 and 100,000 finished operations: its time and the SQLite
//     virtual-machine steps it runs. Equal step counts show that the wake reads none of the
//     finished rows.

#include "bench_cache_file.h"
#include "core/identity/uuid_v7_generator.h"
#include "core/net/qt_http_client.h"
#include "fake_clock.h"
#include "fake_server.h"
#include "fake_server_messages.h"
#include "features/cache/data/cache_database.h"
#include "features/messages/data/message_outbox_runtime.h"
#include "features/messages/data/message_outbox_transport.h"
#include "features/messages/data/messages_api.h"
#include "features/outbox/data/durable_outbox_store.h"
#include "features/outbox/data/outbox_transport_router.h"
#include "scripted_outbox_transport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>

using namespace quillora;

namespace {

constexpr int kMessages = 1'000;

int vmSteps(void *count)
{
    ++*static_cast<qint64 *>(count);
    return 0;
}

// A cache file, the fake server and the outbox wired as the application wires it; each
// measurement takes a partition of its own.
struct Bench {
    QTemporaryDir dir{bench_support::folderTemplate(QStringLiteral("message-outbox-bench"))};
    FakeClock clock;
    std::shared_ptr<CacheDatabase> cache;
    std::unique_ptr<DurableOutboxStore> store;
    test::FakeWorkspaceServer server;
    test::FakeMessagesState &state = test::installMessagesRoutes(server, clock);
    QString token = state.issueSession(QStringLiteral("u1"), QStringLiteral("Ann"));
    QtHttpClient http;
    MessagesApi api{server.baseUrl(), http, clock};
    MessageOutboxTransport transport{api, [this] { return std::optional(token); }};
    test::ScriptedOutboxTransport instant;
    int nextSubject = 0;

    Bench()
    {
        cache = bench_support::openCache(dir, clock);
        store = std::make_unique<DurableOutboxStore>(*cache, clock);
    }
    ~Bench()
    {
        store.reset();
        QCoro::waitFor(cache->close());
    }

    OutboxPartition freshPartition()
    {
        const QString subject = QStringLiteral("subject-%1").arg(nextSubject++);
        state.addChat(subject, {QStringLiteral("u1")});
        return QCoro::waitFor(store->resume(subject, QStringLiteral("u1"), QStringLiteral("w1")));
    }

    // Queued messages written straight to the store (the runtime's enqueue also publishes).
    void queue(const OutboxPartition &partition, int count)
    {
        for (int i = 0; i < count; ++i) {
            const auto payload = MessageOutboxPayload::ofText(QStringLiteral("message %1").arg(i));
            QCoro::waitFor(store->enqueue(payload.fingerprint(), OutboxKind::Message, partition,
                                         payload.encode(), newUuidV7(),
                                         {.chatId = partition.accountSubject}));
        }
    }

    // `count` sent messages, written in one statement.
    void finished(const OutboxPartition &partition, int count)
    {
        const qint64 now = clock.now().millis();
        QCoro::waitFor(cache->database()->run([partition, count, now](SqliteConnection &c) {
            c.execute(QStringLiteral(
                          "INSERT INTO durable_outbox_operations (operation_id, kind, "
                          "resource_id, account_subject, workspace_id, account_generation, "
                          "chat_id, enqueue_ordinal, payload, payload_version, fingerprint, "
                          "fingerprint_version, state, attempt, created_at, updated_at) "
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < ?5) SELECT ?1 || '-' || i, 'message', ?1 || '-r' || i, ?1, "
                          "?2, ?3, 'finished', i, '{\"command\":\"message.create\",\"text\":"
                          "\"x\"}', 1, 'fp', 1, 'sent', 1, ?4, ?4 FROM n"),
                      {partition.accountSubject, partition.workspaceId, partition.generation, now,
                       qint64(count)});
        }));
    }

    std::unique_ptr<MessageOutboxRuntime> runtime(const OutboxPartition &partition,
                                                  OutboxTransport &router)
    {
        auto made = std::make_unique<MessageOutboxRuntime>(
            [] {}, partition, router, *store, transport, QStringLiteral("app-outbox-worker-1"),
            clock, secureOutboxJitter());
        QCoro::waitFor(made->waitForDrain());
        return made;
    }
};

Bench &bench()
{
    static Bench *shared = new Bench; // ended in main, while the application object exists
    return *shared;
}

// Queues 1,000 messages, then times one wake until all of them are sent.
void sendQueued(benchmark::State &state, OutboxTransport &messageTransport)
{
    Bench &b = bench();
    for (auto _ : state) {
        state.PauseTiming();
        const auto partition = b.freshPartition();
        OutboxTransportRouter router(messageTransport);
        auto runtime = b.runtime(partition, router);
        b.queue(partition, kMessages);
        state.ResumeTiming();

        runtime->wake();
        QCoro::waitFor(runtime->waitForDrain());

        state.PauseTiming();
        if (!QCoro::waitFor(runtime->pendingForChat(partition.accountSubject)).isEmpty())
            state.SkipWithError("messages left unsent");
        QCoro::waitFor(runtime->dispose());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_Send1000ToLoopbackServer(benchmark::State &state)
{
    sendQueued(state, bench().transport);
}
BENCHMARK(BM_Send1000ToLoopbackServer)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_Send1000ThroughInstantExecutor(benchmark::State &state)
{
    sendQueued(state, bench().instant);
}
BENCHMARK(BM_Send1000ThroughInstantExecutor)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// One idle wake: a drain that claims nothing and publishes nothing.
void BM_IdleWakeBesideFinishedOperations(benchmark::State &state)
{
    Bench &b = bench();
    const auto partition = b.freshPartition();
    b.finished(partition, static_cast<int>(state.range(0)));
    OutboxTransportRouter router(b.transport);
    auto runtime = b.runtime(partition, router); // its first drain publishes and purges
    qint64 steps = 0;
    QCoro::waitFor(b.cache->database()->run([&steps](SqliteConnection &c) {
        sqlite3_progress_handler(c.handle(), 1, vmSteps, &steps);
    }));
    int published = 0;
    QObject::connect(runtime.get(), &MessageOutboxRuntime::changes, [&] { ++published; });
    for (auto _ : state) {
        runtime->wake();
        QCoro::waitFor(runtime->waitForDrain());
    }
    QCoro::waitFor(b.cache->database()->run(
        [](SqliteConnection &c) { sqlite3_progress_handler(c.handle(), 0, nullptr, nullptr); }));
    state.counters["vm_steps_per_wake"] =
        benchmark::Counter(double(steps) / double(state.iterations()));
    state.counters["lists_published"] = published;
    QCoro::waitFor(runtime->dispose());
}
BENCHMARK(BM_IdleWakeBesideFinishedOperations)
    ->Arg(0)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete &bench();
    return 0;
}
