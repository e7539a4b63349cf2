// A chat's timeline under load: opening a chat from its cached window into the conversation's
// list model, and a stream of live events applied to a long timeline that the list model
// follows. Prints the time to a filled model, events per second and the model's signals per
// event.

#include "core/net/qt_http_client.h"
#include "core/storage/sqlite_database.h"
#include "fake_clock.h"
#include "features/cache/data/cache_database.h"
#include "features/cache/data/timeline_cache.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/data/timeline_store.h"
#include "features/messages/presentation/timeline_model.h"
#include "fake_socket_transport.h"
#include "fake_ws_ticket_source.h"
#include "features/realtime/data/network_monitor.h"
#include "features/realtime/data/realtime_connection.h"
#include "features/realtime/domain/socket_event.h"
#include "message_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace quillora;
using quillora::bench::kBenchChat;
using quillora::bench::messageJson;

namespace quillora {

// Fills a timeline the way a long scroll back through history would have: every message held,
// the position at the newest one.
class TimelineStoreProbe {
public:
    static void fill(TimelineStore &store, const QList<Message> &messages, qint64 sequence)
    {
        store.adopt(messages);
        store.m_sequence = sequence;
        store.m_phase = TimelinePhase::Ready;
        store.notify();
    }
};

} // namespace quillora

namespace {

const QString kChat = QString::fromStdString(kBenchChat);

QCoro::Task<CacheLocation> locateIn(QString folder, QString name)
{
    co_return CacheLocation{QDir(folder).filePath(name)};
}

QList<Message> serverMessages(int count)
{
    QList<Message> messages;
    messages.reserve(count);
    for (int i = 0; i < count; ++i)
        messages.append(Message::fromJson(messageJson(i)));
    return messages;
}

// The account's cache with the chat in its cached chat list.
struct CacheFixture {
    QTemporaryDir dir;
    FakeClock clock;
    std::shared_ptr<CacheDatabase> database;

    CacheFixture()
    {
        const QString folder = dir.path();
        const CacheLocator locator = [folder](QString name) { return locateIn(folder, name); };
        database = QCoro::waitFor(CacheDatabase::open(locator, clock));
        if (!database)
            std::abort();
        QCoro::waitFor(database->registerAccount("w1", "u1"));
        QCoro::waitFor(database->database()->run([](SqliteConnection &c) {
            c.exec("INSERT INTO chats VALUES ('w1:u1', 'chat-42', '{}')");
        }));
    }
    ~CacheFixture() { QCoro::waitFor(database->close()); }

    std::shared_ptr<TimelineCache> timelineCache(int window)
    {
        return std::make_shared<TimelineCache>(database->database(), "w1:u1", clock, window);
    }
};

std::unique_ptr<CacheFixture> sharedCache;

CacheFixture &cacheFixture()
{
    if (!sharedCache)
        sharedCache = std::make_unique<CacheFixture>();
    return *sharedCache;
}

// One open chat: the store with its list model, on a connection that the benchmark feeds.
struct OpenChat {
    explicit OpenChat(std::shared_ptr<TimelineCache> cache)
    {
        RealtimeEnvironment environment;
        environment.clock = &clock;
        environment.transport = std::make_unique<FakeSocketTransport>();
        environment.network = std::make_unique<AlwaysOnlineNetworkMonitor>();
        realtime = std::make_unique<RealtimeConnection>(
            [] { return std::optional<QString>(); }, [] {}, [] {}, QUrl("wss://chat.example/ws"),
            false, std::make_unique<FakeWsTicketSource>(clock), std::move(environment));
        TimelineStoreInputs inputs;
        inputs.chatId = kChat;
        inputs.cache = std::move(cache);
        inputs.currentUserId = [] { return QStringLiteral("user-1"); };
        // No session: nothing goes to the server, only the store and its model are measured.
        inputs.sessionToken = [] { return std::optional<QString>(); };
        store = std::make_unique<TimelineStore>(api, *realtime, clock, std::move(inputs));
        model = std::make_unique<TimelineModel>(*store);
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            QObject::connect(model.get(), signal, model.get(), [this] { ++modelSignals; });
        QObject::connect(model.get(), &QAbstractItemModel::rowsMoved, model.get(),
                         [this] { ++modelSignals; });
        QObject::connect(model.get(), &QAbstractItemModel::dataChanged, model.get(),
                         [this] { ++modelSignals; });
        QObject::connect(model.get(), &QAbstractItemModel::modelReset, model.get(),
                         [this] { ++modelSignals; });
    }
    ~OpenChat()
    {
        store->dispose();
        model.reset();
        store.reset();
        realtime->dispose();
    }

    FakeClock clock;
    QtHttpClient http;
    MessagesApi api{QUrl("http://127.0.0.1:9"), http, clock};
    std::unique_ptr<RealtimeConnection> realtime;
    std::unique_ptr<TimelineStore> store;
    std::unique_ptr<TimelineModel> model;
    qint64 modelSignals = 0;
};

// Opening a chat: its cached window of 1,000 messages read on the database worker, merged into
// the store and shown by the model.
void BM_HydrateThousandIntoModel(benchmark::State &state)
{
    constexpr int kCount = 1000;
    auto cache = cacheFixture().timelineCache(kCount);
    QCoro::waitFor(cache->remember(kChat, serverMessages(kCount), QString("ev:1000"),
                                   cacheFixture().clock.now(), kCount));
    for (auto _ : state) {
        OpenChat chat(cache);
        QCoro::waitFor(chat.store->hydrate());
        if (chat.model->rowCount() != kCount)
            state.SkipWithError("the model was not filled");
        state.PauseTiming();
        chat.store->dispose();
        state.ResumeTiming();
    }
    state.counters["messages"] = kCount;
}
BENCHMARK(BM_HydrateThousandIntoModel)->Unit(benchmark::kMillisecond);

// For comparison: the read of the same window alone (the database worker's part).
void BM_ReadThousandFromCache(benchmark::State &state)
{
    constexpr int kCount = 1000;
    auto cache = cacheFixture().timelineCache(kCount);
    QCoro::waitFor(cache->remember(kChat, serverMessages(kCount), QString("ev:1000"),
                                   cacheFixture().clock.now(), kCount));
    for (auto _ : state) {
        const auto read = QCoro::waitFor(cache->read(kChat));
        if (!read || read->messages.size() != kCount)
            state.SkipWithError("the window did not come back whole");
    }
}
BENCHMARK(BM_ReadThousandFromCache)->Unit(benchmark::kMillisecond);

// A chat event envelope as the socket delivers it.
SocketEvent chatEvent(qint64 sequence, const char *type, Json data)
{
    Json envelope = Json::object();
    envelope["type"] = type;
    envelope["id"] = "ev-" + std::to_string(sequence);
    envelope["sequence"] = sequence;
    envelope["version"] = 1;
    envelope["scope"] = Json{{"type", "chat"}, {"id", kBenchChat}};
    envelope["data"] = std::move(data);
    return *SocketEvent::tryFrom(std::move(envelope));
}

// 10,000 events after the held sequence: half new messages, three in ten edits of held
// messages, two in ten reaction changes.
std::vector<SocketEvent> liveEvents(int held, int count)
{
    std::vector<SocketEvent> events;
    events.reserve(count);
    quint32 random = 12345;
    const auto pick = [&] {
        random = random * 1103515245u + 12345u;
        return static_cast<int>((random >> 8) % static_cast<quint32>(held));
    };
    for (int k = 0; k < count; ++k) {
        const qint64 sequence = held + 1 + k;
        const int kind = k % 10;
        if (kind < 5) {
            Json message = messageJson(held + k);
            message["sequence"] = sequence;
            events.push_back(chatEvent(sequence, "message.created", Json{{"message", message}}));
        } else if (kind < 8) {
            Json message = messageJson(pick());
            message["revision"] = 100 + k;
            message["editedAt"] = "2026-03-02T09:00:00Z";
            message["content"]["data"]["text"] = "исправлено " + std::to_string(k);
            events.push_back(chatEvent(sequence, "message.updated", Json{{"message", message}}));
        } else {
            const Json message = messageJson(pick());
            events.push_back(chatEvent(
                sequence, "reaction.updated",
                Json{{"messageId", message["id"]},
                     {"reactions", Json{{"counts", Json{{"👍", 1 + k % 7}, {"🎉", 1}}}}}}));
        }
    }
    return events;
}

// Live events applied to a 10,000-message timeline. `per_turn` events arrive per turn of the
// event loop; with `cache`, the account's cache is attached and its window of 100 is written
// back once per turn.
void BM_LiveEventsOnTenThousand(benchmark::State &state)
{
    constexpr int kHeld = 10'000;
    constexpr int kEvents = 10'000;
    const int perTurn = static_cast<int>(state.range(0));
    const QList<Message> held = serverMessages(kHeld);
    const std::vector<SocketEvent> events = liveEvents(kHeld, kEvents);
    const bool withCache = state.range(1) != 0;
    auto cache = withCache ? cacheFixture().timelineCache(TimelineCache::kDefaultWindow)
                           : std::shared_ptr<TimelineCache>();
    qint64 signalsSeen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto chat = std::make_unique<OpenChat>(cache);
        TimelineStoreProbe::fill(*chat->store, held, kHeld);
        QCoreApplication::processEvents();
        chat->modelSignals = 0;
        state.ResumeTiming();

        for (int k = 0; k < kEvents; ++k) {
            emit chat->realtime->events(events[static_cast<std::size_t>(k)]);
            if ((k + 1) % perTurn == 0)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();

        state.PauseTiming();
        if (chat->store->messages().size() != kHeld + kEvents / 2)
            state.SkipWithError("not every new message was applied");
        signalsSeen += chat->modelSignals;
        chat.reset();
        // The window writes still queued on the database worker finish outside the timing.
        if (cache)
            QCoro::waitFor(cache->read(kChat));
        state.ResumeTiming();
    }
    state.counters["events_per_second"] =
        benchmark::Counter(kEvents, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["model_signals_per_event"] =
        static_cast<double>(signalsSeen) / (static_cast<double>(state.iterations()) * kEvents);
}
BENCHMARK(BM_LiveEventsOnTenThousand)
    ->ArgNames({"per_turn", "cache"})
    ->Args({1, 0})
    ->Args({100, 0})
    ->Args({1, 1})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedCache.reset();
    return 0;
}
