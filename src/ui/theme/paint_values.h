#pragma once
// Small value types the tokens are made of: a box shadow, a linear gradient between two
// alignments, and a text style. Gadgets, so QML reads their fields by name.

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QVariantList>

namespace quillora {

// A shadow like a CSS box-shadow: `blur` is the blur radius (sigma = blur x 0.57735 + 0.5),
// `spread` grows (or, negative, shrinks) the shape before blurring.
class BoxShadow {
    Q_GADGET
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double dx READ dx CONSTANT)
    Q_PROPERTY(double dy READ dy CONSTANT)
    Q_PROPERTY(double blur MEMBER blur CONSTANT)
    Q_PROPERTY(double spread MEMBER spread CONSTANT)
public:
    QColor color;
    QPointF offset;
    double blur = 0;
    double spread = 0;

    double dx() const { return offset.x(); }
    double dy() const { return offset.y(); }
    bool operator==(const BoxShadow &) const = default;

    static QVariantList toVariantList(const QList<BoxShadow> &shadows);
};

// A linear gradient between two alignments of the painted box ((-1, -1) is the top-left
// corner, (1, 1) the bottom-right), with its colours at the given stops.
class LinearGradientStyle {
    Q_GADGET
    Q_PROPERTY(QPointF begin MEMBER begin CONSTANT)
    Q_PROPERTY(QPointF end MEMBER end CONSTANT)
    Q_PROPERTY(QList<QColor> colors MEMBER colors CONSTANT)
    Q_PROPERTY(QList<double> stops MEMBER stops CONSTANT)
public:
    QPointF begin;
    QPointF end;
    QList<QColor> colors;
    QList<double> stops;
    bool operator==(const LinearGradientStyle &) const = default;
};

class TextStyle {
    Q_GADGET
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double size MEMBER size CONSTANT)
    Q_PROPERTY(int weight MEMBER weight CONSTANT)
    Q_PROPERTY(double lineHeight MEMBER lineHeight CONSTANT)
    Q_PROPERTY(double letterSpacing MEMBER letterSpacing CONSTANT)
public:
    QColor color;
    double size = 14;          // pixels
    int weight = 400;          // CSS weight: 400 normal, 600 semibold, 700 bold
    double lineHeight = 1.0;   // line box as a multiple of the size
    double letterSpacing = 0;  // pixels

    TextStyle withColor(const QColor &c) const
    {
        TextStyle copy = *this;
        copy.color = c;
        return copy;
    }
    bool operator==(const TextStyle &) const = default;
};

} // namespace quillora
