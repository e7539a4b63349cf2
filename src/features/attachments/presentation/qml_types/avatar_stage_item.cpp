/*
 * Paints the avatar editor's crop preview in one pass, each layer over the one before: picture,
 * shade, circle outline, corner marks. The item keeps no copy of picture or frame; paint reads
 * both from the editor, and setEditor ties the editor's changed signal to update(), so a change
 * shows at the next paint. With no editor or a null picture, the other layers are still drawn.
 */
#include "features/attachments/presentation/qml_types/avatar_stage_item.h"

#include "features/attachments/presentation/avatar_editor_view_model.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillora {

namespace {

constexpr double kShade = 0.45;
constexpr double kOutline = 0.70;
constexpr double kMarkLength = 22;
constexpr double kMarkWidth = 3;

} // namespace

AvatarStageItem::AvatarStageItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AvatarStageItem::setEditor(AvatarEditorViewModel *editor)
{
    if (m_editor == editor)
        return;
    // Cut first, or the previous editor would go on repainting this item. On the first call the
    // connection is empty and this does nothing.
    disconnect(m_changed);
    m_editor = editor;
    if (editor)
        m_changed = connect(editor, &AvatarEditorViewModel::changed, this, [this] { update(); });
    emit editorChanged();
    update();
}

void AvatarStageItem::paint(QPainter *painter)
{
    const QRectF stage(0, 0, width(), height());
    if (m_editor && !m_editor->picture().isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(stage, m_editor->picture(), m_editor->frame());
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    const double diameter = std::min(stage.width(), stage.height());
    const QRectF circle(stage.center().x() - diameter / 2, stage.center().y() - diameter / 2,
                        diameter, diameter);
    QPainterPath outside;
    // Points inside the circle lie in both shapes, count twice and stay unfilled, so only the
    // surroundings darken.
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(stage);
    outside.addEllipse(circle);
    painter->fillPath(outside, QColor::fromRgbF(0, 0, 0, kShade));
    painter->setPen(QPen(QColor::fromRgbF(1, 1, 1, kOutline), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));

    QPen marks(Qt::white, kMarkWidth, Qt::SolidLine, Qt::SquareCap);
    painter->setPen(marks);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Half the pen width inwards, so a mark covers 0 to 3 from the edge instead of losing half. At
    // width 200, r is 198.5.
    const double in = kMarkWidth / 2;
    const double l = in, t = in, r = stage.width() - in, b = stage.height() - in;
    const QLineF lines[] = {
        {l, t, l + kMarkLength, t}, {l, t, l, t + kMarkLength},
        {r, t, r - kMarkLength, t}, {r, t, r, t + kMarkLength},
        {l, b, l + kMarkLength, b}, {l, b, l, b - kMarkLength},
        {r, b, r - kMarkLength, b}, {r, b, r, b - kMarkLength},
    };
    painter->drawLines(lines, 8);
}

} // namespace quillora

#include "moc_avatar_stage_item.cpp"
