#pragma once
// A person's presence as the server reports it, and how a presence object is read.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "core/util/enum_names.h"

#include <optional>

namespace quillora {

enum class PresenceStatus {
    busy,
    online,
    away,
    offline,
    unknown,
};
QUILLORA_ENUM_NAMES(PresenceStatus,
                    {PresenceStatus::busy, "busy"},
                    {PresenceStatus::online, "online"},
                    {PresenceStatus::away, "away"},
                    {PresenceStatus::offline, "offline"},
                    {PresenceStatus::unknown, "unknown"});

// Online, busy and away count as connected; offline and unknown do not.
constexpr bool isConnected(PresenceStatus status)
{
    return status == PresenceStatus::online || status == PresenceStatus::busy
           || status == PresenceStatus::away;
}

// The "status" of a presence object by its exact, case-sensitive name; any other value (a
// capitalised name, a number, no "status") is unknown.
PresenceStatus presenceStatusOf(const Json &presence);

// The "lastSeenAt" of a presence object when it is a text that reads as an ISO-8601 date and
// time (in UTC); none for anything else.
std::optional<Instant> presenceLastSeenAt(const Json &presence);

} // namespace quillora
