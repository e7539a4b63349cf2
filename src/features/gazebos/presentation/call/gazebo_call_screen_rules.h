#pragma once
// The call screen's pure rules: the tile grid, initials, the microphone level meter, the
// duration text, the capture count line, and where the mini call card may stand.

#include "core/time/instant.h"
#include "features/gazebos/call/gazebo_call_phase.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace quillora {

// --- participant tiles

inline constexpr double kParticipantTileGap = 12;
inline constexpr double kParticipantTileMinWidth = 160;
inline constexpr double kParticipantTileMaxWidth = 320;
inline constexpr double kParticipantTileMinHeight = 180;

struct ParticipantTileGrid {
    int columns = 0;
    double tileWidth = 0;
    double tileHeight = 0;
    bool operator==(const ParticipantTileGrid &) const = default;
};

// Columns: 1 for one person, 2 for two or four, else 3 (never more than the people); the tile
// width shares the width among the columns with 12 between them, kept within 160..320; the
// height is the larger of a 16:9 height and 180. An unbounded or unknown width counts as 320.
ParticipantTileGrid participantTileGrid(int count, std::optional<double> availableWidth);

// Initials of a tile: the trimmed name split at runs of blanks, "@", ".", "_" or "-"; no piece
// gives "?", one piece its first two user-perceived characters, more the first character of the
// first two pieces; upper case.
QString participantTileInitials(const QString &displayName);
// The same, split at blanks only (the mini call card's speaker).
QString speakerInitials(const QString &displayName);
// The first user-perceived character in upper case ("?" for a blank name).
QString firstInitial(const QString &displayName);

// --- the microphone level meter

inline constexpr double kMicrophoneMeterDangerAbove = 0.82;
// The level × 5, within 0..1.
double microphoneMeterLevel(double level);
// "Уровень микрофона N %".
QString microphoneMeterAccessibleName(double displayedLevel);

// --- texts

// "00:05", "59:59", "01:00:00": minutes and seconds, hours from one hour on; never negative.
QString formatCallDuration(Duration duration);

enum class CaptureSourceKind { screen, window };
// "1 экран", "2 экрана", "5 экранов"; "1 окно", "2 окна", "5 окон".
QString captureSourceCountLine(int count, CaptureSourceKind kind);

// --- the mini call card

struct MiniCallArea {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    bool operator==(const MiniCallArea &) const = default;
};

struct MiniCallInsets {
    double safeTop = 0;
    double safeBottom = 0;
    double keyboard = 0;
    double top = 0;    // the shell's top inset
    double bottom = 0; // the shell's bottom inset
};

inline constexpr double kMiniCallWidth = 280;
inline constexpr double kMiniCallHeight = 72;
inline constexpr double kMiniCallMargin = 12;

// min(280, W − 24) × min(72, H − 24), never below 0.
QSizeF miniCallCardSize(QSizeF shell);
// Where the card's top-left corner may stand; never turned inside out (right ≥ left,
// bottom ≥ top).
MiniCallArea miniCallAllowedArea(QSizeF shell, QSizeF card, const MiniCallInsets &insets);
QPointF clampMiniCallPosition(QPointF position, const MiniCallArea &area);
// The start: the area's top-right corner.
QPointF miniCallStartPosition(const MiniCallArea &area);
// After a drag: clamped, then to the right edge when right of the middle of the horizontal
// span, else (the exact middle included) to the left edge; the height stays.
QPointF snapMiniCallPosition(QPointF position, const MiniCallArea &area);

} // namespace quillora
