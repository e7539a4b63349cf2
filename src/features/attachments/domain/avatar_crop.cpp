/*
 * Maps a zoomed, panned picture to the square of picture pixels that gets framed. rectFor combines
 * the cover scale with the zoom, limits the pan through clampPan and slack, then converts it from
 * stage to picture pixels.
 */
#include "features/attachments/domain/avatar_crop.h"

#include <algorithm>
#include <cmath>

namespace quillora {

namespace {

double effectiveZoom(double zoom)
{
    return std::isnan(zoom) || zoom < 1 ? 1.0 : zoom;
}

double atLeastZero(double value)
{
    // Rounding can leave a side that just fits slightly below zero; the floor keeps std::clamp in
    // clampPan from getting a lower bound above its upper one.
    return std::isnan(value) ? 0.0 : std::max(0.0, value);
}

} // namespace

double AvatarCrop::coverScale() const
{
    if (!hasPicture())
        return 1;
    return std::max(m_viewport / m_picture.width(), m_viewport / m_picture.height());
}

double AvatarCrop::maxZoom(double outputSide) const
{
    if (!hasPicture())
        return 1;
    // A 1024 x 2048 picture on a stage of 256 has cover scale 0.25, so 1024 / (512 / 4) gives zoom
    // 8.
    return std::max(1.0, m_viewport / coverScale() / (outputSide / 4));
}

QPointF AvatarCrop::slack(double zoom) const
{
    const double s = coverScale() * effectiveZoom(zoom);
    return {atLeastZero((m_picture.width() * s - m_viewport) / 2),
            atLeastZero((m_picture.height() * s - m_viewport) / 2)};
}

QPointF AvatarCrop::clampPan(QPointF pan, double zoom) const
{
    const QPointF limit = slack(zoom);
    return {std::clamp(pan.x(), -limit.x(), limit.x()),
            std::clamp(pan.y(), -limit.y(), limit.y())};
}

QRectF AvatarCrop::rectFor(QPointF pan, double zoom) const
{
    if (!hasPicture())
        return {};
    const double w = m_picture.width();
    const double h = m_picture.height();
    const double s = coverScale() * effectiveZoom(zoom);
    const double side = m_viewport / s;
    const QPointF p = clampPan(pan, zoom);
    // Moving the picture right moves the frame left over it, hence the minus.
    const double left = std::clamp((w - side) / 2 - p.x() / s, 0.0, std::max(0.0, w - side));
    const double top = std::clamp((h - side) / 2 - p.y() / s, 0.0, std::max(0.0, h - side));
    return {left, top, side, side};
}

} // namespace quillora
