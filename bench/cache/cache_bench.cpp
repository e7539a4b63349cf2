// Writing and reading back a 1,000-message timeline page and a 1,000-chat snapshot through the
// cache's table stores, on a real file, with the statements on the SQLite worker.

#include "core/storage/sqlite_database.h"
#include "core/time/clock.h"
#include "features/cache/data/cache_database.h"
#include "features/cache/data/chat_list_cache.h"
#include "features/cache/data/timeline_cache.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace quillora;

namespace {

// Sizes both data sets and is also the count the read benchmarks check against, so the data and
// the checks change together.
constexpr int kCount = 1000;

// Both strings are taken by value, so the coroutine frame owns its copies and does not depend on
// the caller's temporaries.
QCoro::Task<CacheLocation> locateIn(QString folder, QString name)
{
    CacheLocation location;
    location.path = QDir(folder).filePath(name);
    co_return location;
}

// The temporary folder is declared before the cache, so it is destroyed after it: the destructor
// body closes the database first, and only then does the folder holding its file go.
struct Fixture {
    SystemClock clock;
    QTemporaryDir dir;
    std::shared_ptr<CacheDatabase> cache;
    QList<Message> messages;
    QList<ChatListItem> chats;

    Fixture()
    {
        const QString folder = dir.path();
        cache = QCoro::waitFor(CacheDatabase::open(
            [folder](QString name) { return locateIn(folder, name); }, clock));
        // There is no benchmark state here to report a failure through, and everything below
        // dereferences the cache.
        if (!cache)
            std::abort();
        QCoro::waitFor(cache->registerAccount("w1", "u1"));
        // The account key and chat id match those the timeline benchmarks pass, "w1:u1" and "c1".
        QCoro::waitFor(cache->database()->run([](SqliteConnection &c) {
            c.exec("INSERT INTO chats (account_key, chat_id, payload) "
                   "VALUES ('w1:u1', 'c1', '{}')");
        }));
        // Ids and sequences run from 1 to 1,000 while the sender ids cycle through u0 to u6:
        // message 8 is "m8" with sequence 8 from "u1". The creation time is the same throughout,
        // so it cannot tell two messages apart.
        for (int i = 1; i <= kCount; ++i) {
            const std::string id = "m" + std::to_string(i);
            messages << Message::fromJson(Json{
                {"id", id},
                {"chatId", "c1"},
                {"senderId", "u" + std::to_string(i % 7)},
                {"sender", {{"principalId", "u1"}, {"displayName", "Анна"}}},
                {"createdAt", "2026-01-01T10:00:00.000Z"},
                {"sequence", i},
                {"content", {{"type", "text"}, {"data", {{"text", "Сообщение номер " + id}}}}},
                {"reactions", {{"counts", {{"👍", 2}}}}}});
        }
        // Unlike the messages, the chats count from 0, "c0" to "c999"; unread counts cycle through
        // 0 to 4, so "c7" has 2.
        for (int i = 0; i < kCount; ++i) {
            const std::string id = "c" + std::to_string(i);
            chats << ChatListItem::fromJson(Json{{"id", id},
                                                 {"type", "group"},
                                                 {"title", "Chat " + id},
                                                 {"lastActivityAt", "2026-01-01T10:00:00.000Z"},
                                                 {"unreadCount", i % 5},
                                                 {"lastSequence", i}});
        }
    }
    ~Fixture() { QCoro::waitFor(cache->close()); }
};

// Made on first use and ended in main, while the event loop still exists.
std::unique_ptr<Fixture> sharedFixture;

Fixture &fixture()
{
    // Each benchmark calls this before its timed loop, so building the data and opening the
    // database stay out of the measured time.
    if (!sharedFixture)
        sharedFixture = std::make_unique<Fixture>();
    return *sharedFixture;
}

void BM_TimelineRemember1000(benchmark::State &state)
{
    auto &f = fixture();
    TimelineCache timeline(f.cache->database(), "w1:u1", f.clock, kCount);
    // Every pass hands over the same messages for the same chat, so passes after the first write
    // ids that were already given to the cache.
    for (auto _ : state)
        QCoro::waitFor(timeline.remember("c1", f.messages, QString("cur"), f.clock.now(), kCount));
}
BENCHMARK(BM_TimelineRemember1000)->Unit(benchmark::kMillisecond);

void BM_TimelineRead1000(benchmark::State &state)
{
    auto &f = fixture();
    TimelineCache timeline(f.cache->database(), "w1:u1", f.clock, kCount);
    // Written here, untimed, so the read does not depend on the write benchmark having run first,
    // for instance under a filter.
    QCoro::waitFor(timeline.remember("c1", f.messages, QString("cur"), f.clock.now(), kCount));
    for (auto _ : state) {
        auto read = QCoro::waitFor(timeline.read("c1"));
        if (!read || read->messages.size() != kCount)
            state.SkipWithError("the window did not come back whole");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_TimelineRead1000)->Unit(benchmark::kMillisecond);

void BM_ChatSnapshotWrite1000(benchmark::State &state)
{
    auto &f = fixture();
    ChatListCache list(f.cache->database(), "w1:u1");
    for (auto _ : state)
        QCoro::waitFor(list.writeSnapshot(f.chats, QString("cur"), 1, f.clock.now()));
}
BENCHMARK(BM_ChatSnapshotWrite1000)->Unit(benchmark::kMillisecond);

void BM_ChatListRead1000(benchmark::State &state)
{
    auto &f = fixture();
    ChatListCache list(f.cache->database(), "w1:u1");
    // Fills the snapshot before timing, so this benchmark also works when run alone.
    QCoro::waitFor(list.writeSnapshot(f.chats, QString("cur"), 1, f.clock.now()));
    for (auto _ : state) {
        auto read = QCoro::waitFor(list.read());
        if (!read || read->items.size() != kCount)
            state.SkipWithError("the list did not come back whole");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ChatListRead1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before any benchmark runs, because the fixture and the loops wait on coroutines
    // through the event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedFixture.reset();
    return 0;
}
