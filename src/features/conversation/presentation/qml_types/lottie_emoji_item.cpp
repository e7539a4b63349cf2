/*
 * Plays a gzip-compressed Lottie animation from the application's resources once through. Setting
 * the source loads it but starts nothing; playFromStart() or showLastFrame() must follow. Each
 * timer tick goes through showFrame(), which renders one frame with rlottie into `m_image` and
 * asks for a repaint, and paint() only draws that image. At the end the last frame stays in place.
 */
#include "features/conversation/presentation/qml_types/lottie_emoji_item.h"

#include "features/conversation/presentation/bubble/gzip_inflate.h"

#include <QFile>
#include <QPainter>
#include <QQuickWindow>

#include <rlottie.h>

#include <cmath>

namespace quillora {

LottieEmojiItem::LottieEmojiItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The last frame keeps its full interval: with 3 frames, two ticks show frames 1 and 2 and
        // the third ends the run. The timer stops before the signals, so a handler may start it
        // again.
        if (m_frame + 1 >= m_frames) {
            m_timer.stop();
            emit stateChanged();
            emit finished();
            return;
        }
        showFrame(m_frame + 1);
    });
}

LottieEmojiItem::~LottieEmojiItem() = default;

void LottieEmojiItem::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    load();
}

void LottieEmojiItem::load()
{
    m_timer.stop();
    m_animation.reset();
    m_failed = false;
    m_image = QImage();
    // An empty source is a cleared item, not a failure, so `m_failed` stays false.
    if (m_source.isEmpty()) {
        emit stateChanged();
        update();
        return;
    }
    // Only the application's own assets: a qrc address.
    const QString path = m_source.scheme() == QLatin1String("qrc")
        ? QLatin1Char(':') + m_source.path()
        : QString();
    QFile file(path);
    std::optional<QByteArray> json;
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
        json = inflateGzip(file.readAll());
    // The closing `false` turns off rlottie's model cache, so the source passed as key does not
    // keep the animation there.
    if (json)
        m_animation = rlottie::Animation::loadFromData(json->toStdString(),
                                                       m_source.toString().toStdString(), "", false);
    // A foreign scheme, an unreadable file, a failed inflate and data rlottie rejects all end
    // here.
    if (!m_animation) {
        m_failed = true;
        emit stateChanged();
        update();
        return;
    }
    // At least one frame, because showLastFrame() subtracts 1 from this unsigned count.
    m_frames = std::max<std::size_t>(1, m_animation->totalFrame());
    const double rate = m_animation->frameRate() > 0 ? m_animation->frameRate() : 60;
    // Whole milliseconds: 60 frames a second gives 16.67, rounded to 17.
    m_timer.setInterval(int(std::lround(1000 / rate)));
    emit stateChanged();
}

void LottieEmojiItem::playFromStart()
{
    if (!m_animation)
        return;
    showFrame(0);
    // Starting a running timer restarts its interval, so a call in mid-play begins again cleanly
    // from frame 0.
    m_timer.start();
    emit stateChanged();
}

void LottieEmojiItem::stop()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    emit stateChanged();
}

void LottieEmojiItem::showLastFrame()
{
    if (!m_animation)
        return;
    const bool wasPlaying = m_timer.isActive();
    m_timer.stop();
    showFrame(m_frames - 1);
    if (wasPlaying)
        emit stateChanged();
}

void LottieEmojiItem::showFrame(std::size_t frame)
{
    if (!m_animation)
        return;
    m_frame = frame;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    // The shorter side in device pixels: 28 x 30 at ratio 1.5 gives 42. The minimum of 1 avoids a
    // null image before the item has a size.
    const int side = std::max(1, int(std::lround(std::min(width(), height()) * ratio)));
    if (m_image.width() != side)
        m_image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    // The buffer is reused between frames of one size, so the previous picture is wiped first.
    m_image.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(m_image.bits()), std::size_t(side),
                             std::size_t(side), std::size_t(m_image.bytesPerLine()));
    m_animation->renderSync(frame, surface);
    m_image.setDevicePixelRatio(ratio);
    update();
}

void LottieEmojiItem::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const double side = std::min(width(), height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Centres the square in the longer direction: a 40 x 30 item draws it 5 px from the left.
    painter->drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_image);
}

} // namespace quillora

#include "moc_lottie_emoji_item.cpp"
