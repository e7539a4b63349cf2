#pragma once
// The messages a timeline holds, by id, with their message order kept up to date as they
// change. The ordered list is built on the first read and then follows each change in place (a
// live message on a long chat inserts one copy instead of copying the whole chat again); every
// change is noted in a journal of touched ids, which the timeline hands to its list model with
// each notification, so the model follows with row inserts, moves, removals and changed roles
// instead of a reset.
//
// Pointers from find() stay valid only until the next change.

#include "features/messages/data/timeline_order.h"
#include "features/messages/domain/message.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quillora {

class TimelineMessages {
public:
    const Message *find(const QString &id) const;
    bool contains(const QString &id) const { return m_byId.contains(id); }
    qsizetype size() const { return m_byId.size(); }
    bool isEmpty() const { return m_byId.isEmpty(); }

    // Holds `message` under its id, in place of what was held there.
    void put(Message message);
    // True when a message was held under `id`.
    bool remove(const QString &id);
    void clear();
    // Keeps only the messages that `keep` accepts.
    template<typename Predicate>
    void retain(Predicate keep)
    {
        QStringList dropped;
        for (auto it = m_byId.cbegin(); it != m_byId.cend(); ++it) {
            if (!keep(it.value()))
                dropped.append(it.key());
        }
        for (const QString &id : std::as_const(dropped))
            remove(id);
    }

    // In message order; built on the first read, then kept in step with every change.
    const QList<Message> &ordered() const;
    const TimelineOrder &order() const { return m_order; }
    // The newest message that `match` accepts, searching from the end of the order.
    template<typename Predicate>
    const Message *newest(Predicate match) const
    {
        for (std::size_t i = m_order.size(); i-- > 0;) {
            const Message *message = find(m_order.at(i).id);
            if (message && match(*message))
                return message;
        }
        return nullptr;
    }
    template<typename Visit>
    void forEach(Visit visit) const
    {
        for (auto it = m_byId.cbegin(); it != m_byId.cend(); ++it)
            visit(it.value());
    }

    // Journals a change of how a held message is shown (being deleted, pinned, failed) for the
    // list model only: the cache has nothing to write for it.
    void touch(const QString &id) { m_touched.insert(id); }
    // The ids put, removed or touched since the last take: for the list model, at each
    // notification.
    QSet<QString> takeTouched();
    bool hasTouched() const { return !m_touched.isEmpty(); }
    // The same journal kept apart for the cache, at each write of the window.
    QSet<QString> takeUnsaved();

private:
    // Whether the built ordered list takes a change of `id` that moves `shift` of its messages
    // in place (else it stops following changes until the next read mends it).
    bool keepOrdered(std::size_t shift, const QString &id);
    // How many messages of the built list a change at index `at` moves.
    std::size_t listShiftOf(std::size_t at) const;
    // Brings a list that stopped following changes up to date; false when it cannot.
    bool mendOrdered() const;
    // Asserts (in debug builds) that the kept list matches the order after a change at `at`.
    void checkOrdered(std::size_t at, const QString &id) const;

    QHash<QString, Message> m_byId;
    TimelineOrder m_order;
    mutable std::optional<QList<Message>> m_ordered;
    // Messages moved in the ordered list by changes since it was last read.
    mutable std::size_t m_shifted = 0;
    // The list stopped following changes: the messages changed since are in m_staleIds.
    mutable bool m_stale = false;
    mutable QSet<QString> m_staleIds;
    QSet<QString> m_touched;
    QSet<QString> m_unsaved;
};

} // namespace quillora
