#include "core/time/instant.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(Iso8601, ReadsTheLenientForms)
{
    struct Case {
        const char *text;
        qint64 micros;
    };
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
    EXPECT_EQ(local->millis(), QDateTime(QDate(2026, 1, 2), QTime(0, 0)).toMSecsSinceEpoch());
    for (const char *bad : {"", "yesterday", "2026-13-01", "2026-01-02T25:00:00Z"})
        EXPECT_FALSE(parseIso8601(QString::fromLatin1(bad))) << bad;
}

TEST(Iso8601, WritesMillisAndMicrosWhenPresent)
{
    EXPECT_EQ(formatIso8601(Instant{1'767'323'045'000'000}), "2026-01-02T03:04:05.000Z");
    EXPECT_EQ(formatIso8601(Instant{1'767'323'045'123'000}), "2026-01-02T03:04:05.123Z");
    EXPECT_EQ(formatIso8601(Instant{1'767'323'045'123'456}), "2026-01-02T03:04:05.123456Z");
    EXPECT_EQ(formatIso8601(Instant{-1}), "1969-12-31T23:59:59.999999Z");
    EXPECT_EQ(Instant{-1}.millis(), -1);
}
