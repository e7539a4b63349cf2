#pragma once
// The geometry of framing a picture as a round avatar: the picture covers a square stage of side
// V, the person zooms (from 1, where it just covers the stage) and pans it, and the framed square
// in picture pixels is what the output is drawn from. An immutable value; every member is pure.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace quillora {

class AvatarCrop {
public:
    // The side of the framed picture that is written out.
    static constexpr double kOutputSide = 512;

    AvatarCrop(QSizeF picture, double viewport) : m_picture(picture), m_viewport(viewport) {}

    QSizeF picture() const { return m_picture; }
    double viewport() const { return m_viewport; }

    // The scale at which the picture just covers the stage; 1 without a picture.
    double coverScale() const;
    // The largest zoom at which the framed square still holds a quarter of `outputSide` picture
    // pixels (the output is enlarged at most four times); at least 1.
    double maxZoom(double outputSide = kOutputSide) const;
    // How far the picture may move each way, in stage pixels, before an edge shows. A zoom below
    // 1 (or not a number) counts as 1.
    QPointF slack(double zoom) const;
    QPointF clampPan(QPointF pan, double zoom) const;
    // The framed square in picture pixels; empty without a picture.
    QRectF rectFor(QPointF pan, double zoom) const;

private:
    bool hasPicture() const { return m_picture.width() > 0 && m_picture.height() > 0; }

    QSizeF m_picture;
    double m_viewport;
};

} // namespace quillora
