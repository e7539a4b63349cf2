/*
 * Keeps the ids of the picked messages and whether selection mode is on; the messages themselves
 * come from the caller at each call. Picking starts with one message, and the mode ends when the
 * last id goes, by toggle, reconcile or exit. Listeners hear of a change after the state is
 * complete.
 */
#include "features/conversation/presentation/message_selection.h"

#include <QSet>

namespace quillora {

bool MessageSelection::selectable(const Message &message)
{
    return !message.isSystem() && !message.deletedAt && !message.content.isTombstone()
           && message.sequence.has_value();
}

void MessageSelection::start(const Message &message)
{
    if (!selectable(message))
        return;
    m_active = true;
    m_ids.clear();
    m_ids.insert(message.id);
    emit changed();
}

// False means only that the limit refused the pick; a message that cannot be selected is ignored
// and still gives true.
bool MessageSelection::toggle(const Message &message)
{
    if (!m_active || !selectable(message))
        return true;
    if (m_ids.contains(message.id)) {
        m_ids.remove(message.id);
        if (m_ids.isEmpty())
            m_active = false; // the last one off leaves selection mode
        emit changed();
        return true;
    }
    // Checked after removal, so a full selection can still shrink.
    if (count() >= kLimit)
        return false;
    m_ids.insert(message.id);
    emit changed();
    return true;
}

// The result follows the order of the given list, not the order of picking.
QList<Message> MessageSelection::ordered(const QList<Message> &messages) const
{
    QList<Message> picked;
    for (const Message &message : messages) {
        if (m_ids.contains(message.id))
            picked.append(message);
    }
    return picked;
}

void MessageSelection::exit()
{
    if (!m_active && m_ids.isEmpty())
        return;
    m_active = false;
    m_ids.clear();
    emit changed();
}

void MessageSelection::reconcile(const QList<Message> &messages)
{
    if (!m_active)
        return;
    QSet<QString> stillPickable;
    for (const Message &message : messages) {
        if (m_ids.contains(message.id) && selectable(message))
            stillPickable.insert(message.id);
    }
    // The set holds only picked ids, each once, so equal counts mean nothing was lost; 3 picked
    // with 1 deleted gives 2 and goes on.
    if (static_cast<int>(stillPickable.size()) == count())
        return;
    OrderedSet<QString> kept;
    for (const QString &id : m_ids) {
        if (stillPickable.contains(id))
            kept.insert(id);
    }
    m_ids = std::move(kept);
    if (m_ids.isEmpty())
        m_active = false;
    emit changed();
}

} // namespace quillora

#include "moc_message_selection.cpp"
