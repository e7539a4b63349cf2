/*
 * Works out sizes, positions and short texts from its arguments alone; apart from constants built
 * on first use, nothing is remembered between calls. The initials functions share
 * leadingGraphemes, two of them through initialsOf with different separator patterns. The mini
 * card functions build on one another: the shell gives the card size, shell and card give the
 * allowed area, and the start, clamp and snap functions choose a point inside that area.
 */
#include "features/gazebos/presentation/call/gazebo_call_screen_rules.h"

#include "core/util/ru_plural.h"
#include "core/util/trim_unicode.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace quillora {

ParticipantTileGrid participantTileGrid(int count, std::optional<double> availableWidth)
{
    // No people gives the all-zero grid. The return also keeps the upper bound of the clamp and
    // the divisor below at 1 or more.
    if (count <= 0)
        return {};
    int columns = count == 1 ? 1 : (count == 2 || count == 4) ? 2 : 3;
    columns = std::clamp(columns, 1, count);
    double width = kParticipantTileMaxWidth;
    // An infinite or NaN width keeps the 320 default for the whole row: three columns then get
    // (320 - 24) / 3, about 98.7, which is raised to 160.
    if (availableWidth && std::isfinite(*availableWidth))
        width = *availableWidth;
    // With n columns there are n - 1 gaps: three tiles in 600 give (600 - 24) / 3 = 192. The lower
    // bound can make the row wider than the space, as three tiles of 160 need 504.
    const double tileWidth = std::clamp((width - (columns - 1) * kParticipantTileGap) / columns,
                                        kParticipantTileMinWidth, kParticipantTileMaxWidth);
    // The widest tile, 320, has a 16:9 height of 180, so for narrower tiles the minimum height
    // decides.
    const double tileHeight = std::max(tileWidth / (16.0 / 9.0), kParticipantTileMinHeight);
    return {columns, tileWidth, tileHeight};
}

namespace {

// The first `count` user-perceived characters of `text`.
QString leadingGraphemes(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int end = 0;
    for (int taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        // The finder returns -1 once the text has run out, so a text shorter than `count` comes
        // back whole.
        if (next < 0)
            break;
        end = int(next);
    }
    return text.left(end);
}

QString initialsOf(const QString &displayName, const QRegularExpression &separators)
{
    // Empty parts are skipped so that a leading separator does not count as a piece: "@ivan" split
    // at "@" is the single piece "ivan" and gives "IV".
    const QStringList pieces = trimUnicode(displayName).split(separators, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return QStringLiteral("?");
    if (pieces.size() == 1)
        return leadingGraphemes(pieces.first(), 2).toUpper();
    return (leadingGraphemes(pieces.at(0), 1) + leadingGraphemes(pieces.at(1), 1)).toUpper();
}

} // namespace

QString participantTileInitials(const QString &displayName)
{
    static const QRegularExpression separators(QStringLiteral("[\\s@._-]+"));
    return initialsOf(displayName, separators);
}

QString speakerInitials(const QString &displayName)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return initialsOf(displayName, blanks);
}

QString firstInitial(const QString &displayName)
{
    const QString trimmed = trimUnicode(displayName);
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    return leadingGraphemes(trimmed, 1).toUpper();
}

double microphoneMeterLevel(double level)
{
    // NaN has to be caught here, because std::clamp would let it through. A finite level of 0.1
    // shows as 0.5, and 0.2 already fills the meter.
    if (!std::isfinite(level))
        return 0;
    return std::clamp(level * 5, 0.0, 1.0);
}

QString microphoneMeterAccessibleName(double displayedLevel)
{
    return QStringLiteral("Уровень микрофона %1 %").arg(std::lround(displayedLevel * 100));
}

QString formatCallDuration(Duration duration)
{
    // The cast drops fractions of a second, and a negative duration counts as 0.
    const qint64 total = std::max<qint64>(
        0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    const qint64 hours = total / 3600;
    // Whole hours are taken out of the minutes: 3725 seconds are 62 minutes, which leaves 2, and
    // the text is "01:02:05".
    const qint64 minutes = (total / 60) % 60;
    const qint64 seconds = total % 60;
    const auto two = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QChar('0')); };
    if (hours > 0)
        return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(seconds);
    return two(minutes) + QLatin1Char(':') + two(seconds);
}

QString captureSourceCountLine(int count, CaptureSourceKind kind)
{
    static const QString screen[] = {QStringLiteral("экран"), QStringLiteral("экрана"),
                                     QStringLiteral("экранов")};
    static const QString window[] = {QStringLiteral("окно"), QStringLiteral("окна"),
                                     QStringLiteral("окон")};
    const QString *words = kind == CaptureSourceKind::screen ? screen : window;
    return QString::number(count) + QLatin1Char(' ') +
           ruPlural(count, words[0], words[1], words[2]);
}

QSizeF miniCallCardSize(QSizeF shell)
{
    // A 200 × 60 shell gives a card of 176 × 36; a side shorter than both margins together gives
    // 0.
    return {std::max(0.0, std::min(kMiniCallWidth, shell.width() - 2 * kMiniCallMargin)),
            std::max(0.0, std::min(kMiniCallHeight, shell.height() - 2 * kMiniCallMargin))};
}

MiniCallArea miniCallAllowedArea(QSizeF shell, QSizeF card, const MiniCallInsets &insets)
{
    MiniCallArea area;
    area.left = kMiniCallMargin;
    // Raising right to at least the left margin keeps the range valid when the card does not fit;
    // std::clamp needs its lower bound not to exceed its upper one.
    area.right = std::max(kMiniCallMargin, shell.width() - card.width() - kMiniCallMargin);
    // At the top the larger inset wins, while at the bottom the insets add up: a shell 800 high
    // with a card of 72, a safe area of 20 and a keyboard of 300 gives 800 - 72 - 20 - 300 - 12 =
    // 396.
    area.top = std::max(insets.safeTop, insets.top) + kMiniCallMargin;
    area.bottom = std::max(area.top, shell.height() - card.height() - insets.safeBottom -
                                         insets.keyboard - insets.bottom - kMiniCallMargin);
    return area;
}

QPointF clampMiniCallPosition(QPointF position, const MiniCallArea &area)
{
    return {std::clamp(position.x(), area.left, area.right),
            std::clamp(position.y(), area.top, area.bottom)};
}

QPointF miniCallStartPosition(const MiniCallArea &area)
{
    return {area.right, area.top};
}

QPointF snapMiniCallPosition(QPointF position, const MiniCallArea &area)
{
    const QPointF clamped = clampMiniCallPosition(position, area);
    // For an area from 12 to 508 the middle is 260: x = 260 goes to the left edge, 261 to the
    // right.
    const double middle = area.left + (area.right - area.left) / 2;
    return {clamped.x() > middle ? area.right : area.left, clamped.y()};
}

} // namespace quillora
