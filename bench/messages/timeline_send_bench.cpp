// Sends through a chat's timeline store with the durable outbox on a real cache file (memory-
// backed storage when the machine has it) to the loopback fake server:
//   - 1,000 texts sent one after another and delivered (sends per second, end to end: the
//     store, the outbox write, the pump, HTTP, the server's route, the commit and the merge);
//   - the time from `send` to the pending copy in the list model, and how long `send` holds
//     the UI thread before it first waits. The copy appears once the outbox row is written on
//     the database worker; the network is never waited for.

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
#include "features/messages/data/timeline_store.h"
#include "features/messages/presentation/timeline_model.h"
#include "features/outbox/data/durable_outbox_store.h"
#include "features/outbox/data/outbox_transport_router.h"
#include "features/realtime/data/network_monitor.h"
#include "features/realtime/data/realtime_connection.h"
#include "features/realtime/data/socket_url.h"
#include "features/realtime/data/ws_ticket_api.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace quillora;

namespace {

constexpr int kSends = 1'000;

// The cache file, the fake server and an unstarted realtime connection, shared by every run.
struct Bench {
    QTemporaryDir dir{bench_support::folderTemplate(QStringLiteral("timeline-send-bench"))};
    FakeClock clock;
    std::shared_ptr<CacheDatabase> cache;
    std::unique_ptr<DurableOutboxStore> store;
    test::FakeWorkspaceServer server;
    test::FakeMessagesState &state = test::installMessagesRoutes(server, clock);
    QString token = state.issueSession(QStringLiteral("u1"), QStringLiteral("Ann"));
    QtHttpClient http;
    MessagesApi api{server.baseUrl(), http, clock};
    MessageOutboxTransport transport{api, [this] { return std::optional(token); }};
    OutboxTransportRouter router{transport};
    std::unique_ptr<RealtimeConnection> realtime;
    int nextChat = 0;

    Bench()
    {
        cache = bench_support::openCache(dir, clock);
        store = std::make_unique<DurableOutboxStore>(*cache, clock);
        RealtimeEnvironment environment;
        environment.network = std::make_unique<AlwaysOnlineNetworkMonitor>();
        realtime = std::make_unique<RealtimeConnection>(
            [this] { return std::optional(token); }, [] {}, [] {}, socketUrlFor(server.baseUrl()),
            false, std::make_unique<WsTicketApi>(server.baseUrl(), http, clock), clock,
            std::move(environment));
    }
    ~Bench()
    {
        realtime->dispose();
        store.reset();
        QCoro::waitFor(cache->close());
    }
};

Bench &bench()
{
    static Bench *shared = new Bench; // ended in main, while the application object exists
    return *shared;
}

// One chat's store and model over a fresh outbox partition.
struct Chat {
    QString chatId;
    std::shared_ptr<MessageOutboxRuntime> runtime;
    std::unique_ptr<TimelineStore> store;
    std::unique_ptr<TimelineModel> model;

    Chat()
    {
        Bench &b = bench();
        chatId = QStringLiteral("chat-%1").arg(b.nextChat++);
        b.state.addChat(chatId, {QStringLiteral("u1")});
        const auto partition = QCoro::waitFor(
            b.store->resume(chatId, QStringLiteral("u1"), QStringLiteral("w1")));
        runtime = std::make_shared<MessageOutboxRuntime>(
            [] {}, partition, b.router, *b.store, b.transport, QStringLiteral("app-outbox-worker-1"),
            b.clock, secureOutboxJitter());
        QCoro::waitFor(runtime->waitForDrain());
        TimelineStoreInputs inputs;
        inputs.chatId = chatId;
        inputs.currentUserId = [] { return QStringLiteral("u1"); };
        inputs.sessionToken = [] { return std::optional<QString>(bench().token); };
        inputs.nameOf = [](const QString &) { return std::optional<QString>(QStringLiteral("Ann")); };
        inputs.durableOutbox = runtime;
        store = std::make_unique<TimelineStore>(b.api, *b.realtime, b.clock, std::move(inputs));
        model = std::make_unique<TimelineModel>(*store);
    }
    ~Chat()
    {
        store->dispose();
        QCoro::waitFor(runtime->dispose());
    }
    bool allStored() const
    {
        for (const Message &message : store->messages()) {
            if (message.delivery != MessageDelivery::Stored)
                return false;
        }
        return true;
    }
    // Pumps until every send is delivered.
    void deliverAll()
    {
        while (!allStored()) {
            QCoro::waitFor(runtime->waitForDrain());
            runtime->wake();
            QCoro::waitFor(runtime->waitForDrain());
            QCoreApplication::processEvents();
        }
    }
};

void BM_Send1000ThroughTheStore(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Chat chat;
        state.ResumeTiming();
        for (int i = 0; i < kSends; ++i) {
            if (!QCoro::waitFor(chat.store->send(QStringLiteral("message %1").arg(i),
                                                 chat.store->newClientId())))
                state.SkipWithError("a send was refused");
        }
        chat.deliverAll();
        state.PauseTiming();
        if (chat.model->rowCount() != kSends)
            state.SkipWithError("rows missing");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSends);
}
BENCHMARK(BM_Send1000ThroughTheStore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SendToPendingCopy(benchmark::State &state)
{
    Chat chat;
    QElapsedTimer timer;
    qint64 shownAfterNs = 0;
    QObject::connect(chat.model.get(), &QAbstractItemModel::rowsInserted,
                     [&] { shownAfterNs = timer.nsecsElapsed(); });
    double uiThreadNs = 0;
    double copyNs = 0;
    for (auto _ : state) {
        shownAfterNs = -1;
        timer.start();
        auto send = chat.store->send(QStringLiteral("ping"), chat.store->newClientId());
        uiThreadNs += double(timer.nsecsElapsed());
        QCoro::waitFor(std::move(send));
        if (shownAfterNs < 0)
            state.SkipWithError("no pending copy");
        copyNs += double(shownAfterNs);
    }
    state.counters["send_to_copy_us"] = benchmark::Counter(copyNs / 1e3 / double(state.iterations()));
    state.counters["ui_thread_us"] = benchmark::Counter(uiThreadNs / 1e3 / double(state.iterations()));
}
BENCHMARK(BM_SendToPendingCopy)->Unit(benchmark::kMicrosecond)->Iterations(1000)->UseRealTime();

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
