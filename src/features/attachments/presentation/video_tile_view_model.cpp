/*
 * Turns one attachment and two widths into what a video tile shows, and keeps its preview picture
 * up to date. setAttachment stores the attachment and starts a preview fetch when the address
 * differs from the last one. The fetched bytes then go to the shared shapes, whose measured
 * proportions replace the server's in size(). Fetch and measurement results arrive later, so they
 * check that the model still exists and is not disposed, and a fetch also checks its generation,
 * before they change state and signal it.
 */
#include "features/attachments/presentation/video_tile_view_model.h"

#include "core/async/spawn.h"
#include "features/attachments/domain/readable_format.h"
#include "features/attachments/presentation/attachment_image_provider.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "ui/theme/media_metrics.h"

#include <algorithm>
#include <cmath>

namespace quillora {

namespace {

// The clamp makes a 64-bit side fit an int: 5,000,000,000 becomes 1,000,000,000 and -3 becomes 0,
// while an absent value stays absent.
std::optional<int> side(std::optional<qint64> value)
{
    if (!value)
        return std::nullopt;
    return static_cast<int>(std::clamp<qint64>(*value, 0, 1'000'000'000));
}

} // namespace

VideoTileViewModel::VideoTileViewModel(AttachmentsScope *scope, MediaShapes &shapes,
                                       QObject *parent)
    : QObject(parent), m_scope(scope), m_shapes(shapes)
{
}

VideoTileViewModel::~VideoTileViewModel()
{
    dispose();
}

void VideoTileViewModel::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // Taking a new generation outdates a fetch still in flight, so its result is dropped at the
    // isCurrent check.
    m_previews.begin();
    if (m_measurement)
        m_measurement->cancel();
    m_measurement.reset();
}

void VideoTileViewModel::notify()
{
    if (!m_disposed)
        emit changed();
}

void VideoTileViewModel::setAttachment(const Attachment &attachment)
{
    if (m_disposed)
        return;
    // Stored before startPreview, which reads the id and the preview address from m_attachment.
    m_attachment = attachment;
    // A preview the server added after the tile was first drawn, or one at a new address.
    if (attachment.hasPreview() && attachment.previewUrl && *attachment.previewUrl != m_previewUrl)
        startPreview();
    notify();
}

void VideoTileViewModel::setWindowWidth(double width)
{
    if (m_windowWidth == width)
        return;
    m_windowWidth = width;
    notify();
}

void VideoTileViewModel::setAvailableWidth(double width)
{
    if (m_availableWidth == width)
        return;
    m_availableWidth = width;
    notify();
}

QString VideoTileViewModel::state() const
{
    if (!m_attachment)
        return QStringLiteral("pending");
    const Attachment &a = *m_attachment;
    // Failure is tested first, so a failed scan blocks the tile even when the upload itself is
    // ready.
    if (a.scanStatus == ScanStatus::failed || a.status == UploadStatus::failed)
        return QStringLiteral("blocked");
    if (a.status == UploadStatus::ready && a.scanStatus == ScanStatus::ready)
        return QStringLiteral("ready");
    return QStringLiteral("pending");
}

QString VideoTileViewModel::label() const
{
    const QString s = state();
    if (s == QLatin1String("blocked"))
        return video_tile_texts::kBlocked;
    if (s == QLatin1String("ready"))
        return video_tile_texts::kPlay;
    return video_tile_texts::kSending;
}

QString VideoTileViewModel::caption() const
{
    if (!m_attachment)
        return {};
    const QString size = readableByteSize(m_attachment->byteSize);
    if (const auto duration = m_attachment->duration())
        return readableDuration(*duration) + QStringLiteral(" · ") + size;
    return size;
}

QSizeF VideoTileViewModel::size() const
{
    // Until a column width is set, the 1e9 default leaves the window's limit to decide.
    const double widthLimit
        = std::clamp(m_availableWidth, 0.0, messageMediaMaxWidthOn(m_windowWidth));
    const double heightLimit = messageMediaMaxHeightOn(m_windowWidth);
    std::optional<int> width;
    std::optional<int> height;
    if (m_attachment) {
        width = side(m_attachment->width);
        height = side(m_attachment->height);
        // A measured shape replaces both sides together, so a server width is not mixed with a
        // measured height.
        if (const auto measured = m_shapes.of(m_attachment->id)) {
            width = measured->width();
            height = measured->height();
        }
    }
    return messageMediaSize(width, height, 16.0 / 9.0, widthLimit, heightLimit);
}

QUrl VideoTileViewModel::previewSource() const
{
    return m_hasPreviewBytes ? attachmentImageSource(m_previewUrl) : QUrl();
}

void VideoTileViewModel::startPreview()
{
    // The attachment and its preview address are dereferenced unchecked here; setAttachment tests
    // both before calling.
    const quint64 generation = m_previews.begin();
    m_previewUrl = *m_attachment->previewUrl;
    m_previewLoading = true;
    m_previewFailed = false;
    m_hasPreviewBytes = false;
    spawn(fetchPreview(generation, m_attachment->id, m_previewUrl), "video preview");
}

QCoro::Task<> VideoTileViewModel::fetchPreview(quint64 generation, QString id, QString url)
{
    QPointer self(this);
    QByteArray bytes;
    bool failed = false;
    try {
        bytes = co_await fetchThroughScope(m_scope.data(), url);
    } catch (const std::exception &) {
        failed = true;
    }
    // The model may be gone after the await, so self is tested before any member is read. An older
    // generation must not overwrite the flags of the fetch that replaced it.
    if (!self || m_disposed || !m_previews.isCurrent(generation))
        co_return;
    m_previewLoading = false;
    m_previewFailed = failed;
    m_hasPreviewBytes = !failed;
    if (!failed)
        measure(id, bytes);
    notify();
}

void VideoTileViewModel::measure(const QString &id, const QByteArray &bytes)
{
    if (m_measurement && !m_measurement->isDone())
        return;
    // A second preview address for the same attachment id needs no new measurement.
    if (m_shapes.of(id))
        return;
    QPointer self(this);
    m_measurement = m_shapes.measure(id, bytes, [self] {
        if (!self || self->m_disposed)
            return;
        self->m_measurement.reset();
        self->notify();
    });
}

} // namespace quillora

#include "moc_video_tile_view_model.cpp"
