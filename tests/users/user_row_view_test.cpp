// How a person reads in rows: initials, avatar colour, the e-mail line and the presence line,
// with the calendar-day wording checked in fixed zones and across daylight-saving changes.

#include "core/util/identity_color.h"
#include "features/users/presentation/user_row_view.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <ctime>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

// Builds person records in memory and checks the strings, colour and row values that UserRowView
// derives from them. Tables of cases drive several of the tests: text() turns a nullable C string
// into an optional, rowPerson() makes the record, and the view's answer is compared with the
// expected column. Presence checks build both the current moment and the last-seen moment with
// at() in a named zone, so the wall clock plays no part. The test of the default zone changes the
// process-wide TZ variable and has to put it back before it ends.
WorkspaceUser rowPerson(std::optional<QString> displayName, std::optional<QString> email = {})
{
    WorkspaceUser user;
    user.id = QStringLiteral("u1");
    user.displayName = std::move(displayName);
    user.email = std::move(email);
    return user;
}

// A null pointer becomes an absent value while "" or " " becomes a present one, so a table can
// tell a missing name from a blank one.
std::optional<QString> text(const char *value)
{
    return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

// The fields are wall-clock time in the given zone, so the same numbers name different instants in
// different zones.
Instant at(const QTimeZone &zone, int year, int month, int day, int hour, int minute,
           int second = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second), zone));
}

TEST(UserRowView, Initials)
{
    const struct {
        const char *displayName;
        const char *email;
        const char *initials;
    } cases[] = {
        {"Анна Смирнова", nullptr, "АС"},
        {"анна", nullptr, "АН"},
        {"анна мария смирнова", nullptr, "АМ"},
        {"Иван-Петров", nullptr, "ИП"},
        {"  anna_smith  ", nullptr, "AS"},
        {"...", nullptr, "?"},
        {"-_@.", "x@y.z", "?"},
        {nullptr, nullptr, "?"},        // the title is "Без имени", the person is anonymous
        {"   ", " ", "?"},
        {nullptr, "ivan.petrov@mail.ru", "IP"},
        {"Я", nullptr, "Я"},
        {"👩‍💻 Кодер", nullptr, "👩‍💻К"},
        {"👨‍👩‍👧ab", nullptr, "👨‍👩‍👧A"},
        {"👍🏽", nullptr, "👍🏽"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.displayName ? c.displayName : "<none>");
        EXPECT_EQ(UserRowView(rowPerson(text(c.displayName), text(c.email))).initials(),
                  QString::fromUtf8(c.initials));
    }
}

TEST(UserRowView, AvatarColourIsTheIdentityColourOfTheId)
{
    // The name stays the same while the id changes, and the expected value comes from
    // identityColor() itself, so the link to the id is pinned and not particular colours. The
    // empty id has to work as well.
    for (const char *id : {"u1", "u2", "abc", ""}) {
        WorkspaceUser user = rowPerson(QStringLiteral("Анна"));
        user.id = QString::fromLatin1(id);
        EXPECT_EQ(UserRowView(user).avatarColor().rgba(), identityColor(user.id)) << id;
    }
}

TEST(UserRowView, SubtitleIsTheEmailWhenItDiffersFromTheTitle)
{
    // A null subtitle stands for an absent optional, not an empty string. The e-mail is trimmed
    // before it is shown, and a blank name makes the e-mail the title, which leaves nothing for
    // the second line.
    const struct {
        const char *displayName;
        const char *email;
        const char *subtitle;
    } cases[] = {
        {"Анна", "anna@example.com", "anna@example.com"},
        {"Анна", "  anna@example.com ", "anna@example.com"},
        {nullptr, "anna@example.com", nullptr}, // the title is the e-mail
        {" ", "anna@example.com", nullptr},
        {"Анна", "   ", nullptr},
        {"Анна", nullptr, nullptr},
        {"anna@example.com", "anna@example.com", nullptr},
        {"Anna@example.com", "anna@example.com", "anna@example.com"}, // exact comparison
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.displayName ? c.displayName : "<none>");
        EXPECT_EQ(UserRowView(rowPerson(text(c.displayName), text(c.email))).subtitle(),
                  text(c.subtitle));
    }
}

// One person at one moment with two expected texts: fresh when the view is asked with false, stale
// when it is asked with true.
struct PresenceCase {
    PresenceStatus presence;
    std::optional<Instant> lastSeenAt;
    const char *fresh;
    const char *stale;
};

// Both texts come from the same view, so the flag is the sole difference between the two checks.
void expectPresence(const PresenceCase &c, Instant now, const QTimeZone &zone)
{
    WorkspaceUser user = rowPerson(QStringLiteral("Анна"));
    user.presence = c.presence;
    user.lastSeenAt = c.lastSeenAt;
    const UserRowView view(user);
    EXPECT_EQ(view.presenceSubtitle(now, false, zone), QString::fromUtf8(c.fresh));
    EXPECT_EQ(view.presenceSubtitle(now, true, zone), QString::fromUtf8(c.stale));
}

TEST(UserRowView, PresenceSubtitleInAFixedZone)
{
    const QTimeZone zone("Europe/Moscow");
    // Without a usable zone the instants built below would mean nothing, so the test stops here.
    ASSERT_TRUE(zone.isValid());
    const Instant now = at(zone, 2026, 3, 9, 12, 0);
    // This is 10:00 on the same day. The busy and online rows use it to show that a last-seen time
    // does not change the text of a connected person.
    const Instant seen = now - 2h;
    // Offline and unknown people are described by their last-seen time. Less than five minutes ago
    // is "recently": 4 min 59 s qualifies, exactly 5 min already reads 11:55. A moment ahead of
    // now is never "recently": three minutes ahead reads today at 12:03, and tomorrow falls back
    // to the date form. Yesterday starts at its own 00:00, and older days show day and month
    // without the year, even for 2025.
    const PresenceCase cases[] = {
        {PresenceStatus::busy, std::nullopt, "Занят", "Последний статус: занят"},
        {PresenceStatus::busy, seen, "Занят", "Последний статус: занят"},
        {PresenceStatus::online, seen, "В сети", "Последний статус: в сети"},
        {PresenceStatus::away, std::nullopt, "Отошёл", "Последний статус: отошёл"},
        {PresenceStatus::offline, std::nullopt, "Не в сети", "Статус неизвестен"},
        {PresenceStatus::unknown, std::nullopt, "Не в сети", "Статус неизвестен"},
        {PresenceStatus::offline, now, "Был(а) в сети недавно", "Был(а) в сети недавно"},
        {PresenceStatus::offline, now - 4min - 59s, "Был(а) в сети недавно",
         "Был(а) в сети недавно"},
        {PresenceStatus::offline, now - 5min, "Был(а) в сети сегодня в 11:55",
         "Был(а) в сети сегодня в 11:55"},
        {PresenceStatus::unknown, now - 5min, "Был(а) в сети сегодня в 11:55",
         "Был(а) в сети сегодня в 11:55"},
        {PresenceStatus::offline, now + 3min, "Был(а) в сети сегодня в 12:03",
         "Был(а) в сети сегодня в 12:03"},
        {PresenceStatus::offline, at(zone, 2026, 3, 9, 0, 0), "Был(а) в сети сегодня в 00:00",
         "Был(а) в сети сегодня в 00:00"},
        {PresenceStatus::offline, at(zone, 2026, 3, 8, 23, 5), "Был(а) в сети вчера в 23:05",
         "Был(а) в сети вчера в 23:05"},
        {PresenceStatus::offline, at(zone, 2026, 3, 8, 0, 0), "Был(а) в сети вчера в 00:00",
         "Был(а) в сети вчера в 00:00"},
        {PresenceStatus::offline, at(zone, 2026, 3, 7, 9, 5), "Был(а) в сети 07.03 в 09:05",
         "Был(а) в сети 07.03 в 09:05"},
        {PresenceStatus::offline, at(zone, 2025, 12, 31, 23, 59), "Был(а) в сети 31.12 в 23:59",
         "Был(а) в сети 31.12 в 23:59"},
        {PresenceStatus::offline, at(zone, 2026, 3, 10, 8, 0), "Был(а) в сети 10.03 в 08:00",
         "Был(а) в сети 10.03 в 08:00"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        expectPresence(cases[i], now, zone);
    }
}

TEST(UserRowView, YesterdayIsTheCalendarDayBeforeAcrossDaylightSavingChanges)
{
    const QTimeZone zone("Europe/Berlin");
    ASSERT_TRUE(zone.isValid());
    // Days are compared by date, not by hours elapsed. In the third row, subtracting 24 hours from
    // midnight would wrongly take 23:30 of the 28th for yesterday. In the sixth, the two moments
    // lie 25 h 5 min apart and still count as yesterday.
    const struct {
        Instant now;
        Instant seen;
        const char *text;
    } cases[] = {
        // The day after the clocks went forward (29 March 2026, 02:00 → 03:00): today's
        // midnight minus 24 hours is 23:00 of the 28th, no midnight at all.
        {at(zone, 2026, 3, 30, 0, 30), at(zone, 2026, 3, 29, 1, 30), "Был(а) в сети вчера в 01:30"},
        {at(zone, 2026, 3, 30, 9, 0), at(zone, 2026, 3, 29, 23, 5), "Был(а) в сети вчера в 23:05"},
        {at(zone, 2026, 3, 30, 9, 0), at(zone, 2026, 3, 28, 23, 30), "Был(а) в сети 28.03 в 23:30"},
        // The day of the change itself, a 23-hour day.
        {at(zone, 2026, 3, 29, 12, 0), at(zone, 2026, 3, 28, 23, 5), "Был(а) в сети вчера в 23:05"},
        {at(zone, 2026, 3, 29, 12, 0), at(zone, 2026, 3, 29, 1, 59), "Был(а) в сети сегодня в 01:59"},
        // The day after the clocks went back (25 October 2026), a 25-hour day before it.
        {at(zone, 2026, 10, 26, 0, 10), at(zone, 2026, 10, 25, 0, 5), "Был(а) в сети вчера в 00:05"},
        {at(zone, 2026, 10, 26, 10, 0), at(zone, 2026, 10, 24, 23, 55), "Был(а) в сети 24.10 в 23:55"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        WorkspaceUser user = rowPerson(QStringLiteral("Анна"));
        user.presence = PresenceStatus::offline;
        user.lastSeenAt = cases[i].seen;
        EXPECT_EQ(UserRowView(user).presenceSubtitle(cases[i].now, false, zone),
                  QString::fromUtf8(cases[i].text));
    }
}

// Without a zone the system's local time counts: pinned through TZ for this test.
TEST(UserRowView, PresenceSubtitleUsesTheSystemZoneByDefault)
{
    const QByteArray saved = qgetenv("TZ");
    // qgetenv() alone cannot tell an unset TZ from an empty one, and the two may mean different
    // zones, so the flag decides how to restore.
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Asia/Tokyo");
    // Makes the C library read the changed variable; the second call after the restore does the
    // same for the old value.
    tzset();
    const QTimeZone tokyo("Asia/Tokyo");
    WorkspaceUser user = rowPerson(QStringLiteral("Анна"));
    user.presence = PresenceStatus::offline;
    user.lastSeenAt = at(tokyo, 2026, 3, 8, 23, 5);
    // The text is taken while TZ is still pinned. The zone matters here: 23:05 in Tokyo is 14:05
    // UTC, and 08:00 the next day is 23:00 UTC, so in UTC both would fall on one day.
    const QString text = UserRowView(user).presenceSubtitle(at(tokyo, 2026, 3, 9, 8, 0));
    if (hadTz)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    tzset();
    EXPECT_EQ(text, QStringLiteral("Был(а) в сети вчера в 23:05"));
}

TEST(UserRowView, RowCarriesTheValuesForQml)
{
    WorkspaceUser user = rowPerson(QStringLiteral(" Анна Смирнова "), QStringLiteral(" anna@x.ru "));
    user.presence = PresenceStatus::online;
    // A present but empty address must stay distinguishable from an absent one, hence the separate
    // hasAvatarUrl flag next to the empty string.
    user.avatarUrl = QString();
    user.jobTitle = QStringLiteral("  Дизайнер ");
    user.about = std::nullopt;
    // The epoch serves as the current time because the text for an online person does not depend
    // on it.
    const UserRow row = UserRowView(user).row(Instant::fromMillis(0));
    EXPECT_EQ(row.userId, "u1");
    EXPECT_EQ(row.title, "Анна Смирнова");
    EXPECT_EQ(row.initials, "АС");
    EXPECT_EQ(row.avatarColor.rgba(), identityColor("u1"));
    EXPECT_EQ(row.subtitle, "anna@x.ru");
    EXPECT_TRUE(row.hasAvatarUrl);
    EXPECT_EQ(row.avatarUrl, "");
    EXPECT_EQ(row.presence, "online");
    EXPECT_TRUE(row.online);
    EXPECT_EQ(row.presenceText, "В сети");
    EXPECT_EQ(row.email, "anna@x.ru");
    EXPECT_EQ(row.jobTitle, "Дизайнер");
    // An absent text reaches the row as an empty string.
    EXPECT_EQ(row.about, "");
}

} // namespace
