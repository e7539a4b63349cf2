#pragma once
// How often a chat without a sync cursor may reload its newest page to close a gap in its
// events. Such a chat has nothing to continue from but the newest page; when that page does not
// reach the sequence the socket announced (the server's history lags behind its feed, or never
// catches up), reloading at once would only ask again and again. After a load that left the gap
// open the next reload waits the realtime connection's backoff, and no more than
// `kReloadsPerWindow` reloads start within `kWindow` however the gap is found again (a timer,
// the next live event, a reconnect).

#include "core/time/instant.h"
#include "features/realtime/data/backoff.h"

#include <deque>
#include <optional>

namespace quillora {

class GapReloadGate {
public:
    static constexpr int kReloadsPerWindow = 3;
    static constexpr Duration kWindow = std::chrono::minutes(1);

    explicit GapReloadGate(Backoff::RandomSource random = {}) : m_backoff(std::move(random)) {}

    // The earliest time the next reload may start (`now` when nothing holds it back).
    Instant nextAllowed(Instant now) const;
    // A reload starts now.
    void started(Instant now);
    // A load ended and the gap is still open: the next reload waits one more backoff step.
    void stillOpen(Instant now);
    // The gap is closed: the backoff starts over. The reloads of the last window still count.
    void closed();

private:
    Backoff m_backoff;
    std::optional<Instant> m_notBefore;
    std::deque<Instant> m_recent; // starts within the last window, oldest first
};

} // namespace quillora
