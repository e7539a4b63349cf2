// The chat list drawn from the cache: a 1,000-chat snapshot read on the SQLite worker into the
// store, ordered, and shown by the list model; then 10,000 live updates applied through the
// store and followed by the model (each lifts a chat to the top: one move and one change).

#include "core/storage/sqlite_database.h"
#include "core/time/clock.h"
#include "fake_chats_api.h"
#include "features/cache/data/cache_database.h"
#include "features/cache/data/chat_list_cache.h"
#include "features/chats/data/chat_list_store.h"
#include "features/chats/presentation/chat_list_model.h"
#include "../support/cached_chats.h"
#include "../support/offline_realtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

using namespace quillora;

namespace {

constexpr int kChats = 1000;
constexpr int kUpdates = 10'000;
const Instant kStart = Instant::fromMillis(1'767'261'600'000); // 2026-01-01 10:00 UTC

QCoro::Task<CacheLocation> locateIn(QString folder, QString name)
{
    CacheLocation location;
    location.path = QDir(folder).filePath(name);
    co_return location;
}

// A chat row as the server sends it, active `second` seconds after the start.
Json chatJson(int index, qint64 second, qint64 sequence)
{
    return bench::chatRowJson(index, kStart + std::chrono::seconds(second), sequence);
}

struct CacheFixture {
    QTemporaryDir dir;
    SystemClock clock;
    std::shared_ptr<CacheDatabase> database;
    std::shared_ptr<ChatListCache> cache;
    std::vector<ChatListItem> rows;

    CacheFixture()
    {
        const QString folder = dir.path();
        const CacheLocator locator = [folder](QString name) { return locateIn(folder, name); };
        database = QCoro::waitFor(CacheDatabase::open(locator, clock));
        if (!database)
            std::abort();
        QCoro::waitFor(database->registerAccount("w1", "u1"));
        cache = std::make_shared<ChatListCache>(database->database(), "w1:u1");
        QList<ChatListItem> items;
        for (int i = 0; i < kChats; ++i) {
            rows.push_back(ChatListItem::fromJson(chatJson(i, i * 7 % kChats, 100 + i)));
            items.append(rows.back());
        }
        QCoro::waitFor(cache->writeSnapshot(items, QString("a0"), 0, clock.now()));
    }
    ~CacheFixture() { QCoro::waitFor(database->close()); }
};

std::unique_ptr<CacheFixture> sharedCache;

CacheFixture &cacheFixture()
{
    if (!sharedCache)
        sharedCache = std::make_unique<CacheFixture>();
    return *sharedCache;
}

// One store with its model on a connection the benchmark feeds; nothing reaches a server.
struct ChatList {
    ChatList()
    {
        realtime = bench::offlineRealtime(clock);
        store = std::make_unique<ChatListStore>(
            api, []() -> QCoro::Task<> { co_return; },
            *realtime, [] { return std::optional<QString>(QStringLiteral("t")); }, clock);
        api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    }
    ~ChatList()
    {
        model.reset();
        store->dispose();
        store.reset();
        realtime->dispose();
    }
    void showModel() { model = std::make_unique<ChatListModel>(*store, clock); }
    void countModelSignals()
    {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            QObject::connect(model.get(), signal, model.get(), [this] { ++modelSignals; });
        QObject::connect(model.get(), &QAbstractItemModel::rowsMoved, model.get(),
                         [this] { ++modelSignals; });
        QObject::connect(model.get(), &QAbstractItemModel::dataChanged, model.get(),
                         [this] { ++modelSignals; });
        QObject::connect(model.get(), &QAbstractItemModel::modelReset, model.get(),
                         [this] { ++resets; });
    }

    SystemClock clock;
    test::FakeChatsApi api;
    std::unique_ptr<RealtimeConnection> realtime;
    std::unique_ptr<ChatListStore> store;
    std::unique_ptr<ChatListModel> model;
    qint64 modelSignals = 0;
    qint64 resets = 0;
};

// Rounds of: a new store (and model) on the cache, then its hydration, which alone is timed.
void hydrateRounds(benchmark::State &state, bool withModel)
{
    auto &cached = cacheFixture();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<ChatList>();
        list->store->useCache(cached.cache);
        if (withModel)
            list->showModel();
        state.ResumeTiming();
        QCoro::waitFor(list->store->hydrate());
        state.PauseTiming();
        const qsizetype shown =
            withModel ? list->model->rowCount() : list->store->items().size();
        if (shown != kChats)
            state.SkipWithError("the list did not come back whole");
        list.reset();
        state.ResumeTiming();
    }
}

// The snapshot read from the cache into an empty store (no model).
void BM_HydrateThousandFromCache(benchmark::State &state)
{
    hydrateRounds(state, false);
}
BENCHMARK(BM_HydrateThousandFromCache)->Unit(benchmark::kMillisecond);

// The first read of the order after the rows changed in bulk: 1,000 rows sorted.
void BM_OrderThousand(benchmark::State &state)
{
    auto &cached = cacheFixture();
    std::vector<ChatListItemPtr> shuffled;
    for (const ChatListItem &row : cached.rows)
        shuffled.push_back(sharedRow(row));
    std::mt19937 random(1);
    for (auto _ : state) {
        state.PauseTiming();
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        QList<ChatListItemPtr> rows(shuffled.begin(), shuffled.end());
        state.ResumeTiming();
        std::sort(rows.begin(), rows.end(), [](const ChatListItemPtr &a, const ChatListItemPtr &b) {
            return ChatListItem::compare(*a, *b) < 0;
        });
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_OrderThousand)->Unit(benchmark::kMicrosecond);

// From the cache to the screen: read, ordered and shown by the model (one insert of 1,000 rows).
void BM_HydrateThousandIntoModel(benchmark::State &state)
{
    hydrateRounds(state, true);
}
BENCHMARK(BM_HydrateThousandIntoModel)->Unit(benchmark::kMillisecond);

// 10,000 live upserts on a live list of 1,000 chats, each lifting a chat to the top, through
// the realtime event stream into the store and the model.
void BM_TenThousandLiveUpdates(benchmark::State &state)
{
    auto &cached = cacheFixture();
    ChatList list;
    list.api.onList.succeed(ChatListPage{cached.rows, QStringLiteral("p2"), std::nullopt, 0});
    QCoro::waitFor(list.store->load());
    if (list.store->phase() != ChatListPhase::live || list.store->items().size() != kChats) {
        state.SkipWithError("the list did not go live");
        return;
    }
    list.showModel();
    list.countModelSignals();

    std::mt19937 random(2);
    qint64 sequence = 0;
    qint64 second = kChats;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SocketEvent> events;
        events.reserve(kUpdates);
        for (int k = 0; k < kUpdates; ++k) {
            ++sequence;
            const int index = static_cast<int>(random() % kChats);
            Json envelope{{"id", "e" + std::to_string(sequence)},
                          {"type", "chat.list_item.upserted"},
                          {"sequence", sequence},
                          {"version", 1},
                          {"scope", Json{{"type", "account"}, {"id", "u1"}}},
                          {"data", Json{{"item", chatJson(index, ++second, 10'000 + sequence)}}}};
            events.push_back(*SocketEvent::tryFrom(std::move(envelope)));
        }
        state.ResumeTiming();
        for (const SocketEvent &event : events)
            emit list.realtime->events(event);
    }
    state.counters["per_update"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kUpdates,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["model_signals"] = static_cast<double>(list.modelSignals);
    state.counters["resets"] = static_cast<double>(list.resets);
    if (list.store->phase() != ChatListPhase::live || list.model->rowCount() != kChats)
        state.SkipWithError("the list fell behind");
}
BENCHMARK(BM_TenThousandLiveUpdates)->Unit(benchmark::kMillisecond);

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
