#pragma once
// The multi-message selection of one conversation: the check circles of the timeline and the
// selection bar. Selection mode starts on one message, follows toggles up to 100 messages, and
// ends with `exit`, the last toggle off, or a timeline change that leaves none of the picked
// messages. `changed` is emitted only when something changed.

#include "core/util/ordered_set.h"
#include "features/messages/domain/message.h"

#include <QList>
#include <QObject>
#include <QString>

namespace quillora {

class MessageSelection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
public:
    static constexpr int kLimit = 100;

    using QObject::QObject;

    // A message that can be picked: not of the system, not deleted, no tombstone, and sequenced
    // by the server (pending and failed local copies are not).
    static bool selectable(const Message &message);

    bool active() const { return m_active; }
    int count() const { return static_cast<int>(m_ids.size()); }
    bool contains(const QString &id) const { return m_ids.contains(id); }

    // Turns selection mode on with just this message; nothing for a message that can't be picked.
    void start(const Message &message);
    // False only when a 101st message was refused; true otherwise, also when nothing changed.
    bool toggle(const Message &message);
    // The given messages that are picked, in the list's order.
    QList<Message> ordered(const QList<Message> &messages) const;
    void exit();
    // Drops picked ids that are no longer selectable messages of `messages`.
    void reconcile(const QList<Message> &messages);

signals:
    void changed();

private:
    bool m_active = false;
    OrderedSet<QString> m_ids;
};

} // namespace quillora
