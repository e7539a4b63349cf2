/*
 * Shows the newest frame of a track as a textured scene graph node. Frames arrive at the view's
 * sink and are only stored by takeFrame, which schedules a repaint; updatePaintNode later converts
 * the latest one and uploads it, so frames replaced in between are never converted. m_frame holds
 * the pending frame, m_image the converted picture, and m_imageChanged says that the texture no
 * longer matches them. The size is kept apart from both, because hasFrame and paintedRect must
 * answer before the frame is drawn and after it is released.
 */
#include "gazebo_media_view.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>

namespace quillora {

namespace {

QImage::Format imageFormatOf(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    // B, G, R, A (or an unused byte) in memory on little-endian machines.
    case QVideoFrameFormat::Format_BGRA8888:
        return QImage::Format_ARGB32;
    case QVideoFrameFormat::Format_BGRX8888:
        return QImage::Format_RGB32;
    case QVideoFrameFormat::Format_RGBA8888:
        return QImage::Format_RGBA8888;
    case QVideoFrameFormat::Format_RGBX8888:
        return QImage::Format_RGBX8888;
    default:
        // Tells imageOf that the pixels cannot be wrapped as they are.
        return QImage::Format_Invalid;
    }
}

quint8 clampToByte(int value)
{
    return quint8(std::clamp(value, 0, 255));
}

// BT.601 limited range, as the media client's decoder hands its pictures over.
QImage imageOfYuv420(const QVideoFrame &frame)
{
    const int width = frame.width();
    const int height = frame.height();
    // Fixed-point conversion with factors scaled by 256: adding 128 rounds and the shift by 8
    // divides. Y=16 with U=V=128 gives 0 (black); Y=235 gives (298 * 219 + 128) >> 8 = 255
    // (white).
    QImage image(width, height, QImage::Format_RGB32);
    const uchar *planeY = frame.bits(0);
    const uchar *planeU = frame.bits(1);
    const uchar *planeV = frame.bits(2);
    const int strideY = frame.bytesPerLine(0);
    const int strideU = frame.bytesPerLine(1);
    const int strideV = frame.bytesPerLine(2);
    for (int y = 0; y < height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *rowY = planeY + y * strideY;
        // One chroma sample covers 2x2 pixels: the pixel at x=5, y=3 reads column 2 of chroma row
        // 1. Strides are used instead of widths because rows may be padded.
        const uchar *rowU = planeU + (y / 2) * strideU;
        const uchar *rowV = planeV + (y / 2) * strideV;
        for (int x = 0; x < width; ++x) {
            const int c = 298 * (rowY[x] - 16);
            const int d = rowU[x / 2] - 128;
            const int e = rowV[x / 2] - 128;
            // Clamping is needed because inputs can leave the nominal range: Y=255 with neutral
            // chroma gives 278, which would wrap to 22 in a byte.
            out[x] = qRgb(clampToByte((c + 409 * e + 128) >> 8),
                          clampToByte((c - 100 * d - 208 * e + 128) >> 8),
                          clampToByte((c + 516 * d + 128) >> 8));
        }
    }
    return image;
}

// The frame as an image. The formats the media client and the tests hand over are read
// directly; Qt's own conversion (which wants a graphics device) only for the others.
QImage imageOf(const QVideoFrame &source)
{
    QVideoFrame frame = source;
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const QImage::Format direct = imageFormatOf(format);
    const bool yuv420 = format == QVideoFrameFormat::Format_YUV420P;
    // The format is tested first, so an unsupported frame is never mapped here; a failed map also
    // falls back to Qt's conversion.
    if ((direct == QImage::Format_Invalid && !yuv420) || !frame.map(QVideoFrame::ReadOnly))
        return frame.toImage();
    if (yuv420) {
        QImage image = imageOfYuv420(frame);
        // The YUV picture has its own pixels, so the mapping can end at once, unlike below.
        frame.unmap();
        return image;
    }
    // The image reads the frame's own memory, which stays mapped while the image lives: a
    // picture of a shared screen is megabytes, copied many times a second otherwise.
    auto *held = new QVideoFrame(frame);
    return QImage(
        held->bits(0), held->width(), held->height(), held->bytesPerLine(0), direct,
        [](void *data) {
            auto *kept = static_cast<QVideoFrame *>(data);
            kept->unmap();
            delete kept;
        },
        held);
}

} // namespace

GazeboMediaView::GazeboMediaView(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    // With `this` as context, a frame set from another thread is queued to the view's thread.
    connect(&m_sink, &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame &frame) { takeFrame(frame); });
}

GazeboMediaView::~GazeboMediaView()
{
    // The sink is a member and dies with the view, so the track must let go of it first. m_track
    // is null if the track was destroyed earlier.
    if (m_track)
        m_track->removeSink(&m_sink);
}

void GazeboMediaView::setTrack(GazeboVideoTrack *track)
{
    if (m_track == track)
        return;
    if (m_track)
        m_track->removeSink(&m_sink);
    m_track = track;
    // The old track's picture is cleared before addSink, which may call takeFrame right away;
    // clearing afterwards would throw away the new track's first frame.
    m_frame = QVideoFrame();
    m_frameSize = QSize();
    m_image = QImage();
    m_imageChanged = true;
    if (m_track)
        m_track->addSink(&m_sink); // delivers the track's last frame at once
    emit trackChanged();
    emit frameChanged();
    update();
}

void GazeboMediaView::setMirrored(bool mirrored)
{
    if (m_mirrored == mirrored)
        return;
    m_mirrored = mirrored;
    emit mirroredChanged();
    update();
}

void GazeboMediaView::takeFrame(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    const bool hadFrame = hasFrame();
    const QSize oldSize = m_frameSize;
    // Turned into an image only when drawn: frames that come faster than frames are drawn
    // cost nothing.
    m_frame = frame;
    m_frameSize = frame.size();
    m_imageChanged = true;
    // hasFrame and paintedRect depend only on the frame's size, so a stream of equal-sized frames
    // repaints without waking QML bindings.
    if (!hadFrame || oldSize != m_frameSize)
        emit frameChanged();
    update();
}

QRectF GazeboMediaView::fitted(QSizeF frame, QRectF box)
{
    if (frame.isEmpty() || box.isEmpty())
        return {};
    // A 1280x720 frame in a 400x400 box becomes 400x225, placed 87.5 below the top.
    const QSizeF size = frame.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.x() + (box.width() - size.width()) / 2,
                  box.y() + (box.height() - size.height()) / 2, size.width(), size.height());
}

QRectF GazeboMediaView::paintedRect() const
{
    return fitted(m_frameSize, boundingRect());
}

void GazeboMediaView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // paintedRect follows the item's size, not its position, so a plain move needs neither the
    // signal nor a repaint.
    if (newGeometry.size() != oldGeometry.size()) {
        emit frameChanged();
        update();
    }
}

QSGNode *GazeboMediaView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // Runs during scene graph synchronisation, while the GUI thread is blocked, so the members
    // shared with takeFrame need no lock.
    if (m_imageChanged && m_frame.isValid()) {
        m_image = imageOf(m_frame);
        m_frame = QVideoFrame();
    }
    const QRectF target = paintedRect();
    if (m_image.isNull() || target.isEmpty() || !window()) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGImageNode *>(old);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        // A new node has no texture yet, even if m_image was uploaded to an earlier node. This
        // happens when the item shrinks to nothing and grows again without a new frame.
        m_imageChanged = true;
    }
    if (m_imageChanged) {
        node->setTexture(window()->createTextureFromImage(m_image));
        m_imageChanged = false;
    }
    node->setFiltering(QSGTexture::Linear);
    node->setRect(target);
    node->setSourceRect(QRectF(QPointF(0, 0), m_image.size()));
    node->setTextureCoordinatesTransform(m_mirrored ? QSGImageNode::MirrorHorizontally
                                                    : QSGImageNode::NoTransform);
    return node;
}

} // namespace quillora

#include "moc_gazebo_media_view.cpp"
