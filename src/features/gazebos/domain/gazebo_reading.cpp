/*
 * Small readers that turn a possibly missing JSON member into a typed optional, plus two format
 * checks on text. A null pointer counts as no value, so a lookup result can be passed straight in.
 * Both time readers go through text, and zonedTime tests the form before it parses. The static
 * patterns are built once, on first use.
 */
#include "features/gazebos/domain/gazebo_reading.h"

#include "core/json/json.h"

#include <QRegularExpression>

#include <cstdint>
#include <limits>

namespace quillora::gazebo_reading {

namespace {

// The patterns are anchored with \A and \z: a "$" would also accept a trailing line break, and
// nothing in a time may cross a line terminator.
bool matchesWhole(const QRegularExpression &pattern, const QString &text)
{
    return pattern.match(text).hasMatch();
}

} // namespace

std::optional<qint64> exactInteger(const Json *value)
{
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // An integer held as unsigned can exceed the signed range, so it is compared before the cast.
    // 9223372036854775807 is accepted, while 9223372036854775808 gives none instead of turning
    // negative.
    if (value->is_number_unsigned()) {
        const auto unsignedValue = value->get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(unsignedValue);
    }
    return value->get<std::int64_t>();
}

std::optional<QString> text(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return toQString(value->get_ref<const std::string &>());
}

std::optional<Instant> anyTime(const Json *value)
{
    const auto string = text(value);
    return string ? parseIso8601(*string) : std::nullopt;
}

std::optional<Instant> zonedTime(const Json *value)
{
    // The pattern demands the form and leaves the ranges after it to the parser.
    // "2024-05-01T10:00:00+03:00" matches; the same time without an offset, or ending in "+0300",
    // does not.
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A[0-9]{4}-[0-9]{2}-[0-9]{2}T[^\r\n\x{2028}\x{2029}]*(?:Z|[+-][0-9]{2}:[0-9]{2})\z)"));
    const auto string = text(value);
    if (!string || !matchesWhole(pattern, *string))
        return std::nullopt;
    return parseIso8601(*string);
}

bool isUuid(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(\A[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-8][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}\z)"));
    return matchesWhole(pattern, text);
}

bool isRevision(const QString &text)
{
    // "0" and "120" match, while "007", "+5" and an empty text do not. With one spelling for each
    // number, equal texts mean equal values.
    static const QRegularExpression pattern(QStringLiteral(R"(\A(?:0|[1-9][0-9]*)\z)"));
    return matchesWhole(pattern, text);
}

} // namespace quillora::gazebo_reading
