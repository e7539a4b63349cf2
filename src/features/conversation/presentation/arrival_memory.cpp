#include "features/conversation/presentation/arrival_memory.h"

namespace quillora {

ArrivalMemory::ArrivalMemory(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) {}

ArrivalMemory::~ArrivalMemory()
{
    dispose();
}

void ArrivalMemory::dispose()
{
    m_disposed = true;
    m_timers.clear(); // dropping a handle cancels its timer
    m_arriving.clear();
}

QSet<QString> ArrivalMemory::remember(const QList<Message> &messages, bool ready)
{
    QSet<QString> started;
    if (!ready || m_disposed)
        return started;
    const std::optional<QString> newest =
        messages.isEmpty() ? std::nullopt : std::optional<QString>(messages.constLast().id);
    if (!m_primed) {
        for (const Message &message : messages)
            m_known.insert(message.id);
        m_newestId = newest;
        m_primed = true;
        return started;
    }
    // When the newest so far is already the newest held, only older history can have come in.
    if (m_newestId && newest == m_newestId && m_known.contains(*m_newestId)) {
        QSet<QString> held;
        held.reserve(messages.size());
        for (const Message &message : messages)
            held.insert(message.id);
        m_known = std::move(held);
        return started;
    }
    qsizetype after = -1;
    if (m_newestId) {
        for (qsizetype i = messages.size() - 1; i >= 0; --i) {
            if (messages[i].id == *m_newestId) {
                after = i;
                break;
            }
        }
    }
    for (qsizetype i = after + 1; i < messages.size(); ++i) {
        const QString &id = messages[i].id;
        if (m_known.contains(id))
            continue;
        m_arriving.insert(id);
        started.insert(id);
        m_timers[id] = m_clock.singleShot(kArrival, this, [this, id] {
            const auto found = m_timers.find(id);
            if (found != m_timers.end()) {
                found->second.detach(); // this very timer is firing
                m_timers.erase(found);
            }
            if (m_disposed || !m_arriving.remove(id))
                return;
            emit ended(id);
        });
    }
    QSet<QString> held;
    held.reserve(messages.size());
    for (const Message &message : messages)
        held.insert(message.id);
    m_known = std::move(held);
    m_newestId = newest;
    return started;
}

} // namespace quillora
