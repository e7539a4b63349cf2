/*
 * Holds a rail button's inputs and derives its fill, badge and accessible label from them on each
 * read. All properties share the changed signal, so the setters emit it only for a real
 * difference.
 */
#include "ui/kit/rail_button_state.h"

namespace quillora {

QString railButtonAccessibleLabel(const QString &label, int unread)
{
    // The full count is read out even where the badge is capped: 120 here, "99+" there.
    if (unread <= 0)
        return label;
    return label + QStringLiteral(" — непрочитанных: ") + QString::number(unread);
}

QString railBadgeText(int unread)
{
    if (unread <= 0)
        return {};
    return unread > 99 ? QStringLiteral("99+") : QString::number(unread);
}

RailButtonState::RailButtonState(QObject *parent) : QObject(parent) {}

void RailButtonState::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit changed();
}

void RailButtonState::setUnread(int unread)
{
    if (m_unread == unread)
        return;
    m_unread = unread;
    emit changed();
}

void RailButtonState::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    emit changed();
}

void RailButtonState::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    emit changed();
}

// Hover is still recorded while selected, so a button deselected under the pointer turns "hovered"
// without a new pointer event.
QString RailButtonState::fill() const
{
    // A selected button keeps a transparent tile, hovered or not.
    if (!m_selected && m_hovered)
        return QStringLiteral("hovered");
    return QStringLiteral("none");
}

void RailButtonState::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    emit changed();
}

void RailButtonState::tapDown()
{
    setPressed(true);
}

void RailButtonState::tapCancel()
{
    setPressed(false);
}

void RailButtonState::tapUp()
{
    // Cleared first, so a handler of tapped already finds the button released.
    setPressed(false);
    emit tapped();
}

} // namespace quillora

#include "moc_rail_button_state.cpp"
