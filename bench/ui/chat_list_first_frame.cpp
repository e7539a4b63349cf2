// The first drawn chat list from the cache: from the first line of `main` to the first frame
// that shows chat rows. An earlier step (not timed) writes an account cache of 1,000 chats to a
// real SQLite file; each timed run is a fresh process that opens that file, hydrates the
// chat-list store from it, and shows the rows with ChatListPane.qml of the application's QML
// module in a 1280 x 720 window on the software scene graph, without a server. Goal: under
// 300 ms, median of 5 runs.
//
//     build-bench/bench/ui/chat_list_first_frame            writes the cache, runs 5 times
//     build-bench/bench/ui/chat_list_first_frame --show DIR one timed run on the cache in DIR

#include "core/time/clock.h"
#include "core/json/json.h"
#include "core/time/instant.h"
#include "fake_chats_api.h"
#include "features/cache/data/cache_database.h"
#include "features/cache/data/chat_list_cache.h"
#include "features/chats/data/chat_list_store.h"
#include "features/chats/presentation/chat_list_pane_model.h"
#include "ui/kit/qml_types/app_theme.h"
#include "../support/cached_chats.h"
#include "../support/offline_realtime.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace quillora;

namespace {

constexpr int kRuns = 5;
const Instant kStart = Instant::fromMillis(1'767'261'600'000); // 2026-01-01 10:00 UTC

QCoro::Task<CacheLocation> locateIn(QString folder, QString name)
{
    CacheLocation location;
    location.path = QDir(folder).filePath(name);
    co_return location;
}

CacheLocator locatorIn(const QString &folder)
{
    return [folder](QString name) { return locateIn(folder, name); };
}

int writeCache(const QString &folder)
{
    SystemClock clock;
    std::shared_ptr<CacheDatabase> database = QCoro::waitFor(CacheDatabase::open(locatorIn(folder), clock));
    if (!database)
        return 1;
    QCoro::waitFor(bench::writeCachedChatList(*database, "w1", "u1", kStart, clock));
    QCoro::waitFor(database->close());
    return 0;
}

// One timed run: prints the milliseconds from `started` to the first frame with chat rows.
int showOnce(const QString &folder, std::chrono::steady_clock::time_point started)
{
    SystemClock clock;
    std::shared_ptr<CacheDatabase> database = QCoro::waitFor(CacheDatabase::open(locatorIn(folder), clock));
    if (!database)
        return 1;
    auto cache = std::make_shared<ChatListCache>(database->database(), "w1:u1");
    test::FakeChatsApi api;
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    std::unique_ptr<RealtimeConnection> realtime = bench::offlineRealtime(clock);
    ChatListStore store(api, []() -> QCoro::Task<> { co_return; }, *realtime,
                        [] { return std::optional<QString>(QStringLiteral("t")); }, clock);
    store.useCache(cache);
    QCoro::waitFor(store.hydrate());

    ChatListPaneModel model(clock, [&store] {
        ChatListPaneInputs in;
        in.title = QStringLiteral("Чаты");
        in.newChat = [] {};
        in.width = 320;
        in.chats = store.items();
        in.threads = store.threads();
        in.openChat = [](const QString &) {};
        in.pin = in.archive = [](const ChatListItem &) {};
        return in;
    });
    model.watch(&store, &ChatListStore::changed);
    model.rebuild();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    AppTheme::forEngine(engine)->showBrightness(Brightness::Light);
    QQmlComponent component(&engine, QUrl(QStringLiteral(
        "qrc:/Quillora/features/chats/presentation/ChatListPane.qml")));
    while (component.isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::unique_ptr<QQuickItem> pane(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}})));
    if (!pane) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(1280, 720);
    pane->setParentItem(window.contentItem());
    pane->setSize(QSizeF(320, 720));
    auto *list = pane->findChild<QQuickItem *>(QStringLiteral("chat-list-scroll"));
    int result = 1;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        if (!list || list->property("count").toInt() < bench::kCachedChats)
            return;
        const auto elapsed = std::chrono::steady_clock::now() - started;
        std::printf("%.1f\n", std::chrono::duration<double, std::milli>(elapsed).count());
        std::fflush(stdout);
        result = 0;
        QCoreApplication::quit();
    });
    window.show();
    QCoreApplication::exec();
    pane.reset();
    store.dispose();
    realtime->dispose();
    QCoro::waitFor(database->close());
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    const auto started = std::chrono::steady_clock::now();
    qputenv("QSG_RENDER_LOOP", "basic");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--show")) {
        AppTheme::loadFonts();
        return showOnce(args[2], started);
    }

    QTemporaryDir dir;
    if (!dir.isValid() || writeCache(dir.path()) != 0) {
        std::fprintf(stderr, "could not write the cache\n");
        return 1;
    }
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--show"), dir.path()});
        if (!child.waitForFinished(60'000) || child.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", run + 1);
            return 1;
        }
        const double ms = QString::fromUtf8(child.readAllStandardOutput()).trimmed().toDouble();
        std::printf("run %d: %.1f ms to the first frame with chat rows\n", run + 1, ms);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("chat_list_first_frame median of %d: %.1f ms (goal: under 300 ms)\n", kRuns,
                times[times.size() / 2]);
    return 0;
}
