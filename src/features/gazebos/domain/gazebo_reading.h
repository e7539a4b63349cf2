#pragma once
// Reading rules shared by the gazebo records (not for use outside the gazebo domain).

#include "core/json/json_fwd.h"
#include "core/time/instant.h"

#include <QString>

#include <optional>

namespace quillora::gazebo_reading {

// The value of a JSON integer (no fraction written) that fits in 64 bits; none otherwise.
std::optional<qint64> exactInteger(const Json *value);

// The text of a JSON string; none for any other value.
std::optional<QString> text(const Json *value);

// A JSON string that parses as an ISO-8601 time (any of the lenient forms).
std::optional<Instant> anyTime(const Json *value);

// A JSON string of the form date "T" time with an explicit "Z" or "+hh:mm" / "-hh:mm" that
// parses as an ISO-8601 time.
std::optional<Instant> zonedTime(const Json *value);

// "8-4-4-4-12" hexadecimal, version digit 1 to 8, variant 8, 9, a or b; either letter case.
bool isUuid(const QString &text);

// "0" or a decimal integer without leading zeros, of any length.
bool isRevision(const QString &text);

} // namespace quillora::gazebo_reading
