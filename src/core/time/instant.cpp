/*
 * Converts between instants, `QDateTime` and ISO-8601 text. Parsing first tries a hand-written
 * scanner for the usual spelling, and runs the regular expression only when the scanner reports
 * that it could not read the text. Both ways must agree on every text the scanner accepts, so a
 * change to the checks of one needs the same change in the other. Formatting works in UTC.
 */
#include "core/time/instant.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <limits>

namespace quillora {

Instant Instant::fromDateTime(const QDateTime &value)
{
    return Instant::fromMillis(value.toMSecsSinceEpoch());
}

QDateTime Instant::toDateTime() const
{
    // `millis()` rounds down, so microseconds are lost here: 1999 µs becomes 1 ms and -1 µs
    // becomes -1 ms.
    return QDateTime::fromMSecsSinceEpoch(millis(), Qt::UTC);
}

namespace {

constexpr qint64 kSecondsPerDay = 86'400;

// Days from 1970-01-01 to the given proleptic Gregorian date.
constexpr qint64 daysFromCivil(qint64 year, unsigned month, unsigned day)
{
    // Years are counted from March, which puts the leap day at the end of the year; January and
    // February belong to the year before.
    year -= month <= 2;
    // An era is 400 years, after which the calendar repeats. The adjustment by 399 makes the
    // division round down for negative years, so `yearOfEra` stays within 0 to 399.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // Gives the days since 1 March: 0 for 1 March itself, 306 for 1 January. For months after
    // February the unsigned addition of -3 wraps round to the right small number.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // The last constant is the day count from 0000-03-01 to 1970-01-01. For 1970-01-01 the year is
    // 1969, the era 4, `yearOfEra` 369 and `dayOfEra` 135,080; 584,388 + 135,080 - 719,468 gives
    // 0.
    return era * 146'097 + static_cast<qint64>(dayOfEra) - 719'468;
}

constexpr bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` must be 1 to 12, as it indexes the table.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The usual spelling, over UTF-16 units or UTF-8 bytes: YYYY-MM-DD, "T", "t" or a space,
// hh:mm[:ss[(.|,)fraction]], then "Z", "z", +hh, +hhmm or +hh:mm (or -), and nothing around it.
// Only ASCII digits and a zone; anything else (a local time, a six-digit year, white space, other
// digits) is left to the pattern: none with `readable` false. With `readable` true, the answer is
// the pattern's.
template<typename Char>
std::optional<Instant> parseUsual(const Char *text, std::size_t size, bool &readable)
{
    readable = false;
    std::size_t at = 0;
    const auto digit = [&](std::size_t i) { return i < size && text[i] >= '0' && text[i] <= '9'; };
    // Reads exactly `count` digits, or returns -1 and leaves `at` where it was. With at most four
    // digits asked for, the value cannot overflow an int.
    const auto number = [&](std::size_t count) -> int {
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!digit(at + i))
                return -1;
            value = value * 10 + int(text[at + i] - '0');
        }
        at += count;
        return value;
    };
    const auto take = [&](char expected) {
        if (at < size && text[at] == Char(expected)) {
            ++at;
            return true;
        }
        return false;
    };

    const int year = number(4);
    // Year 0000 is left to the pattern's reading, where `QDate` rejects it.
    if (year < 1 || !take('-'))
        return std::nullopt;
    const int month = number(2);
    if (month < 0 || !take('-'))
        return std::nullopt;
    const int day = number(2);
    if (day < 0 || digit(at) || !(take('T') || take('t') || take(' ')))
        return std::nullopt;
    const int hour = number(2);
    if (hour < 0 || !take(':'))
        return std::nullopt;
    const int minute = number(2);
    if (minute < 0)
        return std::nullopt;
    int second = 0;
    qint64 fraction = 0;
    if (take(':')) {
        second = number(2);
        if (second < 0)
            return std::nullopt;
        if (take('.') || take(',')) {
            if (!digit(at))
                return std::nullopt;
            int kept = 0;
            while (digit(at)) {
                // Digits after the sixth are skipped but still consumed, so the zone is found
                // behind them. The loop below pads short fractions: ".5" becomes 500,000 and
                // ".1234567" becomes 123,456.
                if (kept < 6) {
                    fraction = fraction * 10 + (text[at] - '0');
                    ++kept;
                }
                ++at;
            }
            for (; kept < 6; ++kept)
                fraction *= 10;
        }
    }
    // These stay zero for "Z", which makes the offset subtracted below zero.
    int offsetSign = 0;
    int offsetHours = 0;
    int offsetMinutes = 0;
    if (take('Z') || take('z')) {
    } else if (at < size && (text[at] == Char('+') || text[at] == Char('-'))) {
        offsetSign = text[at] == Char('-') ? -1 : 1;
        ++at;
        offsetHours = number(2);
        if (offsetHours < 0)
            return std::nullopt;
        if (take(':') && !digit(at))
            return std::nullopt; // a colon without minutes: the pattern's case
        if (digit(at)) {
            offsetMinutes = number(2);
            if (offsetMinutes < 0)
                return std::nullopt;
        }
    } else {
        return std::nullopt; // no zone: a local time
    }
    if (at != size)
        return std::nullopt;
    // The pattern matches; what follows are its own checks.
    readable = true;
    // The month is tested before `daysInMonth()` uses it as an index. A failure here is final,
    // because `readable` is already set: 2026-02-30T10:00Z gives none without a second reading by
    // the pattern.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23
        || minute > 59 || second > 59 || offsetHours > 23 || offsetMinutes > 59)
        return std::nullopt;
    // Local time is ahead of UTC for a positive offset, so the offset is subtracted: 10:00+02:00
    // is 08:00 UTC.
    const qint64 offsetSeconds = offsetSign * (offsetHours * 3600 + offsetMinutes * 60);
    const qint64 seconds = daysFromCivil(year, unsigned(month), unsigned(day)) * kSecondsPerDay
        + hour * 3600 + minute * 60 + second - offsetSeconds;
    // The fraction counts forward even before 1970: 1969-12-31T23:59:59.5Z has -1 whole seconds
    // and gives -500,000 µs.
    return Instant{seconds * 1'000'000 + fraction};
}

} // namespace

std::optional<Instant> parseIso8601(const QString &text)
{
    bool readable = false;
    auto instant = parseUsual(reinterpret_cast<const char16_t *>(text.utf16()),
                              std::size_t(text.size()), readable);
    return readable ? instant : parseIso8601ByPattern(text);
}

// Scans the bytes in place; a `QString` is made only when the pattern is needed.
std::optional<Instant> parseIso8601(std::string_view utf8)
{
    bool readable = false;
    auto instant = parseUsual(utf8.data(), utf8.size(), readable);
    if (readable)
        return instant;
    return parseIso8601ByPattern(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

std::optional<Instant> parseIso8601ByPattern(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?)"
        R"(\s*(?:([Zz])|([+-])(\d{2}):?(\d{2})?)?\s*$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // Hour and minute come together in the pattern, so group 4 stands for both. A date alone means
    // midnight, in local time unless a zone follows.
    const bool hasTime = match.capturedLength(4) > 0;
    const int hour = hasTime ? match.captured(4).toInt() : 0;
    const int minute = hasTime ? match.captured(5).toInt() : 0;
    const int second = match.capturedLength(6) ? match.captured(6).toInt() : 0;
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;

    qint64 fractionMicros = 0;
    if (match.capturedLength(7)) {
        // Cuts or pads to six digits, so that the number is in microseconds: "5" becomes "500000".
        const QString digits = match.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
        fractionMicros = digits.toLongLong();
    }

    const bool utc = match.capturedLength(8) > 0;
    const bool offset = match.capturedLength(9) > 0;
    QDateTime moment;
    if (utc || offset) {
        moment = QDateTime(date, time, Qt::UTC);
        if (offset) {
            const int sign = match.captured(9) == QLatin1String("-") ? -1 : 1;
            const int hours = match.captured(10).toInt();
            const int minutes = match.capturedLength(11) ? match.captured(11).toInt() : 0;
            if (hours > 23 || minutes > 59)
                return std::nullopt;
            moment = moment.addSecs(-sign * (hours * 3600 + minutes * 60));
        }
    } else {
        moment = QDateTime(date, time); // no zone: local time
    }
    if (!moment.isValid())
        return std::nullopt;
    // Microseconds since the epoch reach about 292,000 years either way; the six-digit years the
    // pattern admits go further. Such a time is unreadable, never a wrapped-around one.
    constexpr qint64 kMaxSeconds = std::numeric_limits<qint64>::max() / 1'000'000 - 1;
    const qint64 seconds = moment.toSecsSinceEpoch();
    // The limit is one second short of the largest whole second, which leaves room for the
    // fraction: at 9,223,372,036,854 seconds, adding 999,999 µs would overflow.
    if (seconds > kMaxSeconds || seconds < -kMaxSeconds)
        return std::nullopt;
    return Instant{seconds * 1'000'000 + fractionMicros};
}

QString formatIso8601(Instant instant)
{
    qint64 seconds = instant.micros / 1'000'000;
    qint64 fraction = instant.micros % 1'000'000;
    // Division truncates towards zero, so times before 1970 can leave a negative fraction.
    // Borrowing a second corrects it: -1 µs becomes second -1 with 999,999 µs, written as
    // 1969-12-31T23:59:59.999999Z.
    if (fraction < 0) {
        fraction += 1'000'000;
        seconds -= 1;
    }
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    QString text = moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    text += QLatin1Char('.');
    // Both groups need their leading zeros: 6007 µs is written "006" and then "007", while 6000 µs
    // is written "006" alone.
    text += QString::number(fraction / 1000).rightJustified(3, QLatin1Char('0'));
    if (fraction % 1000 != 0)
        text += QString::number(fraction % 1000).rightJustified(3, QLatin1Char('0'));
    text += QLatin1Char('Z');
    return text;
}

} // namespace quillora
