// The chat list pane with 1,000 chats, 50 threads merged among them and 200 people after them.
//
//  - BM_ChatListPaneScroll: the pane (ChatListPane.qml in the application's QML module) scrolled
//    from top to bottom at a steady 40 px a frame, in the wide sidebar at 1280 x 720 (argument
//    1) and the compact list at 480 x 800 (argument 0). Every frame is drawn on the GUI thread
//    by the software scene graph (basic render loop); the figures are that thread's CPU time per
//    frame: median, 95th and 99th percentile (goal: the 95th under 8 ms). Run under Xvfb:
//        xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb \
//            build-bench/bench/ui/chat_list_pane_bench
//  - BM_ChatListPaneLiftedChat: a chat lifted to the top by a new message, rebuilt into the
//    pane's rows: the time per change, and what reached the view (one move and one change, no
//    reset; goal: under 1 ms a change).

#include "core/json/json.h"
#include "fake_clock.h"
#include "features/chats/presentation/chat_list_pane_model.h"
#include "ui/kit/qml_types/app_theme.h"
#include "../support/frame_bench.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace quillora;
using namespace std::chrono_literals;

constexpr int kChats = 1000;
constexpr int kThreads = 50;
constexpr int kPeople = 200;
const Instant kNow = Instant::fromMillis(1'767'261'600'000); // 2026-01-01 10:00 UTC

ChatListItemPtr chatAt(int index, Instant activity)
{
    ChatListItem chat;
    chat.id = QStringLiteral("chat-%1").arg(index);
    chat.kind = index % 5 == 0 ? ChatKind::direct : index % 7 == 0 ? ChatKind::channel : ChatKind::group;
    chat.title = QStringLiteral("Рабочая группа номер %1").arg(index);
    chat.pinned = index < 3;
    chat.muted = index % 11 == 0;
    chat.lastActivityAt = activity;
    chat.unreadCount = index % 4 == 0 ? 0 : index % 150;
    chat.mentionCount = index % 9 == 0 ? 1 : 0;
    ChatLastMessage message;
    message.id = chat.id + QStringLiteral("-m");
    message.senderId = QStringLiteral("user-%1").arg(index % 17);
    message.senderName = QStringLiteral("Анна Петрова");
    message.preview = QStringLiteral("Сообщение номер %1 о том, что сделано за неделю").arg(index);
    chat.lastMessage = message;
    chat.json = Json{{"id", chat.id.toStdString()}, {"type", toName(chat.kind).toStdString()}};
    return std::make_shared<const ChatListItem>(std::move(chat));
}

ChatListItemPtr threadAt(int index)
{
    ChatListItem thread;
    thread.id = QStringLiteral("thread-%1").arg(index);
    thread.kind = ChatKind::thread;
    thread.title = QStringLiteral("Ветка %1").arg(index);
    thread.lastActivityAt = kNow - std::chrono::minutes(index * 20 + 7);
    thread.json = Json{{"id", thread.id.toStdString()},
                       {"type", "thread"},
                       {"parentChatId", QStringLiteral("chat-%1").arg(index * 3 + 1).toStdString()},
                       {"replyCount", index}};
    return std::make_shared<const ChatListItem>(std::move(thread));
}

ChatListPaneInputs inputsOf(bool wide)
{
    ChatListPaneInputs in;
    in.title = QStringLiteral("Чаты");
    in.newChat = [] {};
    in.width = wide ? std::optional<double>(320) : std::nullopt;
    in.pin = in.archive = [](const ChatListItem &) {};
    in.mute = [](const ChatListItem &, Instant) {};
    in.openChat = [](const QString &) {};
    in.openThread = [](const ChatListItem &) {};
    in.openArchive = [] {};
    in.archivedLabel = QStringLiteral("12");
    in.ownUserId = QStringLiteral("user-0");
    for (int i = 0; i < kChats; ++i)
        in.chats.append(chatAt(i, kNow - std::chrono::minutes(i * 10)));
    for (int i = 0; i < kThreads; ++i)
        in.threads.append(threadAt(i));
    in.parentTitleOf = [](const QString &) { return std::optional<QString>(QStringLiteral("Группа")); };
    for (int i = 0; i < kPeople; ++i) {
        WorkspaceUser user;
        user.id = QStringLiteral("person-%1").arg(i);
        user.displayName = QStringLiteral("Сотрудник %1").arg(kPeople - i);
        user.hasDirectChatId = true;
        user.presence = i % 3 == 0 ? PresenceStatus::online : PresenceStatus::offline;
        in.contacts.push_back(user);
    }
    in.openContact = [](const WorkspaceUser &) {};
    return in;
}

void BM_ChatListPaneScroll(benchmark::State &state)
{
    const bool wide = state.range(0) == 1;
    const QSize size = wide ? QSize(320, 720) : QSize(480, 800);
    FakeClock clock(kNow);
    const ChatListPaneInputs in = inputsOf(wide);
    ChatListPaneModel model(clock, [&in] { return in; });
    model.rebuild();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    AppTheme::forEngine(engine)->showBrightness(Brightness::Light);
    QQmlComponent component(&engine, QUrl(QStringLiteral(
        "qrc:/Quillora/features/chats/presentation/ChatListPane.qml")));
    if (!bench::loaded(component, state))
        return;
    std::unique_ptr<QQuickItem> pane(qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}})));
    if (!pane) {
        bench::skipWith(state, component.errorString());
        return;
    }
    bench::FrameWindow frames(*pane, size, size);
    frames.nextFrame();
    QQuickItem *list = frames.find(QStringLiteral("chat-list-scroll"));
    if (!list) {
        state.SkipWithError("no list in the pane");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        list->setProperty("contentY", list->property("originY").toDouble());
        frames.nextFrame();
        for (;;) {
            const double origin = list->property("originY").toDouble();
            const double end = origin + list->property("contentHeight").toDouble() - list->height();
            const double y = list->property("contentY").toDouble();
            if (y >= end - 0.5)
                break;
            const double start = bench::threadCpuMs();
            list->setProperty("contentY", std::min(end, y + 40));
            frames.nextFrame();
            times.push_back(bench::threadCpuMs() - start);
        }
    }
    bench::reportFrames(state, times);
    pane->setParentItem(nullptr);
    pane.reset();
}
BENCHMARK(BM_ChatListPaneScroll)->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ChatListPaneLiftedChat(benchmark::State &state)
{
    FakeClock clock(kNow);
    ChatListPaneInputs in = inputsOf(true);
    ChatListPaneModel model(clock, [&in] { return in; });
    model.rebuild();
    int moves = 0, resets = 0, changes = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&moves] { ++moves; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&changes] { ++changes; });
    int step = 0;
    Instant latest = kNow;
    for (auto _ : state) {
        // A new message lifts a chat from further down to the top of the unpinned chats.
        const int from = 3 + (step * 37) % (kChats - 3);
        ++step;
        latest = latest + 1s;
        ChatListItem lifted = *in.chats[from];
        lifted.lastActivityAt = latest;
        lifted.lastMessage->preview = QStringLiteral("Новое сообщение %1").arg(step);
        lifted.unreadCount += 1;
        in.chats.removeAt(from);
        in.chats.insert(3, std::make_shared<const ChatListItem>(std::move(lifted)));
        clock.setNow(latest);
        model.rebuild();
    }
    state.counters["moves_per_change"] = benchmark::Counter(moves, benchmark::Counter::kAvgIterations);
    state.counters["changes_per_change"] = benchmark::Counter(changes, benchmark::Counter::kAvgIterations);
    state.counters["resets"] = resets;
    state.counters["rows"] = double(model.rows().size());
}
BENCHMARK(BM_ChatListPaneLiftedChat)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return quillora::bench::runFrameBenchmarks(argc, argv, quillora::bench::FrameGraphics::software);
}
