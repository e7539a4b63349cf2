// A chat's timeline under load: opening a chat from its cached window into the conversation's
// list model, and a stream of live events applied to a long timeline that the list model
// follows. Prints the time to a filled model, events per second and the model's signals per
// event.

#include "features/messages/presentation/timeline_model.h"
#include "../support/timeline_fixture.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace quillora;
using quillora::bench::cacheFixture;
using quillora::bench::chatEvent;
using quillora::bench::messageJson;
using quillora::bench::serverMessages;

namespace {

const QString kChat = quillora::bench::kBenchChatId;

// One open chat: the store with its list model, on a connection that the benchmark feeds.
struct OpenChat : bench::OpenTimeline {
    explicit OpenChat(std::shared_ptr<TimelineCache> cache) : OpenTimeline(std::move(cache))
    {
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
    quillora::bench::closeSharedCache();
    return 0;
}
