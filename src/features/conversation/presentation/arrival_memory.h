#pragma once
// Which messages of a timeline grow in as they arrive. The first ready list primes the memory
// (nothing animates: it was there when the chat opened); afterwards only messages after the
// previously newest one that were never seen arrive, each for 240 ms. Older history paged in
// above never animates; local copies appended at the newest end do.

#include "core/time/clock.h"
#include "features/messages/data/timeline_order.h"
#include "features/messages/domain/message.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <map>
#include <optional>

namespace quillora {

class ArrivalMemory : public QObject {
    Q_OBJECT
public:
    static constexpr Duration kArrival = std::chrono::milliseconds(240);

    explicit ArrivalMemory(Clock &clock, QObject *parent = nullptr);
    ~ArrivalMemory() override;

    // Called before every build of the rows; does nothing unless the store is ready. Returns the
    // ids that began to arrive now.
    QSet<QString> remember(const QList<Message> &messages, bool ready);
    bool isArriving(const QString &id) const { return m_arriving.contains(id); }
    bool primed() const { return m_primed; }
    // Cancels every running arrival.
    void dispose();

signals:
    // The arrival of `id` is over (its row stops growing).
    void ended(const QString &id);

private:
    Clock &m_clock;
    // Every message seen at the newest end (and all held when primed); it only grows.
    QSet<QString> m_known;
    QSet<QString> m_arriving;
    std::map<QString, Timer> m_timers;
    bool m_primed = false;
    std::optional<QString> m_newestId;
    std::optional<TimelineOrderKey> m_newestKey;
    bool m_disposed = false;
};

} // namespace quillora
