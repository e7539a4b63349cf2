/*
 * Parses decimal text of any length and compares the results without converting them to a machine
 * integer. fromJson() passes strings to fromText(), which reduces them to canonical digits;
 * equality, ordering and toInt64() rely on that form.
 */
#include "features/gazebos/domain/decimal_integer.h"

#include "core/json/json.h"

namespace quillora {

DecimalInteger::DecimalInteger(qint64 value)
    : m_digits(QString::number(value < 0 ? 0 : value))
{
}

std::optional<DecimalInteger> DecimalInteger::fromJson(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return fromText(toQString(value->get_ref<const std::string &>()));
}

std::optional<DecimalInteger> DecimalInteger::fromText(const QString &text)
{
    QStringView digits(text);
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // Keeps the last digit, so "007" becomes "7" and "000" becomes "0".
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    // Tested after the zeros are stripped, so "-0" and "-000" count as zero while "-5" is refused.
    if (negative && digits != u"0")
        return std::nullopt;
    return DecimalInteger(digits.toString());
}

std::optional<qint64> DecimalInteger::toInt64() const
{
    bool ok = false;
    // Fails only on overflow, as 9223372036854775808 does.
    const qint64 value = m_digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::strong_ordering DecimalInteger::operator<=>(const DecimalInteger &other) const
{
    // Digits without leading zeros: the longer number is the larger one.
    if (const auto byLength = m_digits.size() <=> other.m_digits.size(); byLength != 0)
        return byLength;
    // With equal lengths the order of the characters is the order of the numbers.
    const int byDigits = QString::compare(m_digits, other.m_digits);
    return byDigits < 0 ? std::strong_ordering::less
                        : byDigits > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

} // namespace quillora
