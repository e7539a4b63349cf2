// The gazebo store's live path: 10,000 list events through the ordering gate, in order, and
// shuffled within windows of the buffer's size (every window opens a gap, is buffered while
// the store catches up, and is then covered by the feed page and the buffer drain).

#include "core/async/completer.h"
#include "core/json/json.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/data/gazebos_api.h"
#include "fake_socket_transport.h"
#include "fake_ws_ticket_source.h"
#include "features/realtime/data/realtime_connection.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace quillora;

// 10,000 events over 100 gazebos means each gazebo is upserted 100 times. Windows of 256 split
// them into 39 full windows and a last one of 16 events.
constexpr int kEvents = 10'000;
constexpr int kGazebos = 100;
constexpr int kWindow = 256;

// Answers from the event loop (never in the same turn), like the network.
QCoro::Task<> nextTurn()
{
    // The lambda completes a copy of turn while this coroutine awaits the original's future, so
    // the code relies on both sharing one state.
    Completer<> turn;
    // The queued connection posts the call even though sender and receiver share a thread. A
    // direct call would complete the turn before the co_await, and callers would get their answer
    // without going through the event loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [turn]() mutable { turn.complete(); }, Qt::QueuedConnection);
    co_await turn.future();
}

// The server side: an empty list and presence, and the change feed of everything published.
class BenchApi final : public GazebosApi {
public:
    // Index i holds the event with sequence i + 1, which lets sync use a sequence number directly
    // as an offset. It stays empty in the in-order benchmark.
    std::vector<Json> feed;
    // It must never exceed feed.size(), because sync builds an iterator from it without a check.
    std::size_t published = 0; // how much of the feed the server has sent so far

    QCoro::Task<QList<Gazebo>> list(QString) override
    {
        co_await nextTurn();
        co_return QList<Gazebo>();
    }
    // The cursor is the letter c and the number of events already handed out. With cursor "c512"
    // and 768 events published, the page holds feed[512] to feed[767], that is sequences 513 to
    // 768, and the next cursor is "c768". No cursor means from the start. published is read after
    // the wait, so the page covers whatever has been sent by the time the answer is made.
    QCoro::Task<GazeboSyncPage> sync(std::optional<QString> cursor, QString) override
    {
        co_await nextTurn();
        const std::size_t from = cursor ? std::size_t(cursor->mid(1).toLongLong()) : 0;
        GazeboSyncPage page;
        page.events.assign(feed.begin() + qsizetype(from), feed.begin() + qsizetype(published));
        page.sequence = qint64(published);
        page.nextCursor = QStringLiteral("c%1").arg(page.sequence);
        co_return page;
    }
    QCoro::Task<GazeboPresenceSnapshot> presence(QString) override
    {
        co_await nextTurn();
        co_return GazeboPresenceSnapshot();
    }
    // The bodies that only throw contain no co_return, so they are plain functions: the exception
    // leaves the call itself, not the awaited task. A benchmark that starts to need one of these
    // calls has to give it a real answer first.
    QCoro::Task<GazeboTicket> ticket(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<GazeboTicket> invitationTicket(QString, QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<> leave(QString, QString) override { co_return; }
    QCoro::Task<GazeboInvitationCreated> createInvitation(QString, QString, QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<GazeboActiveRecordingState> activeRecording(QString, QString) override { co_return GazeboActiveRecordingState(); }
    QCoro::Task<GazeboRecordingSessionPage> recordingSessions(std::optional<QString>, QString, QString) override { co_return GazeboRecordingSessionPage(); }
    QCoro::Task<std::optional<Json>> recordingSummary(QString, QString, QString) override { co_return std::nullopt; }
    QCoro::Task<GazeboRecordingExperience> recordingExperience(QString, QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<QUrl> recordingReplayUrl(QString, QString, QString) override { co_return QUrl(); }
    QCoro::Task<Gazebo> create(Json, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<Gazebo> update(QString, Json, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<Gazebo> updateManagedGroup(QString, Json, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<> deleteGazebo(QString, QString, QString) override { co_return; }
    QCoro::Task<> prewarm() override { co_return; }
};

// The index fixes the id and the position, while the revision shows only in the title. Repeated
// upserts of one gazebo therefore hit the same entry but still carry a changed object.
Json gazeboObject(int index, int revision)
{
    char id[40];
    // Twelve padded digits complete the UUID's last group, so index 7 ends in 000000000007. The
    // text is 36 characters plus the terminator, which fits the 40 bytes.
    std::snprintf(id, sizeof id, "00000000-0000-7000-8000-%012d", index);
    return Json{{"id", id},
                {"chatId", nullptr},
                {"title", "Беседка " + std::to_string(index) + " · " + std::to_string(revision)},
                {"description", "Ежедневная встреча команды"},
                {"position", index},
                {"maxParticipants", 25},
                {"videoEnabled", true},
                {"screenSharingEnabled", true},
                {"recordingEnabled", false},
                {"recordingStateRevision", "0"},
                {"accessType", "public"},
                {"kind", "persistent"},
                {"status", "active"},
                {"expiresAt", nullptr},
                {"createdAt", "2026-01-01T00:00:00.000Z"},
                {"updatedAt", "2026-01-02T03:04:05.123Z"}};
}

// Events 1..kEvents upserting kGazebos gazebos in turn, as the server numbers them.
std::vector<Json> feedEvents()
{
    // Numbering starts at 1 because a fresh store has loaded an empty page with sequence 0. The
    // modulo sends event 1 to gazebo 1, event 99 to gazebo 99 and event 100 to gazebo 0. The
    // scope's u1 and w1 must match the ids Bench gives its store.
    std::vector<Json> events;
    events.reserve(kEvents);
    for (int i = 1; i <= kEvents; ++i) {
        events.push_back(Json{{"type", "gazebo.list_item.upserted"},
                              {"id", "gze-" + std::to_string(i)},
                              {"sequence", i},
                              {"version", 1},
                              {"occurredAt", "2026-01-02T03:04:05.123Z"},
                              {"scope", {{"type", "account"}, {"id", "u1"}, {"workspaceId", "w1"}}},
                              {"data", {{"gazebo", gazeboObject(i % kGazebos, i)}}}});
    }
    return events;
}

// One store with its fake surroundings, already loaded when the constructor returns. The store is
// built on the clock, the api and the connection, so it is declared last and destroyed first.
struct Bench {
    FakeClock clock;
    BenchApi api;
    std::unique_ptr<RealtimeConnection> realtime;
    std::unique_ptr<GazeboStore> store;

    Bench()
    {
        RealtimeEnvironment environment;
        environment.transport = std::make_unique<FakeSocketTransport>();
        environment.network = std::make_unique<AlwaysOnlineNetworkMonitor>();
        realtime = std::make_unique<RealtimeConnection>(
            [] { return std::optional<QString>(QStringLiteral("t1")); }, [] {}, [] {},
            QUrl(QStringLiteral("wss://chat.example.com/ws")), false,
            std::make_unique<FakeWsTicketSource>(clock), clock, std::move(environment));
        // Only the pointer is captured, which is enough because the arguments are string literals
        // and live as long as the program.
        const auto text = [](const char *value) {
            return [value] { return std::optional<QString>(QString::fromLatin1(value)); };
        };
        store = std::make_unique<GazeboStore>(text("u1"), text("w1"), api, [] {}, *realtime,
                                              text("t1"), clock,
                                              [](qint64 cap) { return cap / 2; }, nullptr,
                                              [](const QString &) {});
        // BenchApi answers through queued calls, so the load can finish only while events are
        // processed here. run and done must stay alive until then, since the coroutine reaches its
        // captures through the lambda object.
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            co_await store->load();
            done = true;
        };
        auto loading = run();
        while (!done)
            QCoreApplication::processEvents();
    }
    ~Bench()
    {
        // The store goes first, then work still queued is run while the connection exists, and
        // only then is the connection disposed of.
        store->dispose();
        drainEventLoop();
        realtime->dispose();
    }
    // Emitting the signal directly bypasses the transport, so no time is spent on sockets or on
    // parsing JSON.
    void deliver(const SocketEvent &event) { emit realtime->events(event); }
};

// Events that get stuck behind a gap would otherwise look like a fast run. All 100 gazebos must be
// present and the store must be live again.
void checkApplied(benchmark::State &state, const Bench &bench)
{
    if (bench.store->gazebos().size() != kGazebos
        || bench.store->recoveryState() != GazeboRecoveryState::live)
        state.SkipWithError("the events were not all applied");
}

void gazeboEventsInOrder(benchmark::State &state)
{
    const std::vector<Json> feed = feedEvents();
    // Parsing happens once, outside the measured loop. The dereference relies on tryFrom accepting
    // every event that feedEvents builds.
    std::vector<SocketEvent> events;
    for (const Json &json : feed)
        events.push_back(*SocketEvent::tryFrom(json));
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs a new store, because the same sequences from 1 are delivered again.
        // Building and loading it happens while the timer is paused.
        Bench bench;
        state.ResumeTiming();
        for (const SocketEvent &event : events)
            bench.deliver(event);
        drainEventLoop(); // the write chain settles
        state.PauseTiming();
        checkApplied(state, bench);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(gazeboEventsInOrder)->Unit(benchmark::kMillisecond);

void gazeboEventsShuffledInWindow(benchmark::State &state)
{
    const std::vector<Json> feed = feedEvents();
    std::vector<SocketEvent> events;
    for (const Json &json : feed)
        events.push_back(*SocketEvent::tryFrom(json));
    // Each window of 256 arrives in a random order (the same for every run).
    QRandomGenerator random(20260101);
    // Shuffling stays inside a window, so each window still holds exactly its own range of
    // sequences, such as 257 to 512 for the second. That is what lets one feed page cover it.
    for (std::size_t from = 0; from < events.size(); from += kWindow) {
        const auto end = events.begin() + qsizetype(std::min(events.size(), from + kWindow));
        std::shuffle(events.begin() + qsizetype(from), end, random);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Bench bench;
        // The feed is filled after the constructor's load, which therefore saw an empty page and
        // left the store at sequence 0.
        bench.api.feed = feed;
        state.ResumeTiming();
        for (std::size_t from = 0; from < events.size(); from += kWindow) {
            const std::size_t end = std::min(events.size(), from + kWindow);
            // The server has published the window before it arrives.
            bench.api.published = end;
            // Nothing runs the event loop between these deliveries, so a catch-up request started
            // by the first gap cannot be answered before the whole window has arrived.
            for (std::size_t i = from; i < end; ++i)
                bench.deliver(events[i]);
            // The gap's catch-up runs, the feed page covers the window, the buffer drains.
            while (bench.store->recoveryState() != GazeboRecoveryState::live)
                QCoreApplication::processEvents();
        }
        drainEventLoop();
        state.PauseTiming();
        checkApplied(state, bench);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(gazeboEventsShuffledInWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The application object must exist before any benchmark runs: nextTurn posts its calls to it,
    // and the waiting loops process its events.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so whatever is left is a mistyped option
    // and ends the program with an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
