/*
 * Combines two limits on reloads, a backoff after a load that left the gap open and a cap per
 * window, and answers with the later of the two.
 */
#include "features/messages/data/gap_reload_gate.h"

#include <algorithm>

namespace quillora {

Instant GapReloadGate::nextAllowed(Instant now) const
{
    Instant at = std::max(now, m_notBefore.value_or(now));
    // The window is full: the oldest start in it must drop out first.
    if (static_cast<int>(m_recent.size()) >= kReloadsPerWindow) {
        // With starts at 10:00:00, 10:00:20 and 10:00:40, a request at 10:00:50 has to wait until
        // 10:01:00.
        const Instant oldestInWindow = m_recent[m_recent.size() - kReloadsPerWindow];
        at = std::max(at, oldestInWindow + kWindow);
    }
    return at;
}

void GapReloadGate::started(Instant now)
{
    m_notBefore.reset();
    m_recent.push_back(now);
    while (!m_recent.empty() && m_recent.front() + kWindow <= now)
        m_recent.pop_front();
    while (static_cast<int>(m_recent.size()) > kReloadsPerWindow)
        m_recent.pop_front();
}

void GapReloadGate::stillOpen(Instant now)
{
    m_notBefore = now + m_backoff.next();
}

void GapReloadGate::closed()
{
    m_backoff.reset();
    m_notBefore.reset();
}

} // namespace quillora
