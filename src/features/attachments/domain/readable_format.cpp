/*
 * Formats byte counts and time spans as short display texts, using integer arithmetic for
 * durations and floating point for scaled sizes.
 */
#include "features/attachments/domain/readable_format.h"

#include <cmath>

namespace quillora {

QString readableByteSize(qint64 bytes)
{
    static const QString kUnits[] = {
        QStringLiteral("Б"), QStringLiteral("КБ"), QStringLiteral("МБ"), QStringLiteral("ГБ"),
    };
    double value = static_cast<double>(bytes);
    int unit = 0;
    // The limit of 3 keeps the index inside kUnits, so larger sizes stay in the last unit. 1536
    // becomes 1.5 after one step and prints as "1,5 КБ".
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    QString number;
    if (unit == 0 || value >= 100) {
        number = QString::number(static_cast<qint64>(std::round(value)));
    } else {
        number = QString::number(value, 'f', 1);
        if (number.endsWith(QLatin1String(".0")))
            number.chop(2);
        number.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return number + QLatin1Char(' ') + kUnits[unit];
}

QString readableDuration(Duration span)
{
    const qint64 totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(span).count();
    const qint64 hours = totalSeconds / 3600;
    // This counts all minutes, not those within the hour. 3725 seconds give 1 hour, 62 minutes and
    // 5 seconds, and 62 % 60 turns that into 1:02:05.
    const qint64 minutes = totalSeconds / 60;
    const qint64 seconds = totalSeconds % 60;
    const auto twoDigits = [](qint64 value) {
        return QString::number(value).rightJustified(2, QLatin1Char('0'));
    };
    if (hours == 0)
        return QString::number(minutes) + QLatin1Char(':') + twoDigits(seconds);
    return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes % 60) + QLatin1Char(':')
        + twoDigits(seconds);
}

} // namespace quillora
