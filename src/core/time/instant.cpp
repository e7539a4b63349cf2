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
    return QDateTime::fromMSecsSinceEpoch(millis(), Qt::UTC);
}

std::optional<Instant> parseIso8601(const QString &text)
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
    const bool hasTime = match.capturedLength(4) > 0;
    const int hour = hasTime ? match.captured(4).toInt() : 0;
    const int minute = hasTime ? match.captured(5).toInt() : 0;
    const int second = match.capturedLength(6) ? match.captured(6).toInt() : 0;
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;

    qint64 fractionMicros = 0;
    if (match.capturedLength(7)) {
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
    if (seconds > kMaxSeconds || seconds < -kMaxSeconds)
        return std::nullopt;
    return Instant{seconds * 1'000'000 + fractionMicros};
}

QString formatIso8601(Instant instant)
{
    qint64 seconds = instant.micros / 1'000'000;
    qint64 fraction = instant.micros % 1'000'000;
    if (fraction < 0) {
        fraction += 1'000'000;
        seconds -= 1;
    }
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    QString text = moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    text += QLatin1Char('.');
    text += QString::number(fraction / 1000).rightJustified(3, QLatin1Char('0'));
    if (fraction % 1000 != 0)
        text += QString::number(fraction % 1000).rightJustified(3, QLatin1Char('0'));
    text += QLatin1Char('Z');
    return text;
}

} // namespace quillora
