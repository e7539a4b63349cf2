// The GIF picker's grid (its row packing has a program of its own, gif_packing_bench, which
// needs none of the QML module):
//  - BM_GifGridScrollFrame: the panel (460 × 420) over 240 generated animated previews, ten pages
//    of the loopback server, scrolled 24 px a frame from top to bottom and back; the time is the
//    GUI thread's CPU time per frame (the basic render loop draws on it, with the software scene
//    graph offscreen). The target is under 8 ms a frame. "animating" counts the previews whose
//    frames advance (only those on screen), "previews" those the grid has made.

#include "core/net/qt_http_client.h"
#include "core/net/workspace_scoped_client.h"
#include "event_loop.h"
#include "fake_server_caller.h"
#include "fake_server_gifs.h"
#include "features/attachments/data/attachment_downloader.h"
#include "features/attachments/data/gif_store.h"
#include "features/attachments/data/http_gifs_api.h"
#include "features/attachments/presentation/gif_preview_item.h"
#include "ui/kit/qml_types/app_theme.h"
#include "../support/frame_bench.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

using namespace quillora;
using namespace quillora::test;

int previewCount(QQuickItem *item)
{
    int count = qobject_cast<GifPreviewItem *>(item) ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        count += previewCount(child);
    return count;
}

void BM_GifGridScrollFrame(benchmark::State &state)
{
    FakeWorkspaceServer server;
    FakeGifsState &gifs = installGifRoutes(server);
    seedGeneratedGifs(server, gifs, 240);
    SystemClock clock;
    QtHttpClient http;
    WorkspaceScopedClient client(http, server.baseUrl(), [] { return QStringLiteral("w1"); });
    const QString token = fakeSessions(server).issue(QStringLiteral("u1"));
    HttpGifsApi api(server.baseUrl(), client, clock);
    AttachmentDownloader downloader(server.baseUrl(), client, clock);
    GifStore store(api, [token] { return std::optional<QString>(token); }, [] {}, clock);
    test::waitFor(store.open());
    while (store.hasMore())
        test::waitFor(store.loadMore());
    if (store.items().size() != 240) {
        state.SkipWithError("the ten pages did not load");
        return;
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    AppTheme::forEngine(engine)->showBrightness(Brightness::Light);
    installGifPreviews(engine, &downloader);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quillora\nGifPanel { width: 460; height: 420 }",
                      QUrl(QStringLiteral("bench:GifPanel.qml")));
    if (!bench::loaded(component, state))
        return;
    std::unique_ptr<QObject> created(component.beginCreate(engine.rootContext()));
    auto *panel = qobject_cast<QQuickItem *>(created.get());
    if (!panel) {
        bench::skipWith(state, component.errorString());
        return;
    }
    panel->setProperty("store", QVariant::fromValue<QObject *>(&store));
    component.completeCreate();

    bench::FrameWindow window(*panel, QSize(460, 420), QSizeF(460, 420));
    window.nextFrame();
    QQuickItem *grid = window.find(QStringLiteral("gif-grid"));
    if (!grid) {
        state.SkipWithError("no grid");
        return;
    }
    // The first screen's previews arrive before the clock starts.
    runUntil([&] { window.nextFrame(); return GifPreviewItem::animatingCount() > 0; }, 5'000);

    double step = 24;
    double animating = 0;
    int frames = 0;
    for (auto _ : state) {
        const double end = grid->property("contentHeight").toDouble() - grid->height();
        double y = grid->property("contentY").toDouble() + step;
        if (y >= end || y <= 0) {
            step = -step;
            y = std::clamp(y, 0.0, end);
        }
        grid->setProperty("contentY", y);
        window.nextFrame();
        animating += GifPreviewItem::animatingCount();
        ++frames;
    }
    state.counters["animating"] = frames ? animating / frames : 0;
    state.counters["previews"] = double(previewCount(window.window().contentItem()));
    panel->setParentItem(nullptr);
    created.reset();
}
BENCHMARK(BM_GifGridScrollFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    return quillora::bench::runFrameBenchmarks(argc, argv, quillora::bench::FrameGraphics::software);
}
