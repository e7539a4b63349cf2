// The realtime hot path: server frames decoded and fanned out to the stores' subscribers.

#include "core/json/json.h"
#include "fake_socket_transport.h"
#include "fake_ws_ticket_source.h"
#include "features/realtime/data/realtime_connection.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace quillora;

// Both benchmarks draw on one set of 64 JSON frames built as text beforehand, so writing the JSON
// is never timed. One parses a frame per iteration and nothing more; the other pushes 100,000 of
// them per iteration through a connection on a fake transport, with ten slots listening. The
// program creates its application object before either runs, because the second needs it for
// timers and event processing.
constexpr int kEventsPerRun = 100'000;
// Must match the names listed in kTypes: a larger value would leave null entries at the end of
// that array, and a smaller one would not compile.
constexpr int kSubscribers = 10;

// A mix of the frames a busy workspace sends: new messages (the largest), chat-list updates,
// typing and receipts.
std::vector<QString> sampleFrames()
{
    std::vector<QString> frames;
    for (int i = 0; i < 64; ++i) {
        // The four types take turns, 16 frames each. Since 4 divides 8, a type only ever meets two
        // chats: messages (i = 0, 4, 8, ...) alternate between c-4400 and c-4404.
        const std::string chatId = "c-" + std::to_string(4400 + i % 8);
        Json frame = Json::object();
        Json data = Json::object();
        switch (i % 4) {
        case 0:
            frame["type"] = "chat.message.created";
            data["chatId"] = chatId;
            // Starting at 10 keeps the suffix at two digits (10 to 73), so each id has the full 36
            // characters of a UUID.
            data["message"] = {{"id", "0190f3a2-7c41-7b2e-9d3a-5f0e1c2b3a" + std::to_string(10 + i)},
                               {"senderId", "u-1027"},
                               {"text", "Привет! Посмотри, пожалуйста, последний макет — там поправки по экрану входа 👍"},
                               {"createdAt", "2026-01-02T03:04:05.123Z"},
                               {"reactions", Json::array({{{"emoji", "👍"}, {"count", 3}}})}};
            break;
        case 1:
            frame["type"] = "chat.list_item.upserted";
            data["chatId"] = chatId;
            data["unreadCount"] = i;
            data["lastMessageAt"] = "2026-01-02T03:04:05.123Z";
            break;
        case 2:
            frame["type"] = "typing.started";
            data["chatId"] = chatId;
            data["userId"] = "u-" + std::to_string(2000 + i);
            data["expiresAt"] = "2026-01-02T03:04:13.000Z";
            break;
        default:
            frame["type"] = "chat.read_state.updated";
            data["chatId"] = chatId;
            data["userId"] = "u-1027";
            data["lastReadSequence"] = 18'000 + i;
            break;
        }
        frame["id"] = "evt-" + std::to_string(i);
        // Runs from 18000 to 18063 and starts over, along with the ids, whenever a benchmark wraps
        // round the set.
        frame["sequence"] = 18'000 + i;
        frame["version"] = 1;
        frame["occurredAt"] = "2026-01-02T03:04:05.123Z";
        frame["scope"] = {{"type", "chat"}, {"id", chatId}};
        frame["data"] = data;
        frames.push_back(toQString(writeCompact(frame)));
    }
    return frames;
}

void socketEventDecode(benchmark::State &state)
{
    const std::vector<QString> frames = sampleFrames();
    std::size_t next = 0;
    for (auto _ : state) {
        // Cycling through the set makes the reported rate an average over the four types, not the
        // cost of one.
        auto event = SocketEvent::tryDecode(frames[next++ % frames.size()]);
        benchmark::DoNotOptimize(event);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(socketEventDecode);

// 100,000 frames through a ready connection (size check, liveness, decoding, own handling)
// to 10 subscribers that each look at the type and read a little of what they handle, as the
// stores do. Runs on the product clock, so the liveness timers are real QTimers.
void decodeAndFanOut(benchmark::State &state)
{
    const std::vector<QString> frames = sampleFrames();
    SystemClock clock;
    RealtimeEnvironment environment;
    auto transportOwned = std::make_unique<FakeSocketTransport>();
    // Kept because ownership moves into the environment and then to the connection, while the
    // benchmark still has to reach the socket.
    FakeSocketTransport *transport = transportOwned.get();
    environment.transport = std::move(transportOwned);
    environment.network = std::make_unique<AlwaysOnlineNetworkMonitor>();
    RealtimeConnection connection([] { return std::optional<QString>(QStringLiteral("s1")); },
                                  [] {}, [] {}, QUrl(QStringLiteral("wss://chat.example.com/ws")),
                                  false, std::make_unique<FakeWsTicketSource>(clock), clock,
                                  std::move(environment));
    connection.start();
    // Comes after start(), which has to have opened the socket that last() returns. No event loop
    // turns before the status check, so Ready must be reached within these calls.
    transport->last()->receive(QStringLiteral(R"({"type":"connection.ready"})"));
    if (connection.status() != RealtimeStatus::Ready) {
        state.SkipWithError("the connection did not become ready");
        return;
    }

    // Five names match no sample frame and cost only a comparison; chat.message.created is listed
    // twice, so a message is handled by two slots and the other sampled types by one.
    static const char *const kTypes[kSubscribers] = {
        "gazebo.updated", "chat.list_item.upserted", "profile.updated", "user.updated",
        "workspace.member.updated", "workspace.invite.created", "typing.started",
        "chat.message.created", "chat.read_state.updated", "chat.message.created"};
    qint64 handled = 0;
    for (const char *type : kTypes) {
        const QString wanted = QString::fromLatin1(type);
        // Connected after the ready frame, so that frame is not counted. Sender and receiver share
        // this thread, so the slots run inside receive() and fall within the timed part.
        QObject::connect(&connection, &RealtimeConnection::events, &connection,
                         [wanted, &handled](const SocketEvent &event) {
                             if (event.type() != wanted)
                                 return;
                             const auto chatId = event.scopeId();
                             const auto sequence = event.sequence();
                             benchmark::DoNotOptimize(event.data());
                             handled += chatId && sequence ? 1 : 0;
                         });
    }

    FakeSocketConnection *socket = transport->last();
    for (auto _ : state) {
        for (int i = 0; i < kEventsPerRun; ++i)
            socket->receive(frames[static_cast<std::size_t>(i) % frames.size()]);
        state.PauseTiming();
        // Queued events and due timers run here, outside the measured time; one pause per 100,000
        // frames keeps its own overhead small.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEventsPerRun);
    // With 25,000 frames of each type, a run in which all are delivered gives 2 x 25,000 + 3 x
    // 25,000 = 125,000; a lower figure means frames were dropped on the way.
    state.counters["handled/run"] = static_cast<double>(handled) / static_cast<double>(state.iterations());
    // Done while `handled` still exists: the slots refer to it, and as the later local it is
    // destroyed before `connection`.
    connection.dispose();
}
BENCHMARK(decodeAndFanOut)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv, so whatever remains, such as a misspelt
    // flag, ends the program before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
