#pragma once
// A non-negative whole number of any size, as the server writes some counters and times in JSON
// strings (milliseconds of a recording, a recording state revision). Kept exactly, as its
// digits, and compared exactly.

#include "core/json/json_fwd.h"

#include <QString>

#include <compare>
#include <optional>

namespace quillora {

class DecimalInteger {
public:
    DecimalInteger() = default; // zero
    explicit DecimalInteger(qint64 value); // a negative value reads as zero

    // A JSON string holding a decimal integer with an optional sign; none for anything else,
    // and for a negative value.
    static std::optional<DecimalInteger> fromJson(const Json *value);
    static std::optional<DecimalInteger> fromText(const QString &text);

    // The decimal digits without leading zeros ("0" for zero).
    const QString &text() const { return m_digits; }
    // The value when it fits in 64 bits.
    std::optional<qint64> toInt64() const;

    std::strong_ordering operator<=>(const DecimalInteger &other) const;
    bool operator==(const DecimalInteger &other) const = default;

private:
    explicit DecimalInteger(QString digits) : m_digits(std::move(digits)) {}
    QString m_digits = QStringLiteral("0");
};

} // namespace quillora
