// The conversation's rows under load: a chat of 1,000 messages opened from a real cache file
// into the conversation view model's rows, one live message from a socket frame to its row on a
// 10,000-message timeline, and the resident memory that a 10,000-message chat adds. Each figure
// is printed with its goal.

#include "features/conversation/presentation/bubble/message_bubble_presenter.h"
#include "features/conversation/presentation/bubble/text_measurer.h"
#include "features/conversation/presentation/conversation_view_model.h"
#include "features/messages/domain/code_snippet.h"
#include "features/messages/domain/reaction_catalogue.h"
#include "../support/timeline_fixture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace quillora;
using quillora::bench::cacheFixture;
using quillora::bench::chatEvent;
using quillora::bench::messageJson;
using quillora::bench::serverMessages;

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

// One open chat: its store and the conversation over it.
struct OpenConversation : bench::OpenTimeline {
    using OpenTimeline::OpenTimeline;
    void show()
    {
        ConversationInputs in;
        ChatListItem chat;
        chat.id = kChat;
        chat.kind = ChatKind::group;
        chat.title = QStringLiteral("Команда");
        in.chat = std::make_shared<const ChatListItem>(chat);
        in.timeline = store.get();
        in.clock = &clock;
        conversation = std::make_unique<ConversationViewModel>(std::move(in));
    }
    ~OpenConversation() override
    {
        if (conversation)
            conversation->dispose();
    }

    std::unique_ptr<ConversationViewModel> conversation;
};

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
