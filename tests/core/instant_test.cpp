/*
 * Pins the conversion between ISO 8601 text and an Instant, whose micros field counts microseconds
 * from the Unix epoch in UTC. Parsing gives an empty optional for text it cannot read. Writing is
 * checked on the same moments and on one before the epoch.
 */
#include "core/time/instant.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(Iso8601, ReadsTheLenientForms)
{
    struct Case {
        const char *text;
        qint64 micros;
    };
    // The two offset forms name the same moment as the first row: 05:04:05 at +02:00 and 01:04:05
    // at -0200 are both 03:04:05 UTC. A seventh fraction digit is cut off, not rounded, so
    // .1234567 gives 123456 microseconds.
    const Case cases[] = {
        {"2026-01-02T03:04:05Z", 1'767'323'045'000'000},
        {"2026-01-02T03:04:05.123Z", 1'767'323'045'123'000},
        {"2026-01-02T03:04:05.123456Z", 1'767'323'045'123'456},
        {"2026-01-02T03:04:05.1234567Z", 1'767'323'045'123'456},
        {"2026-01-02T05:04:05+02:00", 1'767'323'045'000'000},
        {"2026-01-02T01:04:05-0200", 1'767'323'045'000'000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseIso8601(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->micros, c.micros);
    }
    // Date only and no zone: local time.
    const auto local = parseIso8601("2026-01-02");
    ASSERT_TRUE(local);
    // The expected value is local midnight, so the check holds in whatever time zone the machine
    // uses.
    EXPECT_EQ(local->millis(), QDateTime(QDate(2026, 1, 2), QTime(0, 0)).toMSecsSinceEpoch());
    for (const char *bad : {"", "yesterday", "2026-13-01", "2026-01-02T25:00:00Z"})
        EXPECT_FALSE(parseIso8601(QString::fromLatin1(bad))) << bad;
}

// Six-digit years beyond what microseconds since the epoch can hold (about 292,000 years) are
// unreadable; the first of these once overflowed the conversion (found by fuzzing).
TEST(Iso8601, YearsBeyondTheRangeOfAnInstantAreUnreadable)
{
    for (const char *text : {"622006-02-06-01", "999999-12-31T23:59:59.999999Z",
                             "-999999-01-01T00:00:00Z", "+300000-01-01"})
        EXPECT_FALSE(parseIso8601(QString::fromLatin1(text))) << text;
    // A far year that still fits must be read, and a positive result shows that the sign did not
    // wrap.
    const auto farthest = parseIso8601(QStringLiteral("290000-01-01T00:00:00Z"));
    ASSERT_TRUE(farthest);
    EXPECT_GT(farthest->micros, 0);
}

TEST(Iso8601, WritesMillisAndMicrosWhenPresent)
{
    // Three fraction digits are written even when they are zero, and six only when the value is
    // not a whole number of milliseconds.
    EXPECT_EQ(formatIso8601(Instant{1'767'323'045'000'000}), "2026-01-02T03:04:05.000Z");
    EXPECT_EQ(formatIso8601(Instant{1'767'323'045'123'000}), "2026-01-02T03:04:05.123Z");
    EXPECT_EQ(formatIso8601(Instant{1'767'323'045'123'456}), "2026-01-02T03:04:05.123456Z");
    EXPECT_EQ(formatIso8601(Instant{-1}), "1969-12-31T23:59:59.999999Z");
    // Milliseconds are rounded down: -1 microsecond belongs to millisecond -1, while plain integer
    // division would give 0.
    EXPECT_EQ(Instant{-1}.millis(), -1);
}
