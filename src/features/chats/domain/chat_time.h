#pragma once
// The time members of chat records (not for use outside the chats domain).

#include "core/json/json_fwd.h"
#include "core/time/instant.h"

#include <optional>
#include <string_view>

namespace quillora::chat_time {

// An ISO-8601 text under `key`, converted to UTC. None when the value is absent or not a text;
// a text that is no valid time fails the record with a FormatException.
std::optional<Instant> read(const Json &object, std::string_view key);

} // namespace quillora::chat_time
