#include "features/messages/data/timeline_messages.h"

#include <algorithm>
#include <utility>

namespace quillora {

namespace {

// How many messages of a list of `size` move when one is inserted or removed at `at`: the
// shorter side, see insertOrdered.
std::size_t shiftOf(std::size_t at, std::size_t size)
{
    at = std::min(at, size);
    return std::min(at, size - at);
}

// Inserts at `at`, moving the shorter side of the list: Qt's list keeps room at its front as
// well as at its end, so a message near the top (a page of older history) moves only the
// messages above it instead of every message below.
void insertOrdered(QList<Message> &list, qsizetype at, Message message)
{
    if (at > 0 && at < list.size() / 2) {
        list.prepend(std::move(message));
        std::rotate(list.begin(), list.begin() + 1, list.begin() + at + 1);
    } else {
        list.insert(at, std::move(message));
    }
}

void removeOrdered(QList<Message> &list, qsizetype at)
{
    if (at > 0 && at < list.size() / 2) {
        std::rotate(list.begin(), list.begin() + at, list.begin() + at + 1);
        list.removeFirst();
    } else {
        list.removeAt(at);
    }
}

} // namespace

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
        const std::size_t at = m_order.insert(key, id);
        if (keepOrdered(listShiftOf(at), id))
            insertOrdered(*m_ordered, static_cast<qsizetype>(at), message);
        m_byId.insert(id, std::move(message));
        checkOrdered(at, id);
    } else {
        const TimelineOrderKey before = TimelineOrderKey::of(held.value());
        // Where the message stands once it holds its new key: a key that leaves it between
        // the same neighbours (a sent copy taking its sequence) changes it in place, as a
        // change that keeps the key does, and moves no other message.
        std::size_t at = m_order.size();
        if (before != key) {
            const auto [from, to] = m_order.rekey(before, key, id);
            Q_ASSERT(m_order.size() == static_cast<std::size_t>(m_byId.size()));
            at = to;
            if (from != to) {
                if (keepOrdered(listShiftOf(from) + listShiftOf(to), id)) {
                    removeOrdered(*m_ordered, static_cast<qsizetype>(from));
                    insertOrdered(*m_ordered, static_cast<qsizetype>(to), message);
                }
                held.value() = std::move(message);
                checkOrdered(to, id);
                m_touched.insert(id);
                m_unsaved.insert(id);
                return;
            }
        }
        if (m_ordered && !m_stale) {
            if (at == m_order.size())
                at = m_order.indexOf(key, id);
            Q_ASSERT(at < m_order.size());
            (*m_ordered)[static_cast<qsizetype>(at)] = message;
            held.value() = std::move(message);
            checkOrdered(at, id);
        } else {
            if (m_stale)
                m_staleIds.insert(id);
            held.value() = std::move(message);
        }
    }
    m_touched.insert(id);
    m_unsaved.insert(id);
}

bool TimelineMessages::remove(const QString &id)
{
    const auto held = m_byId.find(id);
    if (held == m_byId.end())
        return false;
    const std::size_t at = m_order.remove(TimelineOrderKey::of(held.value()), id);
    Q_ASSERT(m_order.size() + 1 == static_cast<std::size_t>(m_byId.size()));
    if (keepOrdered(listShiftOf(at), id))
        removeOrdered(*m_ordered, static_cast<qsizetype>(at));
    m_byId.erase(held);
    checkOrdered(m_order.size(), QString());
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
    m_stale = false;
    m_staleIds.clear();
}

std::size_t TimelineMessages::listShiftOf(std::size_t at) const
{
    return m_ordered ? shiftOf(at, static_cast<std::size_t>(m_ordered->size())) : 0;
}

bool TimelineMessages::keepOrdered(std::size_t shift, const QString &id)
{
    if (!m_ordered)
        return false;
    if (m_stale) {
        m_staleIds.insert(id);
        return false;
    }
    // Each change moves `shift` messages of the list (the shorter side of where it happens).
    // Between two reads this may cost at most what building the list again would (a trim, or
    // changes in the middle of a long chat, can move every message many times over): past that
    // the list stops following changes and is mended on the next read, moving the messages
    // nobody changed and copying only the changed ones.
    const auto size = static_cast<std::size_t>(m_ordered->size());
    m_shifted += shift;
    if (m_shifted > size) {
        m_stale = true;
        m_staleIds = {id};
        return false;
    }
    return true;
}

bool TimelineMessages::mendOrdered() const
{
    // Messages nobody changed keep their relative order: one pass over the old list in step
    // with the order moves each of them, and the changed ones are copied from the map.
    QList<Message> &old = *m_ordered;
    QList<Message> list;
    list.reserve(static_cast<qsizetype>(m_order.size()));
    qsizetype next = 0;
    for (const auto &entry : m_order) {
        if (m_staleIds.contains(entry.id)) {
            list.append(m_byId.value(entry.id));
            continue;
        }
        while (next < old.size() && m_staleIds.contains(old.at(next).id))
            ++next;
        if (next >= old.size() || old.at(next).id != entry.id)
            return false;
        list.append(std::move(old[next]));
        ++next;
    }
    m_ordered = std::move(list);
    return true;
}

void TimelineMessages::checkOrdered([[maybe_unused]] std::size_t at,
                                    [[maybe_unused]] const QString &id) const
{
    // Debug builds only, and O(1): the kept list has one entry per held message, and the entry
    // just changed sits where the order says. A mismatch here is what would show a message twice.
    Q_ASSERT(m_order.size() == static_cast<std::size_t>(m_byId.size()));
    if (!m_ordered || m_stale)
        return;
    Q_ASSERT(m_ordered->size() == static_cast<qsizetype>(m_order.size()));
    Q_ASSERT(id.isEmpty() || (*m_ordered)[static_cast<qsizetype>(at)].id == id);
}

const QList<Message> &TimelineMessages::ordered() const
{
    m_shifted = 0;
    if (m_ordered && m_stale) {
        if (!mendOrdered())
            m_ordered.reset();
        m_stale = false;
        m_staleIds.clear();
    }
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
