/*
 * Loads, decodes and plays one animated picture as a Qt Quick item. load() clears the old frames,
 * fetches the bytes in a coroutine, decodes them on a pool thread and posts the frames back to the
 * main thread, where framesDecoded() installs them. From then on a single-shot timer steps
 * m_frame, and updatePaintNode() uploads the frame when m_frameDirty is set. m_generation ties the
 * asynchronous steps to the load that began them, and updateTimer() is the one place that starts
 * the timer, counting it in g_animating.
 */
#include "features/attachments/presentation/gif_preview_item.h"

#include "core/async/spawn.h"
#include "core/util/web_address.h"
#include "features/attachments/data/attachment_downloader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QThreadPool>
#include <QtMath>

#include <algorithm>
#include <atomic>

namespace quillora {

namespace {

constexpr char kDownloaderProperty[] = "quilloraGifPreviewDownloader";
std::atomic<int> g_animating{0};

AttachmentDownloader *downloaderOf(const QQuickItem &item)
{
    QQmlEngine *engine = qmlEngine(&item);
    if (!engine)
        return nullptr;
    // The property is read as the same QObject pointer type that installGifPreviews() stores; the
    // cast then gives null when the property is unset.
    return qobject_cast<AttachmentDownloader *>(engine->property(kDownloaderProperty).value<QObject *>());
}

// The bytes of a preview, fetched without a session token: a preview never carries credentials.
QCoro::Task<QByteArray> fetchPreview(QPointer<AttachmentDownloader> downloader, QString url)
{
    if (!downloader)
        co_return QByteArray();
    try {
        co_return co_await downloader->fetch(std::move(url), QString());
    } catch (const std::exception &) {
        // Failures derived from std::exception become empty bytes, which load() treats as nothing
        // to show.
        co_return QByteArray();
    }
}

} // namespace

GifPreviewItem::GifPreviewItem(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &GifPreviewItem::advance);
}

GifPreviewItem::~GifPreviewItem()
{
    // A running timer is still counted, so an item destroyed in mid-play must take itself out of
    // the process-wide number.
    if (m_timer.isActive())
        --g_animating;
}

int GifPreviewItem::animatingCount()
{
    return g_animating.load();
}

void GifPreviewItem::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    // Before completion the size may not be set yet, and load() needs it for decoding;
    // componentComplete() does the first load instead.
    if (isComponentComplete())
        load();
}

void GifPreviewItem::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged();
    updateTimer();
}

void GifPreviewItem::componentComplete()
{
    QQuickItem::componentComplete();
    load();
}

void GifPreviewItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged)
        updateTimer();
}

void GifPreviewItem::load()
{
    // Each load gets its own number, because comparing addresses would not be enough: after A, B,
    // A the late bytes of the first A would pass for the third load's.
    const quint64 generation = ++m_generation;
    const bool wasReady = ready();
    m_frames = {};
    m_frame = -1;
    m_frameDirty = true;
    // Called after the frames are cleared, so it finds nothing to play and stops a running timer.
    updateTimer();
    update();
    if (wasReady)
        emit readyChanged();
    emit currentFrameChanged();

    // Only the web: file:, qrc: and UNC addresses from the server never reach a reader.
    if (!parseWebAddress(m_source))
        return;
    QPointer<AttachmentDownloader> downloader = downloaderOf(*this);
    if (!downloader)
        return;
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Device pixels, rounded up: 120 wide at a ratio of 1.5 decodes at 180. The size is taken once
    // per load, so a later resize stretches the decoded frames.
    const QSize size(qCeil(width() * scale), qCeil(height() * scale));
    QPointer self(this);
    // The lambda captures nothing and takes everything as parameters, since those are copied into
    // the coroutine's frame; captures would die with the lambda when load() returns, before the
    // fetch resumes.
    auto run = [](QPointer<GifPreviewItem> self, QPointer<AttachmentDownloader> downloader,
                  QString url, QSize size, quint64 generation) -> QCoro::Task<> {
        const QByteArray bytes = co_await fetchPreview(downloader, url);
        if (!self || bytes.isEmpty() || generation != self->m_generation)
            co_return;
        QThreadPool::globalInstance()->start([self, bytes, size, generation]() mutable {
            GifFrames frames = decode(bytes, size);
            // Posted to the application object, not to the item, which may be gone by now. The
            // QPointer is tested and used only on the main thread, where the item cannot vanish
            // between the two.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self = std::move(self), frames = std::move(frames), generation]() mutable {
                    if (self)
                        self->framesDecoded(generation, std::move(frames));
                },
                Qt::QueuedConnection);
        });
    };
    spawn(run(self, downloader, m_source, size, generation), "gif preview");
}

GifFrames GifPreviewItem::decode(const QByteArray &bytes, QSize size)
{
    GifFrames frames;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Must be set before the first read. Both sides are taken as given, so the picture is not kept
    // in proportion here.
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size);
    while (static_cast<int>(frames.images.size()) < kMaxFrames) {
        QImage image = reader.read();
        if (image.isNull())
            break;
        const int delay = reader.nextImageDelay();
        frames.images.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // A delay of 0 or 10 becomes 100 and 15 becomes 20, while 40 stays. One delay is pushed
        // for each image, and updateTimer() relies on the two lists matching by index.
        frames.delaysMs.push_back(delay <= 10 ? kDefaultDelayMs : std::max(delay, kShortestDelayMs));
        if (!reader.canRead())
            break;
    }
    return frames;
}

void GifPreviewItem::framesDecoded(quint64 generation, GifFrames frames)
{
    // Checked again because the source may have changed during decoding. An empty result leaves
    // the item not ready.
    if (generation != m_generation || frames.images.empty())
        return;
    m_frames = std::move(frames);
    m_frame = 0;
    m_frameDirty = true;
    update();
    emit readyChanged();
    emit currentFrameChanged();
    updateTimer();
}

void GifPreviewItem::updateTimer()
{
    const bool run = m_playing && isVisible() && m_frames.images.size() > 1;
    const bool wasRunning = m_timer.isActive();
    if (run && !wasRunning) {
        // Runs for the current frame's own delay; the timer is single-shot because delays differ
        // between frames.
        m_timer.start(m_frames.delaysMs[static_cast<std::size_t>(std::max(0, m_frame))]);
        ++g_animating;
    } else if (!run && wasRunning) {
        m_timer.stop();
        --g_animating;
    }
}

void GifPreviewItem::advance()
{
    --g_animating; // the single shot has ended; updateTimer counts the next one
    if (m_frames.images.empty())
        return;
    m_frame = (m_frame + 1) % static_cast<int>(m_frames.images.size());
    m_frameDirty = true;
    update();
    emit currentFrameChanged();
    updateTimer();
}

QSGNode *GifPreviewItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // Qt Quick blocks the GUI thread during this call, so the frames can be read without a lock
    // even when rendering has its own thread.
    auto *node = static_cast<QSGImageNode *>(old);
    if (m_frame < 0 || m_frames.images.empty() || !window() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // The node deletes its previous texture when given a new one; without this each frame
        // shown would leak a texture.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A new node has no texture, so the current frame is uploaded even if it was drawn before
        // by a deleted node.
        m_frameDirty = true;
    }
    if (m_frameDirty) {
        node->setTexture(window()->createTextureFromImage(m_frames.images[static_cast<std::size_t>(m_frame)]));
        m_frameDirty = false;
    }
    node->setRect(boundingRect());
    return node;
}

void installGifPreviews(QQmlEngine &engine, AttachmentDownloader *downloader)
{
    engine.setProperty(kDownloaderProperty, QVariant::fromValue<QObject *>(downloader));
}

} // namespace quillora

#include "moc_gif_preview_item.cpp"
