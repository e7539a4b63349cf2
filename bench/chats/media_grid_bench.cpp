// The media grid of a chat's attachment catalogue (ChatAttachmentPane.qml of the application's
// QML module) over 1,000 pictures of the loopback workspace server, read page by page into the
// catalogue first, then scrolled from top to bottom at a steady 40 px a frame in a 790 x 600
// page (five columns of 158 px cells). Every tile that comes into view starts its one fetch;
// the picture provider decodes its bytes on the thread pool at the cell's size. Each frame is
// drawn on the GUI thread by the software scene graph; the figures are that thread's CPU time
// per frame (median, 95th and 99th percentile, the worst; goal: every frame under 8 ms), the
// tiles whose picture arrived, the width the last one was decoded at, and how much the resident
// memory grew over the scroll (pictures that left the screen should not stay decoded) beside the
// downloader's byte cache, which holds fetched files up to its budget; with QUILLORA_BENCH_GC=1,
// the script engine's garbage collections over the scroll instead ("gc_passes"). The server
// answers on a thread of its own: its work is the test's, not the program's.

#include "core/net/qt_http_client.h"
#include "core/net/workspace_scoped_client.h"
#include "core/platform/app_paths.h"
#include "core/time/clock.h"
#include "event_loop.h"
#include "fake_server_attachments.h"
#include "fake_server_caller.h"
#include "fake_server_chats.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/attachment_downloader.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/presentation/attachment_image_provider.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/data/http_chats_api.h"
#include "features/chats/presentation/chat_attachment_pane_view_model.h"
#include "../attachments/resident_memory.h"
#include "../support/frame_bench.h"
#include "../support/offline_realtime.h"
#include "../support/server_thread.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace quillora;
using namespace quillora::test;

constexpr int kEntries = 1000;
constexpr int kPictures = 16; // distinct pictures, each served under many ids

// A 1,280 x 960 JPEG (a photo's size, so decoding at the cell's size matters) in one of a few
// colourings.
QByteArray photo(int variant)
{
    QImage image(1280, 960, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int band = 0; band < 12; ++band)
        painter.fillRect(0, band * 80, 1280, 80,
                         QColor::fromHsv((variant * 23 + band * 29) % 360, 120 + band * 8, 220));
    painter.setPen(Qt::white);
    painter.drawEllipse(QPoint(640, 480), 300 + variant * 10, 200);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// The Image items under `item` whose picture has arrived; `size` gets the last one's pixels.
int readyPictures(QQuickItem *item, QSize &size)
{
    int count = 0;
    if (item->inherits("QQuickImage") && item->property("status").toInt() == 1 /* Ready */) {
        ++count;
        size = QSize(item->property("implicitWidth").toInt(), item->property("implicitHeight").toInt());
    }
    for (QQuickItem *child : item->childItems())
        count += readyPictures(child, size);
    return count;
}

void BM_MediaGridScroll(benchmark::State &state)
{
    SystemClock clock;
    std::vector<QByteArray> pictures;
    for (int n = 0; n < kPictures; ++n)
        pictures.push_back(photo(n));
    bench_support::ServerThread host;
    QString token;
    host.run([&] {
        FakeWorkspaceServer &server = host.server();
        FakeChatsState &chats = installChatsRoutes(server, clock);
        FakeAttachmentsState &files = installAttachmentRoutes(server, nullptr);
        chats.addChat(QStringLiteral("g1"), QStringLiteral("group"), QStringLiteral("Фотографии"),
                      {{QStringLiteral("u1"), QStringLiteral("Анна"), QStringLiteral("owner")}});
        for (int n = 0; n < kEntries; ++n) {
            const QString id = QStringLiteral("p%1").arg(n, 4, 10, QChar(u'0'));
            Json &entry = chats.addAttachment(QStringLiteral("g1"), QStringLiteral("media"), id,
                                              id + QStringLiteral(".jpg"), QStringLiteral("image/jpeg"));
            // No preview: the tile fetches the picture itself, the heavier case.
            entry["previewStatus"] = "pending";
            files.files.insert(id, pictures[std::size_t(n % kPictures)]);
        }
        token = fakeSessions(server).issue(QStringLiteral("u1"));
    });
    const QUrl serverUrl = host.baseUrl();
    QtHttpClient http;
    WorkspaceScopedClient client(http, serverUrl, [] { return QStringLiteral("w1"); });
    const auto tokenOf = [token] { return std::optional<QString>(token); };
    HttpChatsApi api(serverUrl, client, clock);
    AttachmentDownloader downloader(serverUrl, client, clock);
    QTemporaryDir folder;
    const AppPaths paths = AppPaths::underRoot(folder.path());
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(paths, clock);
    AttachmentStagingFolder clipboardCopies(
        PlatformAttachmentClipboard::folderIn(*paths.temporary()), clock);
    PlatformAttachmentClipboard clipboard(&clipboardCopies);
    AttachmentsScope scope(downloader, *saver, clipboard, tokenOf);
    std::unique_ptr<RealtimeConnection> realtime = bench::offlineRealtime(clock);
    ChatAttachmentStore store(QStringLiteral("g1"), api, [] {},
                              []() -> QCoro::Task<> { co_return; }, *realtime, tokenOf);
    test::waitFor(store.open(ChatAttachmentCategory::media));
    while (store.tab(ChatAttachmentCategory::media).cursor)
        test::waitFor(store.loadMore(ChatAttachmentCategory::media));
    if (store.tab(ChatAttachmentCategory::media).items.size() != kEntries) {
        state.SkipWithError("the catalogue did not load");
        return;
    }
    ChatAttachmentPaneViewModel pane(store, ChatAttachmentCategory::media, &scope, nullptr, {}, {});

    bench::GcPassCounter collections;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    AppTheme::forEngine(engine)->showBrightness(Brightness::Light);
    installAttachmentImages(engine, &scope);
    QQmlComponent component(&engine, QUrl(QStringLiteral(
        "qrc:/Quillora/features/chats/presentation/ChatAttachmentPane.qml")));
    if (!bench::loaded(component, state))
        return;
    std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue<QObject *>(&pane)}})));
    if (!view) {
        bench::skipWith(state, component.errorString());
        return;
    }
    const QSize size(790, 600);
    bench::FrameWindow window(*view, size, QSizeF(size));
    window.incubateBetweenFrames(engine);
    window.nextFrame();
    QQuickItem *grid = window.find(QStringLiteral("chat-media-grid"));
    if (!grid) {
        state.SkipWithError("no grid");
        return;
    }
    QSize decoded;
    // The first screen's pictures arrive before the clock starts.
    runUntil([&] { window.nextFrame(); return readyPictures(grid, decoded) >= 15; }, 10'000);
    // What building the first screen left behind (objects given up, the script engine's
    // garbage) is cleared before the clock starts.
    bench::deleteReleasedObjects();
    engine.collectGarbage();
    collections.restart();

    std::vector<double> frames;
    std::vector<int> passesAfter;
    int arrived = 0;
    const qint64 residentBefore = bench::residentBytes();
    for (auto _ : state) {
        grid->setProperty("contentY", grid->property("originY").toDouble());
        window.nextFrame();
        for (;;) {
            const double origin = grid->property("originY").toDouble();
            const double end = origin + grid->property("contentHeight").toDouble() - grid->height();
            const double y = grid->property("contentY").toDouble();
            if (y >= end - 0.5)
                break;
            const double start = bench::threadCpuMs();
            grid->setProperty("contentY", std::min(end, y + 40));
            window.nextFrame();
            bench::deleteReleasedObjects();
            frames.push_back(bench::threadCpuMs() - start);
            passesAfter.push_back(collections.passes());
        }
        collections.stop();
        // The last screen's pictures, once they arrived (not timed).
        runUntil([&] { window.nextFrame(); return readyPictures(grid, decoded) >= 15; }, 10'000);
        arrived = readyPictures(grid, decoded);
    }
    bench::deleteReleasedObjects();
    bench::reportFrames(state, frames);
    collections.report(state);
    bench::reportCollections(state, frames, passesAfter);
    state.counters["entries"] = double(store.tab(ChatAttachmentCategory::media).items.size());
    state.counters["max_ms"] = bench::percentile(frames, 1.0);
    state.counters["pictures_on_screen"] = double(arrived);
    state.counters["decoded_px"] = double(decoded.width());
    // The downloader keeps fetched files up to its budget: most of the memory the scroll adds.
    state.counters["byte_cache_MiB"] = double(downloader.cachedBytes()) / (1024.0 * 1024.0);
    state.counters["rss_growth_MiB"] =
        double(bench::residentBytes() - residentBefore) / (1024.0 * 1024.0);
    view.reset();
    pane.dispose();
    realtime->dispose();
}
BENCHMARK(BM_MediaGridScroll)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return quillora::bench::runFrameBenchmarks(argc, argv, quillora::bench::FrameGraphics::software);
}
