/*
 * Feeds small JSON replies and chosen times to the auth domain types and compares what they read,
 * decide and print. The session tests pass the current time in as an argument, from one fixed
 * instant, so nothing waits or depends on the machine's clock. The readers build on each other: a
 * signed-in reply yields a session and perhaps a context, and a context holds a user, a workspace
 * and memberships. Many broken replies are told apart by the exact text of their FormatException,
 * so rewording a message there means changing the test as well.
 */
#include "core/json/json.h"
#include "qt_printers.h"
#include "features/auth/domain/auth_state.h"
#include "features/auth/domain/email_start.h"
#include "features/auth/domain/otp_challenge.h"
#include "features/auth/domain/registration_proof.h"
#include "features/auth/domain/session.h"
#include "features/auth/domain/session_context.h"
#include "features/auth/domain/signed_in_session.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

// A fixed instant keeps the boundary cases exact to the microsecond.
const Instant kNow = Instant::fromMillis(1'767'225'600'000);

// Both times are counted from kNow, so the lifetime is remaining plus age: 6 h left at an age of 2
// h makes a session of 8 h. Without an age the session has no issue time, and its lifetime cannot
// be worked out.
Session sessionExpiringIn(Duration remaining, std::optional<Duration> age = std::nullopt)
{
    return Session{QStringLiteral("secret-token"), kNow + remaining,
                   age ? std::optional(kNow - *age) : std::nullopt};
}

// Returns the message so that a test can compare it in one line. If nothing is thrown, the
// placeholder text makes the comparison fail readably; an exception of another type passes through
// and fails the test.
QString formatError(const std::function<void()> &read)
{
    try {
        read();
    } catch (const FormatException &error) {
        return error.message();
    }
    return QStringLiteral("<no format error>");
}

} // namespace

// Two thresholds are tested. needsRenewal turns true at 300 s or less before expiry.
// shouldRenewNow is also true without an issue time, or once the age reaches a quarter of the
// lifetime, but at least 1800 s. For 8 h the quarter is 2 h and decides; for 1 h it is only 15
// min, so the floor of 30 min decides.
TEST(Session, RenewalTiming)
{
    struct Case {
        const char *name;
        Duration remaining;
        std::optional<Duration> age; // none: no issue time
        bool needsRenewal;
        bool shouldRenewNow;
    };
    const Case cases[] = {
        {"exactly 300 s left", 300s, 1min, true, true},
        {"301 s left", 301s, 1min, false, false},
        {"expired", -1s, 8h, true, true},
        {"8 h lifetime, age just under 2 h", 6h + 1us, 2h - 1us, false, false},
        {"8 h lifetime, age 2 h (a quarter)", 6h, 2h, false, true},
        {"1 h lifetime, age 29:59 (floor 1800 s)", 30min + 1s, 30min - 1s, false, false},
        {"1 h lifetime, age 30 min", 30min, 30min, false, true},
        {"1 h lifetime, age 15 min (a quarter, under the floor)", 45min, 15min, false, false},
        {"no issue time", 8h, std::nullopt, false, true},
        {"issued 7 h ago, expires in 1 h", 1h, 7h, false, true},
        {"issued 1 h ago, expires in 7 h", 7h, 1h, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Session session = sessionExpiringIn(c.remaining, c.age);
        EXPECT_EQ(session.needsRenewal(kNow), c.needsRenewal);
        EXPECT_EQ(session.shouldRenewNow(kNow), c.shouldRenewNow);
    }
    // The moment of expiry already counts as expired; a single microsecond before it does not.
    EXPECT_TRUE(sessionExpiringIn(0s).isExpired(kNow));
    EXPECT_FALSE(sessionExpiringIn(1us).isExpired(kNow));
    // The lifetime runs from issue to expiry, 2 h behind kNow plus 10 min ahead. Without an issue
    // time the age is empty rather than zero, which would pass for a session just issued.
    EXPECT_EQ(sessionExpiringIn(10min, 2h).lifetime(), std::optional<Duration>(2h + 10min));
    EXPECT_EQ(sessionExpiringIn(10min).age(kNow), std::nullopt);
}

TEST(Session, TextFormsNeverShowTheToken)
{
    const Session session{QStringLiteral("secret-token"),
                          *parseIso8601(QStringLiteral("2026-01-02T03:04:05Z")), kNow};
    EXPECT_EQ(session.toString(), QStringLiteral("Session(expiresAt: 2026-01-02T03:04:05.000Z)"));

    SessionContext context;
    context.workspace.id = QStringLiteral("w1");
    // Authenticated appears with and without a context, because the optional part is printed on a
    // path of its own.
    const AuthState states[] = {AuthUnknown{}, Unauthenticated{}, Authenticated{session, context},
                                Authenticated{session, std::nullopt},
                                WorkspaceMissing{session, {}}};
    for (const auto &state : states) {
        EXPECT_FALSE(describe(state).contains(QStringLiteral("secret"))) << describe(state).toStdString();
        // GoogleTest prints a state by a route separate from describe, and a failed assertion
        // would put that text into the test log, so both are searched for the token.
        EXPECT_FALSE(testing::PrintToString(state).find("secret") != std::string::npos);
    }
    EXPECT_EQ(describe(AuthState(Authenticated{session, context})),
              QStringLiteral("Authenticated(Session(expiresAt: 2026-01-02T03:04:05.000Z), "
                             "workspace: w1)"));
    EXPECT_EQ(testing::PrintToString(session), session.toString().toStdString());
}

TEST(Session, ReadsAReplyWithTheReadingTimeAsIssueTime)
{
    // The offset is taken off when reading: 08:00 at +02:00 is 06:00 in UTC. The reply carries no
    // issue time, so the reading time passed in becomes issuedAt.
    const Json reply = parseJson(R"({"sessionToken":"t1","expiresAt":"2026-01-01T08:00:00+02:00"})");
    const Session session = Session::fromJson(reply, kNow);
    EXPECT_EQ(session.token, QStringLiteral("t1"));
    EXPECT_EQ(session.expiresAt, *parseIso8601(QStringLiteral("2026-01-01T06:00:00Z")));
    EXPECT_EQ(session.issuedAt, kNow);

    // A missing token, an empty token, a missing expiry and an unreadable expiry all end in the
    // same message, so a caller cannot tell them apart by it.
    const char *broken[] = {
        R"({"expiresAt":"2026-01-01T00:00:00Z"})",
        R"({"sessionToken":"","expiresAt":"2026-01-01T00:00:00Z"})",
        R"({"sessionToken":"t"})",
        R"({"sessionToken":"t","expiresAt":"soon"})",
    };
    for (const char *text : broken) {
        SCOPED_TRACE(text);
        EXPECT_EQ(formatError([&] { Session::fromJson(parseJson(text), kNow); }),
                  QStringLiteral("session response without sessionToken/expiresAt"));
    }
}

// The choice goes in order: the reply's own workspace if it is active, then the preferred
// membership if it is active, then the first active membership. If none is active, the first
// membership is taken and hasActiveWorkspace is false; in the row with all pending this gives w1,
// not the reply's own w0.
TEST(SessionContext, ChoosesTheActiveWorkspace)
{
    struct Case {
        const char *name;
        const char *json;
        // The workspace id remembered by the caller. It is only a wish: a pending membership or an
        // active workspace in the reply overrides it.
        std::optional<QString> preferred;
        const char *workspaceId;
        bool hasActiveWorkspace;
        const char *role;
        // Entries that are not text are dropped, so the list "a", 1, "b" is read as a and b,
        // whereas a number given as an id or a role is turned into text.
        QSet<QString> capabilities;
    };
    const Case cases[] = {
        {"top workspace, no memberships",
         R"({"user":{"id":"u1"},"workspace":{"id":"w1"}})", std::nullopt, "w1", true, "member", {}},
        {"top workspace with role and capabilities",
         R"({"user":{"id":"u1"},"workspace":{"id":"w1"},"role":"admin","capabilities":["a",1,"b"]})",
         std::nullopt, "w1", true, "admin", {"a", "b"}},
        {"all pending deletion",
         R"({"user":{"id":"u1"},"workspace":{"id":"w0","state":"pending_deletion"},
             "memberships":[{"workspace":{"id":"w1","state":"pending_deletion"}},
                            {"workspace":{"id":"w2","state":"pending_deletion"}}]})",
         std::nullopt, "w1", false, "member", {}},
        {"preferred active membership that is not first",
         R"({"user":{"id":"u1"},"memberships":[
             {"workspace":{"id":"w1"},"role":"member","capabilities":["x"]},
             {"workspace":{"id":"w2"},"role":"owner","capabilities":["y"]}]})",
         QStringLiteral("w2"), "w2", true, "owner", {"y"}},
        {"preferred pending membership falls back to the first active",
         R"({"user":{"id":"u1"},"memberships":[
             {"workspace":{"id":"w1","state":"pending_deletion"}},
             {"workspace":{"id":"w2"},"role":"guest"}]})",
         QStringLiteral("w1"), "w2", true, "guest", {}},
        {"the reply's own active workspace wins over the preferred one",
         R"({"user":{"id":"u1"},"workspace":{"id":"w1"},"memberships":[
             {"workspace":{"id":"w1"}},{"workspace":{"id":"w2"},"role":"owner"}]})",
         QStringLiteral("w2"), "w1", true, "owner", {}},
        {"numbers become text",
         R"({"user":{"id":7},"workspace":{"id":42},"role":3})", std::nullopt, "42", true, "3", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SessionContext context = SessionContext::fromJson(parseJson(c.json), c.preferred);
        EXPECT_EQ(context.workspace.id, QString::fromUtf8(c.workspaceId));
        EXPECT_EQ(context.hasActiveWorkspace, c.hasActiveWorkspace);
        EXPECT_EQ(context.role, QString::fromUtf8(c.role));
        EXPECT_EQ(context.capabilities, c.capabilities);
    }
}

TEST(SessionContext, ReadsMembershipsCapabilitiesAndNoContext)
{
    const Json reply = parseJson(R"({"user":{"id":"u1","displayName":null,"email":"a@b.c",
        "emailVerified":true,"picture":null},"identitySubject":"sub",
        "memberships":[5,{"workspace":{"id":"w1","externalId":9,"name":"One","memberCount":"12"},
                           "role":null,"capabilities":"all"},
                        {"workspace":{"id":"w2","state":"pending_deletion",
                                      "deletedAt":"2026-01-01T00:00:00Z","memberCount":0},
                         "capabilities":["workspace.invites.read","workspace.members.read"]}]})");
    const SessionContext context = SessionContext::fromJson(reply, std::nullopt);
    // The bare 5 in the list is skipped without an error, which leaves two memberships. The index
    // checks below need this assertion to stop the test first if the count is wrong.
    ASSERT_EQ(context.memberships.size(), 2);
    EXPECT_EQ(context.user.email, QStringLiteral("a@b.c"));
    EXPECT_EQ(context.identitySubject, QStringLiteral("sub"));
    EXPECT_EQ(context.memberships[0].workspace.externalId, QStringLiteral("9"));
    // A count written as text is still read, 12 here, while the 0 of the second membership is
    // taken as no count at all.
    EXPECT_EQ(context.memberships[0].workspace.memberCount, 12);
    EXPECT_EQ(context.memberships[0].role, QStringLiteral("member"));
    // Capabilities that are not a list give an empty set, so the text "all" grants nothing.
    EXPECT_TRUE(context.memberships[0].capabilities.isEmpty());
    EXPECT_EQ(context.memberships[1].workspace.memberCount, std::nullopt);
    EXPECT_EQ(context.pendingMemberships().size(), 1);

    // Makes a context for the membership handed in: workspace and capabilities come from w2, while
    // the user and the list of memberships carry over unchanged. Writing invites is not among the
    // capabilities of w2, so that check must stay false.
    const SessionContext switched = context.activeIn(context.memberships[1]);
    EXPECT_EQ(switched.workspace.id, QStringLiteral("w2"));
    EXPECT_TRUE(switched.hasActiveWorkspace);
    EXPECT_TRUE(switched.canReadInvites());
    EXPECT_TRUE(switched.canAdministerMembers());
    EXPECT_FALSE(switched.canWriteInvites());
    EXPECT_EQ(switched.user, context.user);
    EXPECT_EQ(switched.memberships, context.memberships);

    // A user with no workspace and no membership is a valid reply here and gives an empty result,
    // while fromJson throws for a reply without either. A missing user is an error in both this
    // reader and the next check.
    EXPECT_EQ(SessionContext::maybeFrom(parseJson(R"({"user":{"id":"u1"},"memberships":[]})"),
                                        std::nullopt),
              std::nullopt);
    EXPECT_EQ(formatError([] { SessionContext::maybeFrom(parseJson("{}"), std::nullopt); }),
              QStringLiteral("session context without a user"));
    EXPECT_EQ(formatError([] {
                  SessionContext::fromJson(parseJson(R"({"user":{}})"), std::nullopt);
              }),
              QStringLiteral("session context without a workspace or a membership"));
    EXPECT_EQ(formatError([] {
                  // An object without a workspace is an error, unlike the bare number above, which
                  // is skipped.
                  SessionContext::fromJson(parseJson(R"({"user":{},"memberships":[{"role":"x"}]})"),
                                           std::nullopt);
              }),
              QStringLiteral("membership without a workspace"));
    // A field of the wrong type raises TypeError, not FormatException, so code that catches only
    // the latter does not handle it. Ids are treated more loosely: a number there becomes text.
    EXPECT_THROW(AuthUser::fromJson(parseJson(R"({"id":"u","emailVerified":"yes"})")), TypeError);
    EXPECT_THROW(AuthUser::fromJson(parseJson(R"({"id":"u","picture":1})")), TypeError);
}

TEST(Workspace, WritesItsJsonForm)
{
    Workspace active = Workspace::fromJson(parseJson(R"({"id":"w1","externalId":"e1","memberCount":3})"));
    // The comparison is on the written text, so the order of the keys counts. A missing name is
    // written as null, while the member count and the active state are left out.
    EXPECT_EQ(writeCompact(active.toJson()), R"({"id":"w1","externalId":"e1","name":null})");

    const Workspace pending = Workspace::fromJson(parseJson(
        R"({"id":"w2","externalId":"e2","name":"Two","state":"pending_deletion",
            "deletedAt":"2026-01-01T00:00:00Z","purgeAt":"not a time"})"));
    // The state is written only when deletion is pending. The unreadable purgeAt was dropped when
    // reading, so it does not come back, and deletedAt returns with milliseconds added.
    EXPECT_EQ(writeCompact(pending.toJson()),
              R"({"id":"w2","externalId":"e2","name":"Two","state":"pending_deletion",)"
              R"("deletedAt":"2026-01-01T00:00:00.000Z"})");
    // An unknown state is read as active instead of failing, and a count that is no number becomes
    // empty.
    EXPECT_EQ(Workspace::fromJson(parseJson(R"({"state":"archived"})")).state,
              WorkspaceState::Active);
    EXPECT_EQ(Workspace::fromJson(parseJson(R"({"memberCount":"many"})")).memberCount,
              std::nullopt);
}

// The display name is used first, and a blank one falls back to the part of the e-mail before the
// at sign. The text is split at spaces, hyphens, dots and underscores; two parts give their first
// letters, a single word its first two. So "anna-maria smith" gives AM from the first two parts,
// and the third is ignored. Separators alone give a question mark.
TEST(AuthUser, Initials)
{
    struct Case {
        std::optional<QString> displayName;
        std::optional<QString> email;
        const char *initials;
    };
    const Case cases[] = {
        {QStringLiteral("anna-maria smith"), std::nullopt, "AM"},
        {QStringLiteral("Иван"), std::nullopt, "ИВ"},
        {QStringLiteral("  "), QStringLiteral("olga.petrova@example.com"), "OP"},
        {QStringLiteral("\u00a0j\u00a0"), std::nullopt, "J"},
        {std::nullopt, QStringLiteral("x_y"), "XY"},
        {std::nullopt, std::nullopt, "?"},
        {QStringLiteral("._-"), std::nullopt, "?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.initials);
        // The extra parentheses keep the commas inside the braces from being read as separators
        // between macro arguments.
        EXPECT_EQ((AuthUser{QStringLiteral("u"), c.displayName, c.email}.initials()),
                  QString::fromUtf8(c.initials));
    }
}

TEST(SignInSteps, ReadTheirReplies)
{
    const EmailStart otp = EmailStart::fromJson(parseJson(
        R"({"next":"otp","challengeId":"c1","expiresAt":"2026-01-01T00:10:00Z","retryAfterSeconds":45})"));
    EXPECT_EQ(otp.next, EmailNextStep::Otp);
    ASSERT_TRUE(otp.challenge);
    EXPECT_EQ(otp.challenge->challengeId, QStringLiteral("c1"));
    EXPECT_EQ(otp.challenge->retryAfter, 45s);
    EXPECT_EQ(EmailStart::fromJson(parseJson(R"({"next":"password"})")).next, EmailNextStep::Password);
    // A step this client does not know is read as Unknown instead of throwing, so the caller has
    // to handle that value.
    EXPECT_EQ(EmailStart::fromJson(parseJson(R"({"next":"passkey"})")).next, EmailNextStep::Unknown);

    // Only a positive whole number is accepted as the delay, like the 45 above. Zero, a number in
    // quotes and a fraction fall back to 60 s without an error. The expiry here is a bare date,
    // which is accepted too.
    for (const char *retry : {R"(0)", R"("30")", R"(1.5)"}) {
        const auto json = parseJson(std::string(R"({"challengeId":"c","expiresAt":"2026-01-01","retryAfterSeconds":)")
                                    + retry + "}");
        EXPECT_EQ(OtpChallenge::fromJson(json).retryAfter, 60s) << retry;
    }
    EXPECT_EQ(formatError([] { OtpChallenge::fromJson(parseJson(R"({"challengeId":"c","expiresAt":"x"})")); }),
              QStringLiteral("challenge without challengeId/expiresAt"));
    EXPECT_EQ(formatError([] { RegistrationProof::fromJson(parseJson(R"({"expiresAt":"2026-01-01"})")); }),
              QStringLiteral("proof without registrationToken/expiresAt"));

    // One reply carries both halves: the token and expiry at the top level become the session, and
    // the nested object becomes the context. The reading time again serves as the issue time.
    const SignedInSession signedIn = SignedInSession::fromJson(
        parseJson(R"({"sessionToken":"t","expiresAt":"2026-01-02T00:00:00Z",
                      "session":{"user":{"id":"u1"},"workspace":{"id":"w1"}}})"),
        kNow);
    EXPECT_EQ(signedIn.session.issuedAt, kNow);
    ASSERT_TRUE(signedIn.context);
    EXPECT_EQ(signedIn.context->workspace.id, QStringLiteral("w1"));
    // A nested object with only a user still signs in, with an empty context. Leaving out the
    // nested object altogether is an error, as the next check shows.
    EXPECT_EQ(SignedInSession::fromJson(parseJson(R"({"sessionToken":"t","expiresAt":"2026-01-02",
                                                     "session":{"user":{"id":"u1"}}})"),
                                        kNow)
                  .context,
              std::nullopt);
    EXPECT_EQ(formatError([] {
                  SignedInSession::fromJson(parseJson(R"({"sessionToken":"t","expiresAt":"2026-01-02"})"),
                                            kNow);
              }),
              QStringLiteral("session response without a session object"));
}
