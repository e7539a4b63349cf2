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
        m_known.reserve(messages.size());
        for (const Message &message : messages)
            m_known.insert(message.id);
        m_newestId = newest;
        if (newest)
            m_newestKey = TimelineOrderKey::of(messages.constLast());
        m_primed = true;
        return started;
    }
    // When the newest so far is still the newest held, only older history can have come in,
    // and older history never arrives: nothing to look at (a long chat costs nothing here).
    if (newest == m_newestId)
        return started;
    // What follows the previous newest is new, looked for from the end.
    qsizetype after = -1;
    bool foundNewest = false;
    if (m_newestId) {
        for (qsizetype i = messages.size() - 1; i >= 0; --i) {
            if (messages[i].id == *m_newestId) {
                after = i;
                foundNewest = true;
                break;
            }
        }
    }
    for (qsizetype i = after + 1; i < messages.size(); ++i) {
        const QString &id = messages[i].id;
        if (m_known.contains(id))
            continue;
        // The previous newest is gone: only what stands after where it stood is new (older
        // history paged in since is not).
        if (!foundNewest && m_newestKey && !(*m_newestKey < TimelineOrderKey::of(messages[i])))
            continue;
        m_known.insert(id);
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
    m_newestId = newest;
    if (newest)
        m_newestKey = TimelineOrderKey::of(messages.constLast());
    return started;
}

} // namespace quillora

#include "moc_arrival_memory.cpp"
