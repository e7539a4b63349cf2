// The pure rules of the recording screens as tables: the row labels, the time label, the
// speaker colour, the lane geometry, the active line and the poll delays.

#include "features/gazebos/recordings/recording_history_model.h"
#include "features/gazebos/recordings/recording_labels.h"
#include "features/gazebos/recordings/recording_player_lists.h"
#include "features/gazebos/recordings/recording_player_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

// The label uses the zone of the process, so the test sets a fixed zone and puts the former one
// back for the tests that run after it.
TEST(RecordingRules, DateLabelIsLocalWithTwoSpaces)
{
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "Asia/Almaty");
    // The C library keeps its own copy of the zone data; tzset() makes it read the changed
    // variable.
    tzset();
    // 2026-03-05 04:07 UTC is 09:07 in Almaty (UTC+5).
    const auto instant = parseIso8601(QStringLiteral("2026-03-05T04:07:00Z"));
    ASSERT_TRUE(instant);
    EXPECT_EQ(recordingDateLabel(*instant), QStringLiteral("05.03.2026  09:07"));
    // 18:59 UTC is 23:59 at UTC+5, the last minute of the year, so an offset that is too large
    // would show in the day, the month and the year.
    const auto late = parseIso8601(QStringLiteral("2026-12-31T18:59:00Z"));
    EXPECT_EQ(recordingDateLabel(*late), QStringLiteral("31.12.2026  23:59"));
    // qgetenv() gives an empty array for an unset variable, so an empty value is restored by
    // removing the variable.
    if (saved.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

// Every availability in the table has its own wording, including the unknown one, so a row is
// never left without a label.
TEST(RecordingRules, AvailabilityLabels)
{
    const std::pair<GazeboRecordingAvailability, const char *> cases[] = {
        {GazeboRecordingAvailability::pending, "Обрабатывается"},
        {GazeboRecordingAvailability::ready, "Готова"},
        {GazeboRecordingAvailability::partial, "Готова частично"},
        {GazeboRecordingAvailability::failed, "Недоступна"},
        {GazeboRecordingAvailability::expired, "Срок хранения истёк"},
        {GazeboRecordingAvailability::inaccessible, "Нет доступа"},
        {GazeboRecordingAvailability::unknown, "Неизвестный статус"},
    };
    for (const auto &[availability, label] : cases)
        EXPECT_EQ(recordingAvailabilityLabel(availability), QString::fromUtf8(label));
}

// Milliseconds are cut off and not rounded, so 999 is still 0:00. Minutes do not roll over into
// hours: 4530000 ms are 4530 s, which is 75 minutes and 30 seconds.
TEST(RecordingRules, TimeLabel)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "0:00"}, {999, "0:00"}, {65000, "1:05"}, {4530000, "75:30"}, {760000, "12:40"}};
    for (const auto &[ms, text] : cases)
        EXPECT_EQ(recordingTimeLabel(ms), QString::fromLatin1(text)) << ms;
}

// The colour is derived from the id alone, so a speaker keeps it between runs and screens.
TEST(RecordingRules, SpeakerColour)
{
    EXPECT_EQ(recordingSpeakerColor(QStringLiteral("abc")).rgba(), 0xFF5794FFu);
    EXPECT_EQ(recordingSpeakerColor(QStringLiteral("abc")), recordingSpeakerColor(QStringLiteral("abc")));
    // A long id wraps through the 31-bit mask the same way on every run.
    const QRgb table[] = {0xFF5794FF, 0xFF20B486, 0xFFFF8A4C, 0xFF9B6DFF, 0xFFE0528D, 0xFF18A6B8};
    const QRgb long_ = recordingSpeakerColor(QStringLiteral("00000000-0000-7000-8000-000000000042")).rgba();
    // For the long id the test asks just for some colour of the table, which would fail if the
    // index ever left its bounds.
    EXPECT_NE(std::find(std::begin(table), std::end(table), long_), std::end(table));
}

// These functions turn times into pixels. Ratios are held between 0 and 1, and a total of zero or
// less gives 0 instead of a division by it.
TEST(RecordingRules, RatioStretchAndPlayhead)
{
    EXPECT_EQ(recordingRatio(5, 0), 0);
    EXPECT_EQ(recordingRatio(5, -1), 0);
    EXPECT_EQ(recordingRatio(5, 10), 0.5);
    EXPECT_EQ(recordingRatio(20, 10), 1);
    EXPECT_EQ(recordingRatio(-3, 10), 0);
    const qint64 thirtyMinutes = 30 * 60 * 1000;
    // A stretch is a left edge and a width. Ten milliseconds in a lane of 600 px for 30 minutes
    // would be about 0.003 px, so the width is raised to 2 px, but never above the width of the
    // lane.
    struct Case {
        qint64 start, end, speechEnd;
        double width;
        RecordingStretch expected;
    } cases[] = {
        {0, 10, thirtyMinutes, 600, {0, 2}},                   // 10 ms stays 2 px wide
        {thirtyMinutes / 2, thirtyMinutes, thirtyMinutes, 600, {300, 300}},
        {0, thirtyMinutes * 2, thirtyMinutes, 600, {0, 600}},  // never wider than the lane
        {0, 10, thirtyMinutes, 1, {0, 1}},                     // a lane narrower than 2 px
        {0, 10, 0, 600, {0, 2}},                               // no speech end
    };
    for (const Case &c : cases)
        EXPECT_EQ(recordingStretch(c.start, c.end, c.speechEnd, c.width), c.expected)
            << c.start << " " << c.end << " " << c.width;
    EXPECT_EQ(recordingPlayhead(0, 1000, 200), 0);
    EXPECT_EQ(recordingPlayhead(500, 1000, 200), 100);
    // At the end the playhead stands at the width minus one, 199 of 200, so that it stays inside
    // the lane; positions past the end stay there too.
    EXPECT_EQ(recordingPlayhead(1000, 1000, 200), 199);
    EXPECT_EQ(recordingPlayhead(5000, 1000, 200), 199);
}

// The end is excluded so that, of two adjoining lines, just the later one is active at the shared
// moment.
TEST(RecordingRules, ActiveLineIncludesItsStartAndExcludesItsEnd)
{
    EXPECT_TRUE(recordingLineActive(1000, 2000, 1000));
    EXPECT_TRUE(recordingLineActive(1000, 2000, 1999));
    EXPECT_FALSE(recordingLineActive(1000, 2000, 2000));
    EXPECT_FALSE(recordingLineActive(1000, 2000, 999));
}

// The delay doubles from 2 s, and the fourth step, which would be 16 s, is held at 15 s. A count
// of 40 shows that the limit also holds far along the sequence.
TEST(RecordingRules, PollDelays)
{
    const std::pair<qint64, Duration> cases[] = {{0, 2s}, {1, 4s}, {2, 8s}, {3, 15s},
                                                 {4, 15s}, {40, 15s}};
    for (const auto &[count, delay] : cases)
        EXPECT_EQ(RecordingHistoryModel::pollDelay(count), delay) << count;
}

// Lanes are grouped by member id, not by name, and they stand in the order in which the members
// first speak.
TEST(RecordingRules, LanesByMemberInOrderOfFirstStretch)
{
    // Each segment lasts 100 ms, and the starts used below are 100 apart, so the stretches adjoin
    // without overlapping.
    const auto segment = [](const char *id, const char *member, const char *name, qint64 start) {
        RecordingSpeechSegment s;
        s.id = QString::fromLatin1(id);
        s.recordingId = QStringLiteral("r");
        s.memberUserId = QString::fromLatin1(member);
        s.speakerDisplayName = QString::fromUtf8(name);
        s.sessionStartMs = DecimalInteger(start);
        s.sessionEndMs = DecimalInteger(start + 100);
        return s;
    };
    // Two people of the same name are two lanes; a member's later name does not relabel it.
    const QList<RecordingLane> lanes = recordingLanes({segment("1", "u2", "Анна", 0),
                                                       segment("2", "u3", "Анна", 100),
                                                       segment("3", "u2", "Анна К.", 200)});
    ASSERT_EQ(lanes.size(), 2);
    EXPECT_EQ(lanes[0].memberUserId, QStringLiteral("u2"));
    EXPECT_EQ(lanes[0].displayName, QStringLiteral("Анна"));
    // The first and third segments share the member u2, so they form one lane, which keeps the
    // first name it was given.
    EXPECT_EQ(lanes[0].segments.size(), 2);
    EXPECT_EQ(lanes[1].memberUserId, QStringLiteral("u3"));
    // The text holds a number too large for 64 bits. The conversion stops at the largest qint64
    // value instead of wrapping to a wrong time.
    EXPECT_EQ(recordingMs(*DecimalInteger::fromText(QStringLiteral("99999999999999999999999"))),
              std::numeric_limits<qint64>::max());
}

} // namespace
