/*
 * Checks the pure functions behind the call screen: the tile grid, initials, the microphone meter,
 * duration and count texts, and the placement of the mini call card. They work on plain values
 * without a call or a room, so most tests are tables of inputs with expected results. The layout
 * functions build on one another: the card size feeds the allowed area, and the area bounds the
 * start, clamp and snap positions.
 */
#include "features/gazebos/presentation/call/gazebo_call_screen_rules.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillora {
namespace {

using namespace std::chrono_literals;

// Columns depend on the count alone: one, two and three people get as many columns, four get two
// rows of two, and the larger counts here stay at three. An empty call gives an all-zero grid.
TEST(ParticipantTileGridTest, ColumnsAndTileSizeByCountAndWidth)
{
    struct Case {
        int count;
        std::optional<double> width;
        ParticipantTileGrid grid;
    };
    const double unbounded = std::numeric_limits<double>::infinity();
    // A tile takes its share of the width after gaps of 12, held between 160 and 320. Three
    // columns in 700 give (700 - 24) / 3 = 225.33, two in 500 give 244, and two in 300 would give
    // 144 and are raised to 160. A missing, infinite or NaN width falls back to a fixed size, 320
    // for one person and 160 for more.
    const Case cases[] = {
        {1, std::nullopt, {1, 320, 180}}, {1, unbounded, {1, 320, 180}},
        {1, 300, {1, 300, 180}},          {1, 700, {1, 320, 180}},
        {1, 1280, {1, 320, 180}},         {2, std::nullopt, {2, 160, 180}},
        {2, 300, {2, 160, 180}},          {2, 700, {2, 320, 180}},
        {2, 500, {2, 244, 180}},          {3, std::nullopt, {3, 160, 180}},
        {3, 300, {3, 160, 180}},          {3, 700, {3, 225.33333333333334, 180}},
        {3, 1280, {3, 320, 180}},         {4, 300, {2, 160, 180}},
        {4, 700, {2, 320, 180}},          {4, 1280, {2, 320, 180}},
        {5, 300, {3, 160, 180}},          {5, 700, {3, 225.33333333333334, 180}},
        {7, 1280, {3, 320, 180}},         {7, std::nullopt, {3, 160, 180}},
        {25, 700, {3, 225.33333333333334, 180}}, {25, 1280, {3, 320, 180}},
        {25, std::numeric_limits<double>::quiet_NaN(), {3, 160, 180}},
        {0, 1280, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        // The -1 in the trace stands for a missing width.
        SCOPED_TRACE(testing::Message() << c.count << " × " << c.width.value_or(-1));
        const ParticipantTileGrid grid = participantTileGrid(c.count, c.width);
        EXPECT_EQ(grid.columns, c.grid.columns);
        EXPECT_DOUBLE_EQ(grid.tileWidth, c.grid.tileWidth);
        EXPECT_DOUBLE_EQ(grid.tileHeight, c.grid.tileHeight);
    }
}

TEST(ParticipantInitialsTest, SplitsAtSeparatorsByUserPerceivedCharacters)
{
    struct Case {
        const char *name;
        const char *tile;
        const char *speaker;
    };
    // Tile initials also split at hyphens, dots and the at sign, speaker initials at spaces:
    // "Анна-Мария" gives "АМ" and "АН". A single word gives its first two characters. The letter e
    // with a combining accent is two code points but one character, so it must not be cut apart. A
    // name without usable characters gives a question mark.
    const Case cases[] = {
        {"Анна-Мария", "АМ", "АН"},
        {"иван", "ИВ", "ИВ"},
        {"  ", "?", "?"},
        {"-@._ ", "?", "-@"},
        {"anna.smith@example.com", "AS", "AN"},
        {"Пётр Иванович Сидоров", "ПИ", "ПИ"},
        {"e\u0301lodie", "E\u0301L", "E\u0301L"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(participantTileInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.tile));
        EXPECT_EQ(speakerInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.speaker));
    }
    // The leading space is skipped and the letter is put in upper case.
    EXPECT_EQ(firstInitial(QStringLiteral(" ольга")), QStringLiteral("О"));
    EXPECT_EQ(firstInitial(QStringLiteral(" ")), QStringLiteral("?"));
}

TEST(MicrophoneMeterTest, LevelTimesFiveWithinRange)
{
    // The level is multiplied by five and clamped to 0 to 1. For 0.165 the bar shows 0.825, and
    // 82.5 % is rounded up to 83 in the text.
    const struct {
        double level;
        double shown;
        const char *name;
    } cases[] = {{0, 0, "Уровень микрофона 0 %"},     {0.1, 0.5, "Уровень микрофона 50 %"},
                 {0.2, 1, "Уровень микрофона 100 %"}, {0.9, 1, "Уровень микрофона 100 %"},
                 {-1, 0, "Уровень микрофона 0 %"},    {0.165, 0.825, "Уровень микрофона 83 %"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_DOUBLE_EQ(microphoneMeterLevel(c.level), c.shown);
        // The text takes the scaled level. Passing the raw 0.1 would announce 10 % instead of 50
        // %.
        EXPECT_EQ(microphoneMeterAccessibleName(microphoneMeterLevel(c.level)),
                  QString::fromUtf8(c.name));
    }
    // The two checks pin the threshold between 0.16 * 5 = 0.8 and 0.165 * 5 = 0.825.
    EXPECT_GT(microphoneMeterLevel(0.165), kMicrophoneMeterDangerAbove);
    EXPECT_LT(microphoneMeterLevel(0.16), kMicrophoneMeterDangerAbove);
}

TEST(CallTextsTest, DurationAndCountLine)
{
    EXPECT_EQ(formatCallDuration(5s), QStringLiteral("00:05"));
    EXPECT_EQ(formatCallDuration(59min + 59s), QStringLiteral("59:59"));
    // The hours field appears from one full hour on. It doesn't roll over into days, so 26 hours
    // stay 26, and a negative duration is shown as zero.
    EXPECT_EQ(formatCallDuration(1h), QStringLiteral("01:00:00"));
    EXPECT_EQ(formatCallDuration(26h + 3min + 7s), QStringLiteral("26:03:07"));
    EXPECT_EQ(formatCallDuration(-3s), QStringLiteral("00:00"));

    // Russian has three plural forms. The last digit alone doesn't decide: 21 takes the form of 1,
    // but 11 takes the form of 5.
    const struct {
        int count;
        CaptureSourceKind kind;
        const char *line;
    } cases[] = {{1, CaptureSourceKind::screen, "1 экран"},
                 {2, CaptureSourceKind::screen, "2 экрана"},
                 {5, CaptureSourceKind::screen, "5 экранов"},
                 {11, CaptureSourceKind::screen, "11 экранов"},
                 {1, CaptureSourceKind::window, "1 окно"},
                 {2, CaptureSourceKind::window, "2 окна"},
                 {5, CaptureSourceKind::window, "5 окон"},
                 {21, CaptureSourceKind::window, "21 окно"}};
    for (const auto &c : cases)
        EXPECT_EQ(captureSourceCountLine(c.count, c.kind), QString::fromUtf8(c.line));
}

TEST(MiniCallLayoutTest, CardAreaClampAndSnap)
{
    // A roomy shell: 280 × 72 at the top-right corner with 12 margins.
    const QSizeF shell(1280, 720);
    const QSizeF card = miniCallCardSize(shell);
    EXPECT_EQ(card, QSizeF(280, 72));
    // The area bounds the card's top left corner, in the order left, right, top, bottom. Right is
    // 1280 - 280 - 12 = 988 and bottom is 720 - 72 - 12 = 636.
    const MiniCallArea area = miniCallAllowedArea(shell, card, {});
    EXPECT_EQ(area, (MiniCallArea{12, 988, 12, 636}));
    EXPECT_EQ(miniCallStartPosition(area), QPointF(988, 12));

    // Insets: the larger of the safe top and the shell's top inset; the bottom ones add up.
    const MiniCallArea inset =
        miniCallAllowedArea(shell, card, MiniCallInsets{20, 4, 100, 58, 68});
    // The larger of 20 and 58 plus the margin of 12 gives 70. Adding both top insets would count
    // the same strip twice.
    EXPECT_EQ(inset.top, 70);
    EXPECT_EQ(inset.bottom, 720 - 72 - 4 - 100 - 68 - 12);

    // Narrower than 304: the card is the width minus 24.
    EXPECT_EQ(miniCallCardSize({300, 720}), QSizeF(276, 72));
    // A tiny shell never turns the area inside out.
    const QSizeF tiny(20, 30);
    // Both sides lose 24 and stop at zero: 20 - 24 gives 0 and 30 - 24 gives 6.
    const QSizeF tinyCard = miniCallCardSize(tiny);
    EXPECT_EQ(tinyCard, QSizeF(0, 6));
    // The top inset of 40 exceeds the whole height of 30. Plain arithmetic would put top at 52 and
    // bottom at 12, so the function has to keep them in order.
    const MiniCallArea tinyArea = miniCallAllowedArea(tiny, tinyCard, MiniCallInsets{40, 0, 0, 0, 0});
    EXPECT_GE(tinyArea.right, tinyArea.left);
    EXPECT_GE(tinyArea.bottom, tinyArea.top);

    // Clamp and snap; the exact middle goes left.
    EXPECT_EQ(clampMiniCallPosition({-50, 900}, area), QPointF(12, 636));
    // The middle is 12 + 976 / 2 = 500. A card at 500 goes left and one at 500.5 goes right.
    const double middle = 12 + (988 - 12) / 2.0;
    EXPECT_EQ(snapMiniCallPosition({middle, 300}, area), QPointF(12, 300));
    EXPECT_EQ(snapMiniCallPosition({middle + 0.5, 300}, area), QPointF(988, 300));
    // Snapping also clamps: the height of -5 becomes 12, while x lands on the right edge.
    EXPECT_EQ(snapMiniCallPosition({2000, -5}, area), QPointF(988, 12));
}

} // namespace
} // namespace quillora
