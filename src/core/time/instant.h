#pragma once
// A point in time with microsecond precision (server times can carry microseconds, which
// QDateTime would drop), and the one ISO-8601 reader and writer of the system.

#include <QDateTime>
#include <QString>

#include <chrono>
#include <compare>
#include <optional>
#include <string_view>

namespace quillora {

using Duration = std::chrono::microseconds;

struct Instant {
    qint64 micros = 0; // since the Unix epoch, UTC

    static constexpr Instant fromMicros(qint64 value) { return Instant{value}; }
    static constexpr Instant fromMillis(qint64 value) { return Instant{value * 1000}; }
    static Instant fromDateTime(const QDateTime &value);

    // Milliseconds since the epoch, rounded towards minus infinity.
    constexpr qint64 millis() const
    {
        return micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    }
    QDateTime toDateTime() const;

    constexpr Instant operator+(Duration d) const { return Instant{micros + d.count()}; }
    constexpr Instant operator-(Duration d) const { return Instant{micros - d.count()}; }
    constexpr Duration operator-(Instant other) const { return Duration(micros - other.micros); }
    constexpr Instant &operator+=(Duration d) { micros += d.count(); return *this; }
    constexpr auto operator<=>(const Instant &) const = default;
};

// Lenient ISO-8601: a date alone, a time without a zone (local time), "Z" or an offset,
// fractions of a second down to microseconds (further digits are cut). None when unreadable.
// The usual spelling of server times (2026-03-01T10:15:05.123456Z, or an offset for the zone)
// is read without the general pattern, to the same result.
std::optional<Instant> parseIso8601(const QString &text);
// The same for UTF-8 text.
std::optional<Instant> parseIso8601(std::string_view utf8);
inline std::optional<Instant> parseIso8601(const char *utf8)
{
    return parseIso8601(std::string_view(utf8));
}
// The general reading alone, by the pattern; for tests that hold the quick road against it.
std::optional<Instant> parseIso8601ByPattern(const QString &text);

// UTC, milliseconds always, microseconds when they are not zero, "Z":
// 2026-01-02T03:04:05.006Z or 2026-01-02T03:04:05.006007Z.
QString formatIso8601(Instant instant);

} // namespace quillora
