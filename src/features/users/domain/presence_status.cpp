/*
 * Reads the status and the last-seen time of a presence object independently of each other, so an
 * unusable value in one does not spoil the other.
 */
#include "features/users/domain/presence_status.h"

#include "core/json/json.h"

namespace quillora {

PresenceStatus presenceStatusOf(const Json &presence)
{
    const auto status = lenientString(presence, "status");
    if (!status)
        return PresenceStatus::unknown;
    return fromName<PresenceStatus>(*status).value_or(PresenceStatus::unknown);
}

std::optional<Instant> presenceLastSeenAt(const Json &presence)
{
    const auto text = lenientString(presence, "lastSeenAt");
    return text ? parseIso8601(*text) : std::nullopt;
}

} // namespace quillora
