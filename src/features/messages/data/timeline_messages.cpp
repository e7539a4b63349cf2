#include "features/messages/data/timeline_messages.h"

#include <utility>

namespace quillora {

const Message *TimelineMessages::find(const QString &id) const
{
    const auto found = m_byId.constFind(id);
    return found == m_byId.cend() ? nullptr : &found.value();
}

void TimelineMessages::put(Message message)
{
    const TimelineOrderKey key = TimelineOrderKey::of(message);
    const QString id = message.id;
    auto held = m_byId.find(id);
    if (held == m_byId.end()) {
        m_order.insert(key, id);
        m_byId.insert(id, std::move(message));
    } else {
        const TimelineOrderKey before = TimelineOrderKey::of(held.value());
        if (before != key) {
            m_order.remove(before, id);
            m_order.insert(key, id);
        }
        held.value() = std::move(message);
    }
    m_ordered.reset();
    m_touched.insert(id);
    m_unsaved.insert(id);
}

bool TimelineMessages::remove(const QString &id)
{
    const auto held = m_byId.find(id);
    if (held == m_byId.end())
        return false;
    m_order.remove(TimelineOrderKey::of(held.value()), id);
    m_byId.erase(held);
    m_ordered.reset();
    m_touched.insert(id);
    m_unsaved.insert(id);
    return true;
}

void TimelineMessages::clear()
{
    for (auto it = m_byId.cbegin(); it != m_byId.cend(); ++it) {
        m_touched.insert(it.key());
        m_unsaved.insert(it.key());
    }
    m_byId.clear();
    m_order.clear();
    m_ordered.reset();
}

const QList<Message> &TimelineMessages::ordered() const
{
    if (!m_ordered) {
        QList<Message> list;
        list.reserve(static_cast<qsizetype>(m_order.size()));
        for (const auto &entry : m_order)
            list.append(m_byId.value(entry.id));
        m_ordered = std::move(list);
    }
    return *m_ordered;
}

QSet<QString> TimelineMessages::takeTouched()
{
    return std::exchange(m_touched, {});
}

QSet<QString> TimelineMessages::takeUnsaved()
{
    return std::exchange(m_unsaved, {});
}

} // namespace quillora
