// The conversation drawn with its real bubbles: ConversationView.qml of the application's QML
// module over the conversation's view model, in a 1280 x 720 window whose frames are drawn one
// at a time on the GUI thread by the software scene graph (basic render loop), its engine
// incubating between frames through the window as the application's does, over the
// benchmark chat's mix (text with mentions, links and emoji, replies, reactions, pictures with
// captions, thread roots), with every tenth message a snippet, a long text, an emoji-only line
// or a deleted one.
//
//  - BM_OpenThousandToFirstFrame: a chat of 1,000 messages read from its cache file into its
//    store, the conversation and its view made, until the first frame that draws its rows
//    (the engine and its compiled QML are warm, as in the running program: the first view,
//    not timed, loads the types). `rows_built`: the message rows alive at that frame.
//    Goal: under 100 ms.
//  - BM_ScrollTenThousand: a timeline of 10,000 messages, once the window has idled after its
//    first frame (not timed), scrolled from the newest edge up, 120 px a frame for 1,200
//    frames: the GUI thread's CPU per frame (median, 95th and 99th percentile, worst; goals:
//    under 8 ms, none over 16 ms) and the most message delegates alive at once (bounded:
//    about two viewports' worth), and the most it holds with those waiting in its reuse pools
//    (each walked by every collection of script garbage). With QUILLORA_BENCH_GC=1 it tells
//    the frames that collected script garbage from the others; QUILLORA_BENCH_FRAME_LOG=<file>
//    writes each frame's time.
//    What the list gives up with deleteLater (a reaction chip a recycled bubble no longer
//    shows, say) is deleted in the frame that gave it up, as the application's event loop does
//    between frames; left alive, it would grow the script heap every collection has to walk.
//  - BM_LiveMessageToDrawnRow: on that timeline at its newest edge, idle after its first frame,
//    a new message's socket frame until the frame that draws its row. Goal: under 16 ms.
//
// Offscreen by default; under Xvfb: xvfb-run -a env QT_QPA_PLATFORM=xcb <program>.

#include "features/attachments/presentation/attachment_image_provider.h"
#include "features/attachments/presentation/avatar_image_provider.h"
#include "features/messages/domain/code_snippet.h"
#include "features/realtime/domain/socket_event.h"
#include "../support/frame_bench.h"
#include "open_conversation.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace quillora;
using quillora::bench::OpenConversation;

namespace {

const QSize kWindow(1280, 720);
const QUrl kView(QStringLiteral("qrc:/Quillora/features/conversation/presentation/ConversationView.qml"));

// The benchmark chat's messages with the kinds the plain mix lacks.
QList<Message> mixOfKinds(int count)
{
    QList<Message> messages = bench::serverMessages(count);
    for (int i = 0; i < count; ++i) {
        Message &m = messages[i];
        switch (i % 10) {
        case 1:
            m.content = MessageContent::fromSnippet(CodeSnippet{
                QStringLiteral("main.cpp"), QStringLiteral("cpp"),
                QStringLiteral("int main()\n{\n    return run();\n}\n")});
            break;
        case 3:
            m.content = MessageContent::text(
                QStringLiteral("Длинное сообщение о планах на квартал, сроках и людях. ").repeated(12));
            break;
        case 5:
            m.content = MessageContent::text(QStringLiteral("👍🎉"));
            break;
        case 9:
            m.deletedAt = m.createdAt;
            break;
        default:
            break;
        }
    }
    return messages;
}

SocketEvent createdEvent(qint64 sequence)
{
    Json message = bench::messageJson(static_cast<int>(sequence));
    message["id"] = "live-" + std::to_string(sequence);
    message["sequence"] = sequence;
    return bench::chatEvent(sequence, "message.created", Json{{"message", message}});
}

// The application's QML engine with the conversation's view compiled, and one shown window
// whose frames the benchmark asks for.
struct Stage {
    QQmlEngine engine;
    std::unique_ptr<QQmlComponent> component;
    QQuickItem placeholder;
    std::unique_ptr<bench::FrameWindow> frames;

    bool ready(benchmark::State &state)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        AppTheme::forEngine(engine)->showBrightness(Brightness::Light);
        // The pictures the bubbles show come through the program's own providers; without a
        // session every request fails (the avatars keep their initials), as offline.
        installAvatarImages(engine, nullptr);
        installAttachmentImages(engine, nullptr);
        component = std::make_unique<QQmlComponent>(&engine, kView);
        if (!bench::loaded(*component, state))
            return false;
        frames = std::make_unique<bench::FrameWindow>(placeholder, kWindow, QSizeF(kWindow));
        // As the application's window does for its engine: what the list makes asynchronously
        // (the rows of its cache buffer) is incubated a few milliseconds at a time between
        // frames, not finished at once in the frame that first shows it.
        frames->incubateBetweenFrames(engine);
        frames->nextFrame();
        return true;
    }
    // The reader looks at the chat a moment before scrolling: the idle window finishes what
    // its engine incubates, until nothing has been incubating for a third of a second (at most
    // a few seconds). Not timed: the application does it before the first wheel turn.
    void idle()
    {
        QDeadlineTimer cap(5000);
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 300 && !cap.hasExpired()) {
            frames->nextFrame();
            bench::deleteReleasedObjects();
            const QQmlIncubationController *incubation = engine.incubationController();
            if (incubation && incubation->incubatingObjectCount() > 0)
                quiet.restart();
        }
    }
    // The view of `conversation`, in the window; null (and the benchmark skipped) on failure.
    std::unique_ptr<QQuickItem> show(ConversationViewModel &conversation, benchmark::State &state)
    {
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(component->createWithInitialProperties(
            {{QStringLiteral("conversation"), QVariant::fromValue<QObject *>(&conversation)},
             // Sized as it is made, as the open-chat pane's anchors size it.
             {QStringLiteral("width"), kWindow.width()},
             {QStringLiteral("height"), kWindow.height()}})));
        if (!view) {
            bench::skipWith(state, component->errorString());
            return nullptr;
        }
        view->setParentItem(frames->window().contentItem());
        view->setSize(QSizeF(kWindow));
        return view;
    }
    // A ready stage showing `chat` with `held` messages of the mix at its newest edge, drawn
    // once and left idle a moment; null (and the benchmark skipped) on failure.
    std::unique_ptr<QQuickItem> showHeld(OpenConversation &chat, int held, benchmark::State &state)
    {
        if (!ready(state))
            return nullptr;
        TimelineStoreProbe::fill(*chat.store, mixOfKinds(held), held);
        chat.show();
        std::unique_ptr<QQuickItem> view = show(*chat.conversation, state);
        if (view) {
            frames->nextFrame();
            idle();
        }
        return view;
    }
    QQuickItem *timeline() { return frames->find(QStringLiteral("message-timeline")); }
    // Message delegates alive in the list (the recycled pool is hidden).
    int liveDelegates()
    {
        QQuickItem *list = timeline();
        auto *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!content)
            return 0;
        int live = 0;
        for (QQuickItem *child : content->childItems())
            live += child->isVisible() ? 1 : 0;
        return live;
    }
    // Message delegates the list holds, alive or waiting hidden in its reuse pools: every one
    // is walked by each collection of script garbage.
    int heldDelegates()
    {
        QQuickItem *list = timeline();
        auto *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
        return content ? int(content->childItems().size()) : 0;
    }
    // Whether the frame drew the row of `messageId`.
    bool drawsRow(const QString &messageId)
    {
        QQuickItem *list = timeline();
        auto *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!content)
            return false;
        for (QQuickItem *child : content->childItems()) {
            if (child->isVisible() && child->property("messageId").toString() == messageId)
                return true;
        }
        return false;
    }
};

void BM_OpenThousandToFirstFrame(benchmark::State &state)
{
    constexpr int kCount = 1000;
    Stage stage;
    if (!stage.ready(state))
        return;
    bench::CacheFixture file;
    auto cache = file.timelineCache(kCount);
    QCoro::waitFor(cache->remember(bench::kBenchChatId, mixOfKinds(kCount), QString("ev:1000"),
                                   file.clock.now(), kCount));
    int rowsBuilt = 0;
    const auto open = [&](bool timed) {
        auto chat = std::make_unique<OpenConversation>(cache);
        QCoro::waitFor(chat->store->hydrate());
        chat->show();
        std::unique_ptr<QQuickItem> view = stage.show(*chat->conversation, state);
        if (!view)
            return false;
        stage.frames->nextFrame();
        rowsBuilt = stage.liveDelegates();
        const bool drawn = rowsBuilt > 0;
        // Closing the chat is not part of opening it.
        if (timed)
            state.PauseTiming();
        view.reset();
        chat.reset();
        stage.frames->nextFrame();
        if (timed)
            state.ResumeTiming();
        return drawn;
    };
    // The first view loads the view's types, which the running program has loaded long before
    // (reported apart as `cold_open_ms`: the CPU time of that first open and its closing).
    const double coldStart = bench::threadCpuMs();
    if (!open(false))
        return;
    state.counters["cold_open_ms"] = bench::threadCpuMs() - coldStart;
    for (auto _ : state) {
        if (!open(true)) {
            state.SkipWithError("the first frame drew no rows");
            break;
        }
    }
    // About one viewport's worth: more means rows were built from heights not yet laid out.
    state.counters["rows_built"] = rowsBuilt;
    state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_OpenThousandToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ScrollTenThousand(benchmark::State &state)
{
    constexpr int kHeld = 10'000;
    constexpr int kFrames = 1200;
    constexpr double kStep = 120;
    // Made before the stage's engine, which reads the switch when it is made.
    bench::GcPassCounter collections;
    Stage stage;
    OpenConversation chat;
    std::unique_ptr<QQuickItem> view = stage.showHeld(chat, kHeld, state);
    if (!view)
        return;
    TimelineViewport *viewport = chat.conversation->jumps()->viewport();
    if (!viewport) {
        state.SkipWithError("the list gave the conversation no viewport");
        return;
    }
    std::vector<double> times;
    std::vector<int> passesAfter;
    int mostLive = 0;
    int mostHeld = 0;
    collections.restart();
    for (auto _ : state) {
        viewport->jumpTo(0);
        stage.frames->nextFrame();
        for (int frame = 0; frame < kFrames; ++frame) {
            const double start = bench::threadCpuMs();
            viewport->jumpTo(std::min(viewport->offset() + kStep, viewport->maxExtent()));
            stage.frames->nextFrame();
            bench::deleteReleasedObjects();
            times.push_back(bench::threadCpuMs() - start);
            passesAfter.push_back(collections.passes());
            mostLive = std::max(mostLive, stage.liveDelegates());
            mostHeld = std::max(mostHeld, stage.heldDelegates());
        }
    }
    collections.stop();
    bench::deleteReleasedObjects();
    bench::reportFrames(state, times);
    collections.report(state);
    bench::reportCollections(state, times, passesAfter);
    state.counters["worst_ms"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    state.counters["scrolled_px"] = viewport->offset();
    state.counters["most_live_delegates"] = mostLive;
    state.counters["most_held_delegates"] = mostHeld;
    state.counters["goal_ms"] = 8;
    state.counters["goal_worst_ms"] = 16;
    view.reset();
}
BENCHMARK(BM_ScrollTenThousand)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LiveMessageToDrawnRow(benchmark::State &state)
{
    constexpr int kHeld = 10'000;
    Stage stage;
    OpenConversation chat;
    std::unique_ptr<QQuickItem> view = stage.showHeld(chat, kHeld, state);
    if (!view)
        return;
    qint64 sequence = kHeld;
    int missed = 0;
    for (auto _ : state) {
        ++sequence;
        const QString id = QStringLiteral("live-%1").arg(sequence);
        emit chat.realtime->events(createdEvent(sequence));
        stage.frames->nextFrame();
        if (!stage.drawsRow(id)) {
            // The row may come a frame later: that frame counts too.
            stage.frames->nextFrame();
            missed += stage.drawsRow(id) ? 0 : 1;
        }
        bench::deleteReleasedObjects();
    }
    if (missed > 0)
        state.SkipWithError("a live message was not drawn");
    state.counters["goal_ms"] = 16;
    view.reset();
}
BENCHMARK(BM_LiveMessageToDrawnRow)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    return bench::runFrameBenchmarks(argc, argv, bench::FrameGraphics::software);
}
