// The person record, its directory page and its copies.

#include "auth/qt_printers.h"
#include "features/users/domain/workspace_user_page.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Feeds JSON text to the person record and the directory page and checks the fields, defaults,
// failures and changed copies that come out. userOf() parses and reads in one step, and
// formatFailureOf() turns a FormatException into its message so that a table can compare it.
// Together the tests fix how strict reading is: a bad id or a wrongly typed text member rejects
// the record, while an odd presence or version falls back to a default. The copy tests rely on
// records being compared by value.
WorkspaceUser userOf(const char *json)
{
    return WorkspaceUser::fromJson(parseJson(json));
}

// Returns "<accepted>" when nothing is thrown, so input that should have failed shows up as a
// plain mismatch. Other exception types pass through and fail the test.
template<typename Read>
QString formatFailureOf(Read read)
{
    try {
        read();
    } catch (const FormatException &e) {
        return e.message();
    }
    return QStringLiteral("<accepted>");
}

} // namespace

TEST(WorkspaceUser, EveryMember)
{
    const WorkspaceUser user = userOf(
        R"({"id":"u1","displayName":"Анна Петрова","email":"anna@example.com",)"
        R"("emailVerified":true,"avatarUrl":"/a.png","role":"admin",)"
        R"("presence":{"status":"away","lastSeenAt":"2026-05-01T10:00:00+03:00"},)"
        R"("directChatId":"d1","firstName":"Анна","lastName":"Петрова","jobTitle":"Дизайнер",)"
        R"("about":"Рисую","profileVersion":7})");
    EXPECT_EQ(user.id, "u1");
    EXPECT_EQ(user.displayName, "Анна Петрова");
    EXPECT_EQ(user.email, "anna@example.com");
    EXPECT_TRUE(user.emailVerified);
    EXPECT_EQ(user.avatarUrl, "/a.png");
    EXPECT_EQ(user.role, "admin");
    EXPECT_EQ(user.presence, PresenceStatus::away);
    // The input says 10:00 at +03:00, which is 07:00 UTC: the offset is applied and instants are
    // compared, not texts.
    EXPECT_EQ(user.lastSeenAt, parseIso8601("2026-05-01T07:00:00Z"));
    EXPECT_EQ(user.directChatId, "d1");
    EXPECT_TRUE(user.hasDirectChatId);
    EXPECT_EQ(user.firstName, "Анна");
    EXPECT_EQ(user.lastName, "Петрова");
    EXPECT_EQ(user.jobTitle, "Дизайнер");
    EXPECT_EQ(user.about, "Рисую");
    EXPECT_EQ(user.profileVersion, 7);
    // The printed form holds the id and leaves out the name and e-mail.
    EXPECT_EQ(user.toString(), "WorkspaceUser(u1)");
}

TEST(WorkspaceUser, AbsentAndNullTakeTheirDefaults)
{
    // A missing member and a null one must give the same record. directChatId is absent from the
    // second text because there the two differ, which the end of this test checks.
    for (const char *json :
         {R"({"id":"u1"})",
          R"({"id":"u1","displayName":null,"email":null,"emailVerified":null,"avatarUrl":null,)"
          R"("role":null,"presence":null,"firstName":null,"lastName":null,"jobTitle":null,)"
          R"("about":null,"profileVersion":null})"}) {
        SCOPED_TRACE(json);
        const WorkspaceUser user = userOf(json);
        EXPECT_FALSE(user.displayName || user.email || user.avatarUrl || user.role
                     || user.lastName || user.jobTitle || user.about || user.directChatId);
        EXPECT_FALSE(user.emailVerified);
        EXPECT_EQ(user.presence, PresenceStatus::unknown);
        EXPECT_FALSE(user.lastSeenAt);
        EXPECT_FALSE(user.hasDirectChatId);
        // firstName is never absent but defaults to an empty string, unlike lastName, which stays
        // an empty optional.
        EXPECT_EQ(user.firstName, "");
        EXPECT_EQ(user.profileVersion, 0);
        EXPECT_EQ(user.title(), "Без имени");
        EXPECT_TRUE(user.isAnonymous());
    }
    const WorkspaceUser nullChat = userOf(R"({"id":"u1","directChatId":null})");
    EXPECT_FALSE(nullChat.directChatId);
    // Both forms leave the chat id empty; the flag alone tells that the member was present in the
    // reply.
    EXPECT_TRUE(nullChat.hasDirectChatId);
}

TEST(WorkspaceUser, LenientPresenceAndVersion)
{
    struct Case {
        const char *json;
        PresenceStatus presence;
        bool seen;
    };
    // Presence never rejects a record. The status must match exactly, so "Online" is unknown, and
    // a bare string instead of an object is ignored. The two parts are read independently: the
    // time "yesterday" is dropped while the offline status beside it is kept.
    const Case cases[] = {
        {R"({"id":"u","presence":"online"})", PresenceStatus::unknown, false},
        {R"({"id":"u","presence":{"status":"Online"}})", PresenceStatus::unknown, false},
        {R"({"id":"u","presence":{"status":"busy"}})", PresenceStatus::busy, false},
        {R"({"id":"u","presence":{"status":"online","lastSeenAt":"2026-01-01T00:00:00Z"}})",
         PresenceStatus::online, true},
        {R"({"id":"u","presence":{"status":"offline","lastSeenAt":"yesterday"}})",
         PresenceStatus::offline, false},
        {R"({"id":"u","presence":{"status":5,"lastSeenAt":17}})", PresenceStatus::unknown, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const WorkspaceUser user = userOf(c.json);
        EXPECT_EQ(user.presence, c.presence);
        EXPECT_EQ(user.lastSeenAt.has_value(), c.seen);
    }
    // Anything but a whole number counts as version 0 without a failure.
    for (const char *json : {R"({"id":"u","profileVersion":3.5})", R"({"id":"u","profileVersion":"3"})",
                             R"({"id":"u","profileVersion":true})"})
        EXPECT_EQ(userOf(json).profileVersion, 0) << json;
    EXPECT_TRUE(isConnected(PresenceStatus::online));
    EXPECT_TRUE(isConnected(PresenceStatus::busy));
    EXPECT_TRUE(isConnected(PresenceStatus::away));
    // Being away or busy still counts as connected; an unknown status is treated like offline.
    EXPECT_FALSE(isConnected(PresenceStatus::offline));
    EXPECT_FALSE(isConnected(PresenceStatus::unknown));
}

TEST(WorkspaceUser, MalformedRecordsAreFormatFailures)
{
    // Absent, empty, numeric and null ids end in the same failure; 42 is not converted to text.
    for (const char *json : {R"({})", R"({"id":""})", R"({"id":42})", R"({"id":null})"})
        EXPECT_EQ(formatFailureOf([&] { userOf(json); }), "user without an id") << json;
    // A member of the wrong JSON type makes the record malformed, naming the member.
    const struct {
        const char *json;
        const char *member;
    } wrongTypes[] = {
        {R"({"id":"u","displayName":5})", "displayName"},
        {R"({"id":"u","email":[]})", "email"},
        {R"({"id":"u","emailVerified":"true"})", "emailVerified"},
        {R"({"id":"u","directChatId":7})", "directChatId"},
        {R"({"id":"u","firstName":{}})", "firstName"},
        {R"({"id":"u","about":false})", "about"},
    };
    for (const auto &c : wrongTypes) {
        const QString failure = formatFailureOf([&] { userOf(c.json); });
        // The message has to begin with the member's name; the wording after it is left open.
        EXPECT_TRUE(failure.startsWith(QString::fromLatin1(c.member))) << c.json << " " << failure.toStdString();
    }
}

TEST(WorkspaceUser, TitleAndAnonymity)
{
    struct Case {
        const char *json;
        const char *title;
        bool anonymous;
    };
    // Values are trimmed before they are judged, so a blank name gives way to the e-mail. A
    // non-breaking space counts as blank too. The person is anonymous only when neither value has
    // visible text.
    const Case cases[] = {
        {R"({"id":"u","displayName":"  Анна  ","email":"a@x"})", "Анна", false},
        {R"({"id":"u","displayName":"   ","email":"  anna@example.com "})", "anna@example.com",
         false},
        {R"({"id":"u","displayName":"\u00A0","email":" "})", "Без имени", true},
        {R"({"id":"u","email":"b@x"})", "b@x", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const WorkspaceUser user = userOf(c.json);
        EXPECT_EQ(user.title(), QString::fromUtf8(c.title));
        EXPECT_EQ(user.isAnonymous(), c.anonymous);
    }
}

TEST(WorkspaceUser, CopiesAreEqualWhenNothingChanges)
{
    const WorkspaceUser user = userOf(
        R"({"id":"u","displayName":"Анна","avatarUrl":"/a","role":"member","profileVersion":4,)"
        R"("presence":{"status":"online","lastSeenAt":"2026-01-01T00:00:00Z"}})");

    // Passing no time keeps the old one, so the same status yields an equal record.
    EXPECT_EQ(user.withPresence(PresenceStatus::online), user);
    EXPECT_EQ(user.withPresence(PresenceStatus::online, user.lastSeenAt), user);
    const WorkspaceUser away = user.withPresence(PresenceStatus::away);
    EXPECT_NE(away, user);
    EXPECT_EQ(away.presence, PresenceStatus::away);
    EXPECT_EQ(away.lastSeenAt, user.lastSeenAt); // kept without a time
    // This is 21:00 UTC on 1 January, still later than the stored midnight, and it replaces the
    // stored time although the status is unchanged.
    const Instant later = *parseIso8601("2026-01-02T00:00:00+03:00");
    EXPECT_EQ(user.withPresence(PresenceStatus::online, later).lastSeenAt, later);

    EXPECT_EQ(user.withRole(QStringLiteral("member")), user);
    EXPECT_EQ(user.withRole(QStringLiteral("admin")).role, "admin");
    EXPECT_EQ(userOf(R"({"id":"u"})").withRole(QStringLiteral("member")).role, "member");

    // A profile is taken over only if its version is higher than the stored 4. Versions 4 and 3
    // leave the record as it was, so a late or repeated update cannot undo a newer one.
    EXPECT_EQ(user.withProfile(QStringLiteral("/b"), QStringLiteral("Аня"), 4), user);
    EXPECT_EQ(user.withProfile(QStringLiteral("/b"), QStringLiteral("Аня"), 3), user);
    // With version 5 an empty optional means "cleared", not "keep": name and avatar disappear.
    // This differs from withPresence(), where a missing time keeps the old value.
    const WorkspaceUser renamed = user.withProfile(std::nullopt, std::nullopt, 5);
    EXPECT_FALSE(renamed.displayName);
    EXPECT_FALSE(renamed.avatarUrl);
    EXPECT_EQ(renamed.profileVersion, 5);
    EXPECT_EQ(renamed.role, "member");
    EXPECT_EQ(renamed.presence, PresenceStatus::online);
}

TEST(WorkspaceUserPage, ItemsCursorAndMalformedPages)
{
    // Entries that are not objects are skipped, so four entries give two people. An object without
    // an id is stricter and rejects the page, as checked below.
    const auto page = WorkspaceUserPage::fromJson(
        parseJson(R"({"items":[{"id":"u1"},1,"u2",{"id":"u3"}],"nextCursor":"u:2"})"));
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[1].id, "u3");
    EXPECT_EQ(page.nextCursor, "u:2");
    // A missing cursor and a null one both mean that there is no further page.
    EXPECT_FALSE(WorkspaceUserPage::fromJson(parseJson(R"({"items":[]})")).nextCursor);
    EXPECT_FALSE(
        WorkspaceUserPage::fromJson(parseJson(R"({"items":[],"nextCursor":null})")).nextCursor);

    for (const char *json : {R"({})", R"({"items":null})", R"({"items":{"id":"u1"}})"})
        EXPECT_EQ(formatFailureOf([&] { WorkspaceUserPage::fromJson(parseJson(json)); }),
                  "user directory response without items")
            << json;
    EXPECT_EQ(formatFailureOf([] {
                  WorkspaceUserPage::fromJson(parseJson(R"({"items":[{"id":"u1"},{"name":"x"}]})"));
              }),
              "user without an id");
    // Any failure will do for a numeric cursor; its message is not pinned.
    EXPECT_NE(formatFailureOf([] {
                  WorkspaceUserPage::fromJson(parseJson(R"({"items":[],"nextCursor":2})"));
              }),
              "<accepted>");
}
