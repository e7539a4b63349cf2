// The group information screen's hot paths.
//
//  - BM_MembersTabScroll: the members tab (GroupMembersTab.qml of the application's QML
//    module) over a group store holding 2,000 loaded members, scrolled from top to bottom at a
//    steady 40 px a frame in a 790 x 600 page. Every frame is drawn on the GUI thread by the
//    software scene graph; the figures are that thread's CPU time per frame: median, 95th and
//    99th percentile, the worst (goal: every frame under 8 ms); with QUILLORA_BENCH_GC=1, the
//    script engine's garbage collections over the scroll instead ("gc_passes").
//  - BM_AddMembersKeystroke: the add dialog's search over 5,000 colleagues and 20 bots, one
//    keystroke at a time ("К", "Ко", ... "Коллега 4321", then back): the time per keystroke
//    (goal: under 16 ms).

#include "fake_chats_api.h"
#include "fake_clock.h"
#include "features/chats/data/group_store.h"
#include "features/chats/presentation/add_members_view_model.h"
#include "features/chats/presentation/group_info_view_model.h"
#include "features/realtime/data/realtime_connection.h"
#include "fake_network_monitor.h"
#include "fake_socket_transport.h"
#include "fake_ws_ticket_source.h"
#include "ui/kit/overlays.h"
#include "ui/kit/qml_types/app_theme.h"
#include "../support/frame_bench.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace quillora;
using namespace quillora::test;

namespace {

// With pages of 500 this makes four pages, numbered 0 to 3.
constexpr int kMembers = 2000;
constexpr int kPage = 500;

// Nothing is shown: the tab only draws.
class SilentOverlays final : public Overlays {
public:
    // Every question is answered as if the user had dismissed it: no value from a dialog or menu,
    // and false from a confirmation.
    void showToast(const QString &, AppToastTone, ToastAction) override {}
    QCoro::Task<std::optional<QVariant>> open(ModalRequest) override { co_return std::nullopt; }
    QCoro::Task<bool> confirm(ConfirmRequest) override { co_return false; }
    QCoro::Task<std::optional<QVariant>> showContextMenu(QPointF, QList<MenuEntry>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> showDesktopActionMenu(QList<DesktopActionMenuItem>, QPointF, bool,
                                        QList<MenuEntry>) override
    {
        co_return;
    }
};

// Builds members page * 500 up to the next page's start, capped at kMembers. Page 3 gives u1500 to
// u1999.
ChatMemberPage pageAt(int page)
{
    ChatMemberPage result;
    for (int i = page * kPage; i < std::min(kMembers, (page + 1) * kPage); ++i) {
        // u0 is the owner, the other multiples of 50 (50 to 1950) make 39 admins, and the
        // remaining 1,960 are plain members.
        const char *role = i == 0 ? "owner" : i % 50 == 0 ? "admin" : "member";
        result.items.push_back(ChatMember::fromJson(
            Json{{"userId", "u" + std::to_string(i)},
                 {"displayName", "Участник " + std::to_string(i)},
                 {"role", role},
                 {"guest", i % 37 == 0},
                 {"presence", {{"status", i % 3 == 0 ? "online" : "offline"}}},
                 {"capabilities", {{"remove", i != 0}}}}));
    }
    // Page 0 answers with "m:1". For page 3 the test is 2000 < 2000, so no cursor is set, and that
    // ends the loading loop in the benchmark.
    if ((page + 1) * kPage < kMembers)
        result.nextCursor = QStringLiteral("m:%1").arg(page + 1);
    return result;
}

void BM_MembersTabScroll(benchmark::State &state)
{
    FakeClock clock;
    FakeChatsApi api;
    GroupChatDetails details;
    details.id = QStringLiteral("g1");
    details.title = QStringLiteral("Большая группа");
    details.memberCount = kMembers;
    details.capabilities.manageAdmins = details.capabilities.removeMembers = true;
    details.capabilities.addMembers = true;
    api.onGroupDetails.answerAlways([details] { return details; });
    // The answer ignores the requested cursor and simply counts calls, so pages come out right
    // only while the store asks for each one once and in order.
    int served = 0;
    api.onMembers.answerAlways([&served] { return pageAt(served++); });
    RealtimeEnvironment environment;
    environment.transport = std::make_unique<FakeSocketTransport>();
    environment.network = std::make_unique<FakeNetworkMonitor>();
    RealtimeConnection realtime([] { return std::optional<QString>(QStringLiteral("s")); }, [] {},
                                [] {}, QUrl(QStringLiteral("wss://chat.example.com/ws")), false,
                                std::make_unique<FakeWsTicketSource>(clock), clock,
                                std::move(environment));
    // The chat id matches details.id, and the current user u0 is the owner from page 0.
    GroupStore store(api, QStringLiteral("g1"), QStringLiteral("u0"), [] {},
                     []() -> QCoro::Task<> { co_return; }, realtime,
                     [] { return std::optional<QString>(QStringLiteral("s")); });
    // All members are loaded before the screen exists, so no page request falls into the measured
    // scroll.
    QCoro::waitFor(store.load());
    while (store.nextCursor())
        QCoro::waitFor(store.loadMore());
    SilentOverlays overlays;
    GroupInfoViewModel screen(GroupInfoServices{.overlays = overlays, .clock = clock,
                                                .clipboard = {}, .openPhoto = {},
                                                .openProfile = {}, .framePhoto = {}});
    GroupInfoInputs in;
    in.store = &store;
    screen.setInputs(std::move(in));

    bench::GcPassCounter collections;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The brightness is chosen before the tab is created, so its first bindings already see the
    // light theme.
    AppTheme::forEngine(engine)->showBrightness(Brightness::Light);
    QQmlComponent component(&engine, QUrl(QStringLiteral(
        "qrc:/Quillora/features/chats/presentation/GroupMembersTab.qml")));
    if (!bench::loaded(component, state))
        return;
    // The screen is passed as an initial property so that it is set before the tab's bindings are
    // first evaluated. Setting it after creation would let them run once without a screen.
    std::unique_ptr<QQuickItem> tab(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{QStringLiteral("screen"), QVariant::fromValue<QObject *>(&screen)}})));
    if (!tab) {
        bench::skipWith(state, component.errorString());
        return;
    }
    const QSize size(790, 600);
    bench::FrameWindow window(*tab, size, QSizeF(size));
    window.incubateBetweenFrames(engine);
    window.nextFrame();
    // What building the first screen left behind (objects given up, the script engine's
    // garbage) is cleared before the clock starts.
    bench::deleteReleasedObjects();
    engine.collectGarbage();
    // Restarted after the explicit collection, so that pass is not counted as part of the scroll.
    collections.restart();
    std::vector<double> frames;
    // Runs parallel to frames: entry k is the running number of passes once frame k is finished.
    // Both vectors must grow together.
    std::vector<int> passesAfter;
    for (auto _ : state) {
        // The top is originY and not 0, because a list view can move its origin as it revises its
        // estimate of the rows' heights.
        tab->setProperty("contentY", tab->property("originY").toDouble());
        window.nextFrame();
        for (;;) {
            // Origin and height are read again for every frame for the same reason: an end
            // computed once could be missed or overshot. With origin 0, a content height of
            // 100,000 and a 600 px page, the end is 99,400, reached after 2,485 steps of 40 px.
            const double origin = tab->property("originY").toDouble();
            const double end = origin + tab->property("contentHeight").toDouble() - tab->height();
            const double y = tab->property("contentY").toDouble();
            // The half pixel of tolerance absorbs rounding in the position. Content shorter than
            // the page puts the end above the origin, so the loop stops without recording a frame.
            if (y >= end - 0.5)
                break;
            // The span covers moving the content, drawing the frame and deleting the rows it
            // released. Reading the geometry above and storing the figures below stay outside it.
            const double start = bench::threadCpuMs();
            // Setting contentY from code is not held to the bounds, so the last step is cut to
            // land exactly on the end.
            tab->setProperty("contentY", std::min(end, y + 40));
            window.nextFrame();
            bench::deleteReleasedObjects();
            frames.push_back(bench::threadCpuMs() - start);
            passesAfter.push_back(collections.passes());
        }
    }
    bench::deleteReleasedObjects();
    bench::reportFrames(state, frames);
    collections.report(state);
    bench::reportCollections(state, frames, passesAfter);
    state.counters["members"] = double(store.members().size());
    // The 1.0 percentile is the slowest frame of the scroll.
    state.counters["max_ms"] = bench::percentile(frames, 1.0);
    // Taken down from the user to the used: the tab's bindings read the screen, the screen reads
    // the store, and the store listens to the connection.
    tab.reset();
    screen.dispose();
    store.dispose();
    realtime.dispose();
}
// One pass already yields a long series of frames, and the result is in the counters taken from
// them, so repeating the scroll is not needed.
BENCHMARK(BM_MembersTabScroll)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AddMembersKeystroke(benchmark::State &state)
{
    std::vector<WorkspaceUser> people;
    // Even numbers are offline and odd ones online. All names share the prefix "Коллега ", so the
    // first eight keystrokes are common to all 5,000 people and only the digits tell them apart.
    for (int i = 0; i < 5000; ++i)
        people.push_back(WorkspaceUser::fromJson(
            Json{{"id", "p" + std::to_string(i)}, {"displayName", "Коллега " + std::to_string(i)},
                 {"presence", {{"status", i % 2 ? "online" : "offline"}}}}));
    std::vector<BotRecord> bots;
    for (int i = 0; i < 20; ++i)
        bots.push_back(BotRecord::fromJson(Json{{"id", "b" + std::to_string(i)},
                                                {"name", "Бот " + std::to_string(i)},
                                                {"scopes", Json::array({"a"})},
                                                {"revokedAt", nullptr}}));
    AddMembersViewModel dialog(std::move(people), std::move(bots), true, nullptr);
    const QString word = QStringLiteral("Коллега 4321");
    QStringList typed;
    // The word has 12 characters, giving prefixes of length 1 to 12.
    for (int n = 1; n <= word.size(); ++n)
        typed << word.left(n);
    // Deleting gives lengths 11 down to 0, which makes 24 queries in all. The last one is empty,
    // so each iteration leaves the dialog with the empty query and the next starts from there.
    for (int n = word.size() - 1; n >= 0; --n)
        typed << word.left(n);
    // Summing the row counts reads the candidate list after every query and gives the loop a
    // result that cannot be optimised away.
    qsizetype shown = 0;
    for (auto _ : state) {
        for (const QString &query : typed) {
            dialog.setQuery(query);
            shown += dialog.candidates()->rowCount();
        }
    }
    benchmark::DoNotOptimize(shown);
    // An item is one keystroke, 24 to an iteration.
    state.SetItemsProcessed(state.iterations() * typed.size());
    state.counters["ms_per_keystroke"] = benchmark::Counter(
        double(typed.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddMembersKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return quillora::bench::runFrameBenchmarks(argc, argv, quillora::bench::FrameGraphics::software);
}
