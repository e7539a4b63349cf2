/*
 * Stateless arithmetic behind the player's labels, colours and lane geometry, where
 * `recordingRatio` turns times into fractions that the stretch and playhead functions scale to
 * pixels.
 */
#include "features/gazebos/recordings/recording_player_rules.h"

#include <algorithm>
#include <array>

namespace quillora {

QString recordingTimeLabel(qint64 ms)
{
    // Negative times count as 0, and part seconds are dropped: 65999 ms gives "1:05".
    const qint64 value = std::max<qint64>(0, ms);
    const qint64 minutes = value / 60000;
    const qint64 seconds = (value / 1000) % 60;
    return QString::number(minutes) + u':' + QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
}

QColor recordingSpeakerColor(const QString &memberUserId)
{
    static constexpr std::array<QRgb, 6> kColors{0xFF5794FF, 0xFF20B486, 0xFFFF8A4C,
                                                 0xFF9B6DFF, 0xFFE0528D, 0xFF18A6B8};
    // The mask keeps 31 bits at each step. For "ab": 97 * 31 + 98 = 3105, and 3105 % 6 = 3 picks
    // the fourth colour.
    quint32 h = 0;
    for (const QChar c : memberUserId)
        h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
    return QColor::fromRgba(kColors[h % kColors.size()]);
}

double recordingRatio(double value, double total)
{
    // Written as a negation so that a NaN total also gives 0.
    if (!(total > 0))
        return 0;
    return std::clamp(value / total, 0.0, 1.0);
}

RecordingStretch recordingStretch(qint64 startMs, qint64 endMs, qint64 speechEndMs, double width)
{
    const double lane = std::max(0.0, width);
    // For 30000 to 45000 ms of 120000 in a 400 px lane, x is 100 and the raw width 50.
    const double x = recordingRatio(double(startMs), double(speechEndMs)) * lane;
    const double raw = recordingRatio(double(endMs) - double(startMs), double(speechEndMs)) * lane;
    // A lane narrower than the minimum shows its whole width.
    const double shown = lane < 2 ? lane : std::clamp(raw, 2.0, lane);
    return {x, shown};
}

double recordingPlayhead(qint64 positionMs, qint64 speechEndMs, double width)
{
    const double x = recordingRatio(double(positionMs), double(speechEndMs)) * width;
    // The inner max keeps the upper bound from falling below 0, as `std::clamp` requires.
    return std::clamp(x, 0.0, std::max(0.0, width - 1));
}

bool recordingLineActive(qint64 startMs, qint64 endMs, qint64 positionMs)
{
    return startMs <= positionMs && positionMs < endMs;
}

} // namespace quillora
