// Drawing 100 message pictures over 12-megapixel JPEGs whose bytes sit in the downloader's
// cache: each goes through the attachment image provider, which decodes on the thread pool
// straight at the bubble's display size (300 x 225). Reports the slowest time from request to
// decoded picture, the longest time the UI thread's event loop went without a turn while the
// pictures decoded, the memory the 100 decoded pictures hold, and the resident growth.

#include "core/net/qt_http_client.h"
#include "core/platform/app_paths.h"
#include "core/net/workspace_scoped_client.h"
#include "core/time/clock.h"
#include "fake_server_attachments.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/attachment_downloader.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/presentation/attachment_image_provider.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "resident_memory.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QQuickTextureFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace quillora;
using namespace quillora::test;
using namespace quillora::bench;

constexpr int kPictures = 100;
constexpr double kPictureMiB = 1024.0 * 1024.0;
const QSize kDisplay(300, 225);

QByteArray twelveMegapixelJpeg(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 4000, 3000);
    sky.setColorAt(0, QColor::fromHsv(seed * 3 % 360, 160, 220));
    sky.setColorAt(1, QColor::fromHsv((seed * 3 + 120) % 360, 120, 90));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 40; ++i)
        painter.fillRect(QRect((i * 97 + seed) % 3800, (i * 61) % 2800, 200, 200), QColor::fromHsv(i * 9, 200, 200));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

// The longest time the event loop went without a turn while it lives.
class TurnWatch {
public:
    TurnWatch()
    {
        m_since.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed());
            m_since.restart();
        });
        m_timer.start(0);
    }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

void BM_Draw100TwelveMegapixelPictures(benchmark::State &state)
{
    FakeWorkspaceServer server;
    FakeAttachmentsState &files = installAttachmentRoutes(server, nullptr);
    // Four different photos shared by the 100 bubbles keep the cache's 32 MiB apart from the
    // 100 addresses: each bubble asks for its own address, served from the cache.
    QList<QByteArray> photos;
    for (int i = 0; i < 4; ++i)
        photos.append(twelveMegapixelJpeg(i));
    SystemClock clock;
    QtHttpClient inner;
    WorkspaceScopedClient client(inner, server.baseUrl(),
                                 [] { return std::optional<QString>(QStringLiteral("w1")); });
    AttachmentDownloader downloader(server.baseUrl(), client, clock);
    QTemporaryDir root;
    const AppPaths paths = AppPaths::underRoot(root.path());
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(paths, clock);
    AttachmentStagingFolder clipboardCopies(
        PlatformAttachmentClipboard::folderIn(*paths.temporary()), clock);
    PlatformAttachmentClipboard clipboard(&clipboardCopies);
    AttachmentsScope scope(downloader, *saver, clipboard,
                           [] { return std::optional<QString>(QStringLiteral("tok")); });
    AttachmentImageProvider provider(&scope);

    double slowest = 0;
    double longestBlock = 0;
    double heldMiB = 0;
    double growthMiB = 0;
    for (auto _ : state) {
        const qint64 before = residentBytes();
        ResidentSampler sampler;
        QList<QImage> held;
        for (int i = 0; i < kPictures; ++i) {
            const QString id = QStringLiteral("p%1").arg(i);
            files.files.insert(id, photos.at(i % photos.size()));
            const QString url = QStringLiteral("/v1/attachments/%1/download").arg(id);
            QCoro::waitFor(downloader.fetch(url, QStringLiteral("tok"))); // into the cache
            const QUrl source = attachmentImageSource(url);
            TurnWatch watch;
            QElapsedTimer took;
            took.start();
            std::unique_ptr<QQuickImageResponse> response(
                provider.requestImageResponse(source.path().mid(1), kDisplay));
            bool finished = false;
            QObject::connect(response.get(), &QQuickImageResponse::finished, [&] { finished = true; });
            while (!finished)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            slowest = std::max(slowest, double(took.nsecsElapsed()) / 1e6);
            longestBlock = std::max(longestBlock, watch.longestMs());
            std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
            held.append(texture ? texture->image() : QImage());
            if (held.last().isNull())
                state.SkipWithError("a picture did not decode");
        }
        sampler.sample();
        qint64 bytes = 0;
        for (const QImage &image : held)
            bytes += image.sizeInBytes();
        heldMiB = double(bytes) / kPictureMiB;
        growthMiB = double(sampler.peak() - before) / kPictureMiB;
        files.files.clear();
    }
    state.counters["slowest_picture_ms"] = slowest;
    state.counters["longest_ui_block_ms"] = longestBlock;
    state.counters["decoded_held_MiB"] = heldMiB;
    state.counters["rss_growth_MiB"] = growthMiB;
}
BENCHMARK(BM_Draw100TwelveMegapixelPictures)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
