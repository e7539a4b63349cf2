// Sends through a chat's timeline store with the durable outbox on a real cache file (memory-
// backed storage when the machine has it) to the loopback fake server over real HTTP, on the
// system clock (retry waits and the pump's one-second wake run in real time). The server runs on
// a thread of its own, as a real one answers from elsewhere: its work is not the client's.
//   - 1,000 (and 2,000) texts sent one after another until the outbox has recorded every one as
//     sent
//     (sends per second, end to end: the store, the outbox write, the pump, HTTP, the server's
//     route, the commit and the merge), with the time from each `send` to its pending copy in
//     the list model (median and worst) and how long `send` holds the calling thread;
//   - the time from `send` to the pending copy on its own, one send at a time.
// The copy appears once the outbox row is written on the database worker; the network is never
// waited for.

#include "../support/server_thread.h"
#include "bench_cache_file.h"
#include "core/net/qt_http_client.h"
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
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quillora;

namespace {

// One run that has not settled by then is reported as a failure, not waited for.
constexpr qint64 kSettleDeadlineMs = 120'000;

// The cache file, the fake server (on a thread of its own) and an unstarted realtime
// connection, shared by every run.
struct Bench {
    QTemporaryDir dir{bench_support::folderTemplate(QStringLiteral("timeline-send-bench"))};
    SystemClock clock;
    std::shared_ptr<CacheDatabase> cache;
    std::unique_ptr<DurableOutboxStore> store;
    bench_support::ServerThread server;
    test::FakeMessagesState *state = nullptr; // touched on the server's thread only
    QString token;
    QtHttpClient http;
    MessagesApi api{server.baseUrl(), http, clock};
    std::unique_ptr<RealtimeConnection> realtime;
    int nextChat = 0;

    Bench()
    {
        server.run([this] {
            state = &test::installMessagesRoutes(server.server(), clock);
            token = state->issueSession(QStringLiteral("u1"), QStringLiteral("Ann"));
        });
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

// Runs the event loop until `done` holds or `timeoutMs` passed; whether it holds.
bool runUntil(const std::function<bool()> &done, qint64 timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || elapsed.elapsed() >= timeoutMs)
            loop.quit();
    });
    poll.start();
    loop.exec();
    return done();
}

// One chat's store and model over a fresh outbox partition, wired as an account attach wires
// them: the runtime owns its message transport, whose commit stream ends with the runtime.
struct Chat {
    QString chatId;
    std::unique_ptr<MessageOutboxTransport> transport;
    std::unique_ptr<OutboxTransportRouter> router;
    std::shared_ptr<MessageOutboxRuntime> runtime;
    std::unique_ptr<TimelineStore> store;
    std::unique_ptr<TimelineModel> model;
    QStringList sent; // the ids of the sends made

    Chat()
    {
        Bench &b = bench();
        chatId = QStringLiteral("chat-%1").arg(b.nextChat++);
        b.server.run([&b, this] { b.state->addChat(chatId, {QStringLiteral("u1")}); });
        const auto partition = QCoro::waitFor(
            b.store->resume(chatId, QStringLiteral("u1"), QStringLiteral("w1")));
        transport = std::make_unique<MessageOutboxTransport>(
            b.api, [] { return std::optional(bench().token); });
        router = std::make_unique<OutboxTransportRouter>(*transport);
        runtime = std::make_shared<MessageOutboxRuntime>(
            [] {}, partition, *router, *b.store, *transport,
            QStringLiteral("app-outbox-worker-1"), b.clock, secureOutboxJitter());
        QCoro::waitFor(runtime->waitForDrain());
        TimelineStoreInputs inputs;
        inputs.chatId = chatId;
        inputs.currentUserId = [] { return QStringLiteral("u1"); };
        inputs.sessionToken = [] { return std::optional<QString>(bench().token); };
        inputs.nameOf = [](const QString &) {
            return std::optional<QString>(QStringLiteral("Ann"));
        };
        inputs.durableOutbox = runtime;
        store = std::make_unique<TimelineStore>(b.api, *b.realtime, b.clock, std::move(inputs));
        model = std::make_unique<TimelineModel>(*store);
    }
    ~Chat()
    {
        store->dispose();
        QCoro::waitFor(runtime->dispose());
    }
    // The copies of `sent` that are not yet the server's, looked up one by one: the store's
    // ordered list is rebuilt (every message copied) after each change, which would make the
    // waiting cost more than what it waits for.
    int pendingCopies() const
    {
        int pending = 0;
        for (const QString &id : sent) {
            const Message *message = store->messageById(id);
            pending += message && message->delivery == MessageDelivery::Stored ? 0 : 1;
        }
        return pending;
    }
    // Whether every copy is the server's. A chat's sends go out in order, so the copies become
    // the server's in order too: each look goes on from the first that was not yet, instead of
    // looking at every send again every few milliseconds (a cost that grew with the square of
    // the number of sends and was counted in their time).
    bool allCopiesStored()
    {
        for (; storedUpTo < sent.size(); ++storedUpTo) {
            const Message *message = store->messageById(sent.at(storedUpTo));
            if (!message || message->delivery != MessageDelivery::Stored)
                return false;
        }
        return pendingCopies() == 0;
    }
    qsizetype storedUpTo = 0;
    int openOperations() const
    {
        return int(QCoro::waitFor(runtime->pendingForChat(chatId)).size());
    }
    // Until every copy is the server's and the outbox has recorded every send: whether that
    // happened before the deadline.
    bool settle(qint64 deadlineMs)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        if (!runUntil([this] { return allCopiesStored(); }, deadlineMs))
            return false;
        // The commit reaches the store before the scheduler records the send.
        while (elapsed.elapsed() < deadlineMs) {
            QCoro::waitFor(runtime->waitForDrain());
            if (openOperations() == 0)
                return true;
            runUntil([] { return false; }, 5);
        }
        return false;
    }
};

// The median and the largest of `values`.
std::pair<double, double> medianAndMax(std::vector<double> values)
{
    if (values.empty())
        return {0, 0};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

// The number of sends is the benchmark's argument: their time grows with it, not faster.
void BM_SendThroughTheStore(benchmark::State &state)
{
    const int sends = static_cast<int>(state.range(0));
    std::vector<double> copyUs;
    std::vector<double> heldUs;
    std::vector<double> acknowledgedMs;
    copyUs.reserve(std::size_t(sends) * 3);
    heldUs.reserve(std::size_t(sends) * 3);
    for (auto _ : state) {
        state.PauseTiming();
        auto chat = std::make_unique<Chat>();
        QElapsedTimer clock;
        clock.start();
        // When each send started, by its message id; taken out when its copy shows.
        QHash<QString, qint64> startedNs;
        QObject::connect(chat->model.get(), &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex &, int first, int last) {
                             const qint64 now = clock.nsecsElapsed();
                             for (int row = first; row <= last; ++row) {
                                 const auto started = startedNs.find(chat->model->idAt(row));
                                 if (started == startedNs.end())
                                     continue;
                                 copyUs.push_back(double(now - started.value()) / 1e3);
                                 startedNs.erase(started);
                             }
                         });
        state.ResumeTiming();

        bool refused = false;
        for (int i = 0; i < sends; ++i) {
            const QString id = chat->store->newClientId();
            chat->sent << id;
            const qint64 started = clock.nsecsElapsed();
            startedNs.insert(id, started);
            auto send = chat->store->send(QStringLiteral("message %1").arg(i), id);
            heldUs.push_back(double(clock.nsecsElapsed() - started) / 1e3);
            refused = !QCoro::waitFor(std::move(send)) || refused;
        }
        acknowledgedMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        const bool settled = !refused && chat->settle(kSettleDeadlineMs);

        state.PauseTiming();
        const int rows = chat->model->rowCount();
        const int pending = chat->pendingCopies();
        const int open = chat->openOperations();
        int onServer = 0;
        bench().server.run([&] {
            if (const auto *served = bench().state->chat(chat->chatId))
                onServer = int(served->messages.size());
        });
        const bool copiesMissing = !startedNs.isEmpty();
        chat.reset();
        state.ResumeTiming();
        if (refused) {
            state.SkipWithError("a send was refused");
            break;
        }
        if (!settled || rows != sends || onServer != sends || copiesMissing) {
            std::fprintf(stderr,
                         "not settled: %d rows, %d copies pending, %d operations open, %d on the "
                         "server, %lld copies never shown\n",
                         rows, pending, open, onServer, static_cast<long long>(startedNs.size()));
            state.SkipWithError("the sends did not all arrive in time");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * sends);
    const auto [copyMedian, copyMax] = medianAndMax(copyUs);
    const auto [heldMedian, heldMax] = medianAndMax(heldUs);
    state.counters["copy_median_us"] = copyMedian;
    state.counters["copy_max_us"] = copyMax;
    state.counters["held_median_us"] = heldMedian;
    state.counters["held_max_us"] = heldMax;
    // When the last send was acknowledged (its row committed): the sends' own pace, apart from
    // the network's.
    state.counters["acknowledged_ms"] = medianAndMax(acknowledgedMs).first;
}
BENCHMARK(BM_SendThroughTheStore)
    ->Arg(1'000)
    ->Arg(2'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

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
    const double iterations = double(state.iterations());
    state.counters["send_to_copy_us"] = benchmark::Counter(copyNs / 1e3 / iterations);
    state.counters["ui_thread_us"] = benchmark::Counter(uiThreadNs / 1e3 / iterations);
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
