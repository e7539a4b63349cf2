// The conversation's rows under load: a chat of 1,000 messages opened from a real cache file
// into the conversation view model's rows, one live message from a socket frame to its row on a
// 10,000-message timeline, the resident memory that a 10,000-message chat adds, a jump 5,000
// rows up, and scrolling up through 10,000 messages as older pages come in, also with 20 albums
// of five photos among them. Each figure is printed with its goal.

#include "features/conversation/presentation/bubble/message_bubble_presenter.h"
#include "features/conversation/presentation/bubble/text_measurer.h"
#include "features/conversation/presentation/conversation_view_model.h"
#include "features/messages/domain/code_snippet.h"
#include "features/messages/domain/reaction_catalogue.h"
#include "open_conversation.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/data/timeline_store.h"
#include "features/realtime/domain/socket_event.h"
#include "../support/offline_realtime.h"
#include "../support/thread_cpu.h"
#include "fake_timeline_viewport.h"
#include "message_fixtures.h"

#include <chrono>

#include <malloc.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace quillora;
using quillora::bench::cacheFixture;
using quillora::bench::chatEvent;
using quillora::bench::messageJson;
using quillora::bench::OpenConversation;
using quillora::bench::serverMessages;
using quillora::bench::threadCpuMs;

namespace {

const QString kChat = quillora::bench::kBenchChatId;

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

SocketEvent createdEvent(qint64 sequence, int index)
{
    Json message = messageJson(index);
    message["sequence"] = sequence;
    return chatEvent(sequence, "message.created", Json{{"message", message}});
}

// A chat of 1,000 messages opened from its cache file into the conversation's rows.
void BM_OpenThousandFromCache(benchmark::State &state)
{
    constexpr int kCount = 1000;
    auto cache = cacheFixture().timelineCache(kCount);
    QCoro::waitFor(cache->remember(kChat, serverMessages(kCount), QString("ev:1000"),
                                   cacheFixture().clock.now(), kCount));
    for (auto _ : state) {
        OpenConversation chat(cache);
        QCoro::waitFor(chat.store->hydrate());
        chat.show();
        if (chat.conversation->rows()->timelineRowCount() < kCount)
            state.SkipWithError("the rows were not filled");
        state.PauseTiming();
        chat.store->dispose();
        state.ResumeTiming();
    }
    state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_OpenThousandFromCache)->Unit(benchmark::kMillisecond);

// One live message from its socket frame to its row, on a timeline of 10,000 messages.
void BM_LiveMessageOnTenThousand(benchmark::State &state)
{
    constexpr int kHeld = 10'000;
    const QList<Message> held = serverMessages(kHeld);
    OpenConversation chat;
    TimelineStoreProbe::fill(*chat.store, held, kHeld);
    chat.show();
    QCoreApplication::processEvents();
    qint64 sequence = kHeld;
    int inserts = 0;
    QObject::connect(chat.conversation->rows(), &QAbstractItemModel::rowsInserted,
                     chat.conversation->rows(), [&inserts] { ++inserts; });
    for (auto _ : state) {
        ++sequence;
        emit chat.realtime->events(createdEvent(sequence, static_cast<int>(sequence)));
        QCoreApplication::processEvents();
    }
    if (inserts < state.iterations())
        state.SkipWithError("a live message did not become a row");
    state.counters["goal_ms"] = 16;
    state.counters["inserts_per_message"] =
        state.iterations() ? double(inserts) / double(state.iterations()) : 0;
}
BENCHMARK(BM_LiveMessageOnTenThousand)->Unit(benchmark::kMillisecond);

// What a 10,000-message chat and its rows add to the resident memory.
void BM_ResidentMemoryOfTenThousand(benchmark::State &state)
{
    const QList<Message> held = serverMessages(10'000);
    for (auto _ : state) {
        // Memory the benchmarks before this one freed stays resident in the heap and would be
        // reused by this chat, hiding what it adds: give it back to the system first.
        malloc_trim(0);
        const long before = residentKilobytes();
        OpenConversation chat;
        TimelineStoreProbe::fill(*chat.store, held, 10'000);
        chat.show();
        QCoreApplication::processEvents();
        const long after = residentKilobytes();
        state.counters["added_MB"] = double(after - before) / 1024.0;
    }
    state.counters["goal_MB"] = 60;
}
BENCHMARK(BM_ResidentMemoryOfTenThousand)->Unit(benchmark::kMillisecond)->Iterations(1);

// Building one bubble's presentation (the renderer's answer, its spans, style, header, metadata
// reserve and reactions) over a 10,000-message mix of every kind, per message.
void BM_BubblePresentationPerMessage(benchmark::State &state)
{
    constexpr int kHeld = 10'000;
    const QList<Message> held = serverMessages(kHeld);
    QList<Message> mix;
    mix.reserve(kHeld);
    for (int i = 0; i < kHeld; ++i) {
        Message m = held[i];
        switch (i % 8) {
        case 1:
            m.content = MessageContent::text(QStringLiteral("Смотри https://example.com/a и @Вера тоже 🙂"),
                                             Json{{"version", 1},
                                                  {"mentions", Json::array({Json{{"userId", "u3"}, {"start", 29}, {"end", 34}}})}});
            break;
        case 2:
            m.content = MessageContent::text(QStringLiteral("👍"));
            break;
        case 3:
            m.content = MessageContent::text(QString(260, QLatin1Char('a')));
            break;
        case 4:
            m.content = MessageContent::fromSnippet(CodeSnippet{QStringLiteral("main.cpp"), QStringLiteral("cpp"), QStringLiteral("int main() {}")});
            break;
        case 5:
            m.deletedAt = m.createdAt;
            break;
        default:
            break;
        }
        mix.append(std::move(m));
    }
    TextMeasurer measurer;
    const QSet<QString> expanded;
    qsizetype i = 0;
    for (auto _ : state) {
        const Message &m = mix[i++ % kHeld];
        MessageBubbleInputs in{m};
        in.isMine = i % 3 == 0;
        in.senderLabel = QStringLiteral("Анна Петрова");
        in.authorName = in.senderLabel;
        in.reactionChoices = ReactionCatalogue::defaults();
        in.expanded = &expanded;
        benchmark::DoNotOptimize(presentMessageBubble(in, measurer));
    }
    state.counters["goal_us"] = 50;
}
BENCHMARK(BM_BubblePresentationPerMessage)->Unit(benchmark::kMicrosecond);

// A jump to a held message 5,000 rows up: stepped 0.9 viewport per frame until its row is built,
// then centred. Rows of 80 px under a 600 px viewport, as a desktop window shows text lines.
void BM_JumpFiveThousandRowsUp(benchmark::State &state)
{
    constexpr int kHeld = 10'000;
    const QList<Message> held = serverMessages(kHeld);
    OpenConversation chat;
    TimelineStoreProbe::fill(*chat.store, held, kHeld);
    chat.show();
    QCoreApplication::processEvents();
    TimelineRowsModel &rows = *chat.conversation->rows();
    test::FakeTimelineViewport viewport;
    viewport.rows = rows.count();
    viewport.rowHeight = 80;
    viewport.cache = 320;
    chat.conversation->jumps()->attach(&viewport);
    // The message whose row is 5,000 up from the newest.
    const QString target = rows.rowAt(5000) ? rows.rowAt(5000)->messageId : QString();
    int frames = 0;
    for (auto _ : state) {
        viewport.position = 0;
        viewport.frames = 0;
        viewport.centred.clear();
        QCoro::waitFor(chat.conversation->jumps()->openOriginal(target));
        if (viewport.centred.isEmpty())
            state.SkipWithError("the jump missed");
        frames = viewport.frames;
    }
    chat.conversation->jumps()->detach(&viewport);
    state.counters["frames_stepped"] = frames;
    state.counters["goal_ms"] = 16.0 * frames; // within one frame's budget per stepped frame
}
BENCHMARK(BM_JumpFiveThousandRowsUp)->Unit(benchmark::kMillisecond);

// Scrolling up through 10,000 messages 0.9 viewport per frame while older pages of 50 come in
// near the top: the rules' and rows' work per frame.
void scrollUpThrough(benchmark::State &state, const QList<Message> &all)
{
    const int kTotal = static_cast<int>(all.size());
    constexpr int kPage = 50;
    double worstMs = 0;
    double worstCpuMs = 0;
    for (auto _ : state) {
        OpenConversation chat;
        int held = kPage;
        TimelineStoreProbe::fill(*chat.store, all.mid(kTotal - held), kTotal);
        chat.show();
        TimelineRowsModel &rows = *chat.conversation->rows();
        test::FakeTimelineViewport viewport;
        viewport.rowHeight = 80;
        viewport.rows = rows.count();
        chat.conversation->jumps()->attach(&viewport);
        int frames = 0;
        while (true) {
            const auto start = std::chrono::steady_clock::now();
            const double startCpu = threadCpuMs();
            viewport.position = std::min(viewport.maxExtent(),
                                         viewport.position + 0.9 * viewport.height);
            chat.conversation->jumps()->onScroll();
            // The page the scroll asked for arrives (the store has no server here): only the
            // page's messages are adopted, as a loaded older page is.
            if (viewport.maxExtent() - viewport.position <= 400 && held < kTotal) {
                const int page = std::min(kPage, kTotal - held);
                held += page;
                TimelineStoreProbe::fill(*chat.store, all.mid(kTotal - held, page), kTotal);
                viewport.rows = rows.count();
            }
            const double ms = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
            worstMs = std::max(worstMs, ms);
            worstCpuMs = std::max(worstCpuMs, threadCpuMs() - startCpu);
            ++frames;
            if (held >= kTotal && viewport.position >= viewport.maxExtent())
                break;
        }
        chat.conversation->jumps()->detach(&viewport);
        state.counters["frames"] = frames;
    }
    state.counters["worst_frame_ms"] = worstMs;
    // The thread's own CPU time: what the frame costs, whatever else the machine runs.
    state.counters["worst_frame_cpu_ms"] = worstCpuMs;
    state.counters["goal_ms"] = 16;
}
void BM_ScrollUpThroughTenThousand(benchmark::State &state)
{
    scrollUpThrough(state, serverMessages(10'000));
}

// The same history with 20 albums of five photos spread through it: each album is one row
// planned from its five messages.
QList<Message> withFivePhotoAlbums(int total, int albums)
{
    QList<Message> messages;
    messages.reserve(total);
    const int spacing = total / albums;
    for (int i = 0; i < total; ++i) {
        Json json = messageJson(i);
        const int first = i - i % spacing;
        if (i % spacing < 5) {
            json["senderId"] = messageJson(first)["senderId"];
            json["sender"] = messageJson(first)["sender"];
            json.erase("replyTo");
            json["content"] = bench::pictureContentJson("album-att-" + std::to_string(i));
            json["content"]["data"]["groupId"] = "album-" + std::to_string(first);
        }
        messages.append(Message::fromJson(json));
    }
    return messages;
}

void BM_ScrollUpThroughTenThousandWithAlbums(benchmark::State &state)
{
    scrollUpThrough(state, withFivePhotoAlbums(10'000, 20));
}
BENCHMARK(BM_ScrollUpThroughTenThousand)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScrollUpThroughTenThousandWithAlbums)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Bubbles measure text with the UI font: a GUI application (offscreen without a display).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    quillora::bench::closeSharedCache();
    benchmark::Shutdown();
    return 0;
}
