/*
 * Stores a row card's inputs and announces their changes. Outputs are computed from the inputs on
 * each read, so the one shared signal makes bindings read them again.
 */
#include "features/users/presentation/workspace_contact_card_state.h"

namespace quillora {

WorkspaceContactCardState::WorkspaceContactCardState(QObject *parent) : QObject(parent) {}

void WorkspaceContactCardState::set(bool &field, bool value)
{
    // An unchanged value stays silent, which spares the bindings a needless round.
    if (field == value)
        return;
    field = value;
    emit changed();
}

void WorkspaceContactCardState::setHasTap(bool on) { set(m_hasTap, on); }
void WorkspaceContactCardState::setHasAvatarTap(bool on) { set(m_hasAvatarTap, on); }
void WorkspaceContactCardState::setBusy(bool on) { set(m_busy, on); }
void WorkspaceContactCardState::setSelected(bool on) { set(m_selected, on); }
void WorkspaceContactCardState::setCompact(bool on) { set(m_compact, on); }
void WorkspaceContactCardState::setFlush(bool on) { set(m_flush, on); }
void WorkspaceContactCardState::setHovered(bool on) { set(m_hovered, on); }

void WorkspaceContactCardState::setAvatarSize(double size)
{
    if (size == m_avatarSize)
        return;
    m_avatarSize = size;
    emit changed();
}

QString WorkspaceContactCardState::fill() const
{
    // A selected compact row falls through, so it can still show "hover" but never "selected".
    if (m_selected && !m_compact)
        return QStringLiteral("selected");
    if (m_hovered)
        return QStringLiteral("hover");
    return QString();
}

} // namespace quillora

#include "moc_workspace_contact_card_state.cpp"
