// The rules of the workspace screens as tables: the actions of a member card, the subtitles and
// labels with their plural forms, the invite card, the plausible e-mail, the shared mail link,
// the invite offer's phases, the switcher's offers, the creation's ready rule and the delete
// dialog's confirmation.

#include "core/time/instant.h"
#include "features/auth/domain/session_context.h"
#include "features/workspace/presentation/invite_card_view.h"
#include "features/workspace/presentation/invite_create_form.h"
#include "features/workspace/presentation/invite_offer_model.h"
#include "features/workspace/presentation/member_actions.h"
#include "features/workspace/presentation/workspace_creation_model.h"
#include "features/workspace/presentation/workspace_delete_dialog.h"
#include "features/workspace/presentation/workspace_glyphs.h"
#include "features/workspace/presentation/workspace_labels.h"
#include "features/workspace/presentation/workspace_switcher_model.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

// Fixed moment for the tests that need a clock, so the dates expected in the tables stay constant.
// A day earlier prints as 31.12 and six days later as 07.01, both in UTC.
const Instant kNow = Instant::fromMillis(1'767'225'600'000); // 2026-01-01T00:00:00Z

// Builds an active, inactive or unknown-status member for the action table. A null role leaves the
// member's role unset, which is a different case from a role string the rules don't recognise,
// such as "guest".
WorkspaceMember memberOf(const char *id, const char *role, WorkspaceMemberStatus status)
{
    WorkspaceMember member;
    member.user.id = QString::fromLatin1(id);
    member.user.displayName = QStringLiteral("Имя");
    if (role)
        member.user.role = QString::fromLatin1(role);
    member.status = status;
    return member;
}

// The session's user id is fixed to "me", so a member built with that id is the viewer looking at
// their own card, while "u2" is somebody else.
SessionContext sessionWith(const QStringList &capabilities)
{
    SessionContext session;
    session.user.id = QStringLiteral("me");
    for (const QString &capability : capabilities)
        session.capabilities.insert(capability);
    return session;
}

// Flattens the actions to their names in the order given, so joining them with commas lets one
// string check both which actions are offered and their order.
QStringList names(const QList<MemberAction> &actions)
{
    QStringList out;
    for (MemberAction action : actions)
        out << toName(action);
    return out;
}

// An action needs the right capability, role, status and target together. Role write covers both
// promote and demote, while role promote covers promotion alone. Acting on an admin's access also
// needs role write: an admin seen with promote and deactivate gets an empty list, whereas a member
// seen with the same two gets "promote,deactivate".
TEST(MemberActions, DecidedByRoleStatusSelfOwnerAndEachCapability)
{
    using S = WorkspaceMemberStatus;
    const QString write = QStringLiteral("workspace.members.role.write");
    const QString promote = QStringLiteral("workspace.members.role.promote");
    const QString deactivate = QStringLiteral("workspace.members.deactivate");
    const QString reactivate = QStringLiteral("workspace.members.reactivate");
    // The expected string holds the action names joined by commas, with an empty string for no
    // actions. The rows for the owner, oneself, an unknown role, no role and an unknown status
    // grant generous capabilities on purpose, so the empty result can come only from the member's
    // side.
    struct Case {
        const char *name;
        const char *id;
        const char *role;
        S status;
        QStringList capabilities;
        const char *expected;
    };
    const Case cases[] = {
        {"member, everything", "u2", "member", S::active, {write, deactivate, reactivate}, "promote,deactivate"},
        {"admin, everything", "u2", "admin", S::active, {write, deactivate}, "demote,deactivate"},
        {"admin without role write", "u2", "admin", S::active, {promote, deactivate}, ""},
        {"member, promote only", "u2", "member", S::active, {promote}, "promote"},
        {"member, promote and deactivate", "u2", "member", S::active, {promote, deactivate}, "promote,deactivate"},
        {"member, deactivate only", "u2", "member", S::active, {deactivate}, "deactivate"},
        {"member, nothing", "u2", "member", S::active, {}, ""},
        {"owner", "u2", "owner", S::active, {write, deactivate}, ""},
        {"oneself", "me", "admin", S::active, {write, deactivate}, ""},
        {"unknown role", "u2", "guest", S::active, {write, deactivate}, ""},
        {"no role", "u2", nullptr, S::active, {write, deactivate}, ""},
        {"unknown status", "u2", "member", S::unknown, {write, deactivate, reactivate}, ""},
        {"inactive member", "u2", "member", S::inactive, {write, deactivate, reactivate}, "reactivate"},
        {"inactive without reactivate", "u2", "member", S::inactive, {write, deactivate}, ""},
        {"inactive admin without role write", "u2", "admin", S::inactive, {reactivate}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SessionContext session = sessionWith(c.capabilities);
        EXPECT_EQ(names(memberActionsFor(&session, memberOf(c.id, c.role, c.status))).join(u','),
                  QString::fromLatin1(c.expected));
    }
    // With no session there is nobody to hold a capability, so even an ordinary active member gets
    // an empty list instead of a dereferenced null.
    EXPECT_TRUE(memberActionsFor(nullptr, memberOf("u2", "member", S::active)).isEmpty());
}

// An empty confirmTitle is the signal that the action runs without a question. Promote and
// reactivate leave it empty; demote and deactivate fill it with the member's name.
TEST(MemberActions, OnlyDemoteAndDeactivateAskFirst)
{
    EXPECT_TRUE(memberActionInfo(MemberAction::promote, "Борис").confirmTitle.isEmpty());
    EXPECT_TRUE(memberActionInfo(MemberAction::reactivate, "Борис").confirmTitle.isEmpty());
    const MemberActionInfo demote = memberActionInfo(MemberAction::demote, "Борис");
    EXPECT_EQ(demote.confirmTitle, QStringLiteral("Снять права у Борис?"));
    EXPECT_EQ(demote.confirmLabel, QStringLiteral("Снять права"));
    EXPECT_TRUE(demote.destructive);
    const MemberActionInfo deactivate = memberActionInfo(MemberAction::deactivate, "Борис");
    EXPECT_EQ(deactivate.confirmTitle, QStringLiteral("Отключить Борис?"));
    EXPECT_EQ(deactivate.menuText, QStringLiteral("Отключить доступ"));
}

// Russian has three count forms. A number ending in 1 takes the singular, one ending in 2 to 4 the
// second form, the rest the third, but endings 11 to 14 always take the third. So 21 gives
// "участник" and 22 "участника", while 11 and 111 give "участников".
TEST(MembersSubtitle, PluralFormsAndFurtherPages)
{
    const struct {
        qint64 count;
        const char *word;
    } cases[] = {{1, "участник"},    {3, "участника"},  {5, "участников"}, {11, "участников"},
                 {21, "участник"},   {22, "участника"}, {25, "участников"}, {111, "участников"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        const QString plain = QString::number(c.count) + u' ' + QString::fromUtf8(c.word);
        EXPECT_EQ(membersSubtitle(c.count, false), plain);
        // The flag for further pages appends a suffix after the whole phrase and does not change
        // the plural form: 21 becomes "21 участник и ещё".
        EXPECT_EQ(membersSubtitle(c.count, true), plain + QStringLiteral(" и ещё"));
    }
}

TEST(MemberCard, AccessClosedOnTheLocalDate)
{
    // The offset is given in seconds east of UTC, so a negative value lies to the west. 00:30
    // minus five hours is 19:30 on the previous day, which is why the same instant prints as 05.03
    // here and as 06.03 in UTC.
    const QTimeZone west(-5 * 3600);
    // 00:30 UTC on the 6th of March is still the 5th in a zone five hours west.
    const Instant justAfterMidnight = *parseIso8601(QStringLiteral("2026-03-06T00:30:00Z"));
    EXPECT_EQ(accessClosedLine(justAfterMidnight, west), QStringLiteral("Доступ закрыт 05.03"));
    EXPECT_EQ(accessClosedLine(justAfterMidnight, QTimeZone::utc()),
              QStringLiteral("Доступ закрыт 06.03"));
    // Without a closing time the line keeps its wording and drops the date, rather than printing a
    // made-up one.
    EXPECT_EQ(accessClosedLine(std::nullopt, west), QStringLiteral("Доступ закрыт"));
}

// The time left is cut down to whole days before the word is chosen: 53 h is two days and five
// hours, so it reads "2 дня". Under 24 hours no number is shown and the text speaks of the last
// day. A purge time already past switches both labels to the same final wording, and an unknown
// one leaves just the bare "Удаляется".
TEST(WorkspaceLabels, GoingAndRemainingByWholeDays)
{
    const struct {
        const char *name;
        std::optional<Duration> left;
        const char *going;
        const char *remaining;
    } cases[] = {
        {"none", std::nullopt, "Удаляется", "Удаляется"},
        {"23 h", 23h, "Удаляется — остался последний день", "Остался последний день"},
        {"26 h", 26h, "Удаляется — осталось 1 день", "Осталось 1 день"},
        {"2 d 5 h", 53h, "Удаляется — осталось 2 дня", "Осталось 2 дня"},
        {"5 d", 120h, "Удаляется — осталось 5 дней", "Осталось 5 дней"},
        {"11 d", 264h, "Удаляется — осталось 11 дней", "Осталось 11 дней"},
        {"22 d", 528h, "Удаляется — осталось 22 дня", "Осталось 22 дня"},
        {"past", -1min, "Удалено безвозвратно", "Удалено безвозвратно"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The table stores an offset from kNow, turned into an absolute purge time here. An empty
        // offset must stay an empty optional, because the labels treat an unknown time differently
        // from one that has passed.
        const std::optional<Instant> purge = c.left ? std::optional(kNow + *c.left) : std::nullopt;
        EXPECT_EQ(workspaceGoingLabel(purge, kNow), QString::fromUtf8(c.going));
        EXPECT_EQ(workspaceRemainingLabel(purge, kNow), QString::fromUtf8(c.remaining));
    }
}

// A name made of blanks counts as no name at all: both fall back to "Без названия" for the title
// and "?" for the initial. The initial is taken after trimming and is upper-cased, so " команда"
// gives "К".
TEST(WorkspaceLabels, TitleInitialRoleAndCount)
{
    EXPECT_EQ(workspaceTitle(QStringLiteral("  Команда ")), QStringLiteral("Команда"));
    EXPECT_EQ(workspaceTitle(QStringLiteral("   ")), QStringLiteral("Без названия"));
    EXPECT_EQ(workspaceTitle(std::nullopt), QStringLiteral("Без названия"));
    EXPECT_EQ(workspaceInitial(QStringLiteral(" команда")), QStringLiteral("К"));
    EXPECT_EQ(workspaceInitial(QStringLiteral(" ")), QStringLiteral("?"));
    EXPECT_EQ(workspaceInitial(std::nullopt), QStringLiteral("?"));
    // An emoji outside the BMP stays whole (a surrogate pair, and its modifier).
    EXPECT_EQ(workspaceInitial(QStringLiteral("🚀 Ракета")), QStringLiteral("🚀"));
    // The thumb and its skin tone are two code points, four UTF-16 units in all, yet one visible
    // character. Cutting after the first unit or the first code point would break the glyph or
    // lose the tone.
    EXPECT_EQ(workspaceInitial(QStringLiteral("👍🏽 Да")), QStringLiteral("👍🏽"));
    EXPECT_EQ(workspaceRoleLabel(QStringLiteral("owner")), QStringLiteral("Владелец"));
    EXPECT_EQ(workspaceRoleLabel(QStringLiteral("admin")), QStringLiteral("Администратор"));
    EXPECT_EQ(workspaceRoleLabel(QStringLiteral("member")), QStringLiteral("Участник"));
    EXPECT_EQ(workspaceRoleLabel(QStringLiteral("guest")), QStringLiteral("Гость"));
    // A role the client has no label for is shown as received, so a new role on the server still
    // produces a readable card.
    EXPECT_EQ(workspaceRoleLabel(QStringLiteral("auditor")), QStringLiteral("auditor"));
    EXPECT_EQ(workspaceCountText(2), QStringLiteral("2 пространства"));
    EXPECT_EQ(workspaceCountText(5), QStringLiteral("5 пространств"));
    EXPECT_EQ(workspaceCountText(21), QStringLiteral("21 пространство"));
    // 111 ends in 1 but its last two digits are 11, so it takes the third form, unlike 21 just
    // above.
    EXPECT_EQ(workspaceCountText(111), QStringLiteral("111 пространств"));
}

// The delete capability is placed on the membership and not on a session, so it can differ from
// one workspace to the next. Pending deletion and active are the two states the switcher rows are
// tested with.
WorkspaceMembership membershipOf(const char *id, bool pending, bool canDelete)
{
    WorkspaceMembership membership;
    membership.workspace.id = QString::fromLatin1(id);
    membership.workspace.state = pending ? WorkspaceState::PendingDeletion : WorkspaceState::Active;
    if (canDelete)
        membership.capabilities.insert(QStringLiteral("workspace.delete"));
    return membership;
}

// A row offers a switch when the workspace is active and not the current one, removal when it is
// active and the capability is present, and restoring when it is pending and the capability is
// present. Work in progress and a missing controller then take offers away.
TEST(SwitcherOffers, CurrentOrOtherPendingOrActiveBusyCapabilityAndASwitch)
{
    const std::optional<QString> none;
    const std::optional<QString> w1 = QStringLiteral("w1");
    const std::optional<QString> w2 = QStringLiteral("w2");
    // The row under test is w1 throughout, so an id of w1 in choosing or controllerBusy means this
    // row and w2 means another. A controller busy with w2 withdraws removal but still lets the
    // user switch, whereas a switch under way to w2 withdraws the offers here. Without a
    // controller, switching remains while removal and restoring do not.
    struct Case {
        const char *name;
        bool pending;
        bool canDelete;
        bool current;
        std::optional<QString> choosing;
        bool controller;
        std::optional<QString> controllerBusy;
        WorkspaceRowOffer expected;
    };
    const Case cases[] = {
        {"other active", false, true, false, none, true, none, {true, true, false, false}},
        {"current active", false, true, true, none, true, none, {false, true, false, false}},
        {"without the capability", false, false, false, none, true, none, {true, false, false, false}},
        {"pending", true, true, false, none, true, none, {false, false, true, false}},
        {"pending current", true, true, true, none, true, none, {false, false, true, false}},
        {"controller busy elsewhere", false, true, false, none, true, w2, {true, false, false, false}},
        {"controller busy here", true, true, false, none, true, w1, {false, false, false, true}},
        {"switching here", false, true, false, w1, true, none, {false, false, false, true}},
        {"switching elsewhere", true, true, false, w2, true, none, {false, false, false, false}},
        {"no controller", false, true, false, none, false, none, {true, false, false, false}},
        {"no controller, pending", true, true, false, none, false, none, {false, false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WorkspaceRowOffer offer = workspaceRowOffer(membershipOf("w1", c.pending, c.canDelete),
                                                          c.current, c.choosing, c.controller,
                                                          c.controllerBusy);
        // The four fields are compared one by one so that a failure names the offer that differs,
        // with the row's name added by the trace.
        EXPECT_EQ(offer.switchTo, c.expected.switchTo);
        EXPECT_EQ(offer.remove, c.expected.remove);
        EXPECT_EQ(offer.restore, c.expected.restore);
        EXPECT_EQ(offer.busy, c.expected.busy);
    }
}

// Makes an invite created a day before kNow and expiring six days after it. The state is set
// independently of these dates, so a row may be marked expired while its expiry still lies ahead.
// A revocation time is filled in just for the revoked state, one hour before kNow, which is still
// 31.12 in UTC.
WorkspaceInvite inviteOf(WorkspaceInviteState state, std::optional<qint64> maxUses, qint64 used)
{
    WorkspaceInvite invite;
    invite.id = QStringLiteral("i1");
    invite.state = state;
    invite.createdAt = kNow - 24h;
    invite.expiresAt = kNow + 24h * 6;
    invite.maxUses = maxUses;
    invite.usedCount = used;
    if (state == WorkspaceInviteState::revoked)
        invite.revokedAt = kNow - 1h;
    return invite;
}

// Sharing depends on the link being known, even for a revoked or expired invite. The sheet needs
// more: an active invite with uses left, plus either a known link or the write flag. So a
// multi-use invite without a link still opens for a writer, while a read-only viewer without a
// link gets nothing.
TEST(InviteCard, StateUsesAndLinkDecideDimmingLinesAndTheSheet)
{
    using St = WorkspaceInviteState;
    // The zone is passed explicitly because the invite dates fall on midnight UTC: in a zone to
    // the west, the expiry would print as 06.01 instead of 07.01.
    const QTimeZone utc = QTimeZone::utc();
    const std::optional<QString> link = QStringLiteral("https://quillora.example/invite#t");
    const InviteCardFlags write{false, false, false, false, true};
    // An absent maxUses marks a bearer link with no stated limit. Used once, it is dimmed but
    // keeps its "до" date and its sheet. With a limit, reaching it changes the date line to
    // "использована" and closes the sheet. The uses line appears for a multi-use invite partly
    // spent, 2 of 5, and not for one used up, 3 of 3.
    struct Case {
        const char *name;
        St state;
        std::optional<qint64> maxUses;
        qint64 used;
        bool linkKnown;
        InviteCardFlags flags;
        bool dimmed;
        const char *date;
        const char *uses;
        bool share;
        bool sheet;
    };
    const Case cases[] = {
        {"fresh bearer", St::active, std::nullopt, 0, true, write, false, "до 07.01", "", true, true},
        {"bearer used once", St::active, std::nullopt, 1, true, write, true, "до 07.01", "", true, true},
        {"single use, used", St::active, 1, 1, true, write, true, "использована", "", true, false},
        {"multi-use, used twice", St::active, 5, 2, false, write, false, "до 07.01", "Вошли 2 из 5", false, true},
        {"multi-use exhausted", St::active, 3, 3, true, write, true, "использована", "", true, false},
        {"revoked", St::revoked, std::nullopt, 0, true, write, true, "отозвана 31.12", "", true, false},
        {"expired", St::expired, std::nullopt, 0, true, write, true, "истекла 07.01", "", true, false},
        {"unknown", St::unknown, std::nullopt, 0, false, write, true, "создана 31.12", "", false, false},
        {"read only, link known", St::active, std::nullopt, 0, true, {}, false, "до 07.01", "", true, true},
        {"read only, no link", St::active, std::nullopt, 0, false, {}, false, "до 07.01", "", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const InviteCardView card = inviteCardView(inviteOf(c.state, c.maxUses, c.used), kNow,
                                                   c.linkKnown ? link : std::nullopt, c.flags, utc);
        EXPECT_EQ(card.dimmed, c.dimmed);
        EXPECT_EQ(card.dateLine, QString::fromUtf8(c.date));
        EXPECT_EQ(card.usesLine, QString::fromUtf8(c.uses));
        EXPECT_EQ(card.share, c.share);
        EXPECT_EQ(card.sheetOpens, c.sheet);
        // The icon is checked against the state the card worked out, not the one stored in the
        // invite, since the card may judge the invite expired by the clock.
        EXPECT_EQ(card.icon, card.state == St::active ? glyph::kLink : glyph::kLinkOff);
        EXPECT_EQ(card.link.isEmpty(), !c.linkKnown);
    }
}

// The title takes the label first, then the e-mail, then the bearer wording. The e-mail gets a
// line of its own only once a label has taken the title, so the address is not shown twice. The
// last check moves the clock eight days on, past the six-day expiry, while the stored state is
// still active.
TEST(InviteCard, TitleEmailLineProgressAndTheResentNote)
{
    WorkspaceInvite invite = inviteOf(WorkspaceInviteState::active, std::nullopt, 0);
    EXPECT_EQ(inviteCardView(invite, kNow, std::nullopt, {}).title,
              QStringLiteral("Ссылка на предъявителя"));
    invite.email = QStringLiteral("boris@example.com");
    InviteCardView card = inviteCardView(invite, kNow, std::nullopt, {false, false, true, true, true});
    EXPECT_EQ(card.title, QStringLiteral("boris@example.com"));
    EXPECT_TRUE(card.emailLine.isEmpty());
    EXPECT_TRUE(card.resentNote);
    EXPECT_TRUE(card.resend);
    invite.label = QStringLiteral("Для Бориса");
    // The second flag is the one that differs from the previous call: turning it on shows the
    // progress and suppresses the note that the invite was resent.
    card = inviteCardView(invite, kNow, std::nullopt, {false, true, true, true, true});
    EXPECT_EQ(card.title, QStringLiteral("Для Бориса"));
    EXPECT_EQ(card.emailLine, QStringLiteral("boris@example.com"));
    EXPECT_TRUE(card.progress);
    EXPECT_FALSE(card.resentNote) << "no note while another resend runs";
    // An invite whose expiry has passed is judged expired at the moment of the card.
    EXPECT_EQ(inviteCardView(invite, kNow + 24h * 8, std::nullopt, {}).state,
              WorkspaceInviteState::expired);
}

// The check is deliberately loose. After trimming, it wants something before the @ and a domain
// with a dot that is neither its first nor its last character. So "a@bc" fails for lack of a dot,
// and "a@b..c" passes.
TEST(InviteEmail, PlausibleAddressesAndTheKindLine)
{
    const struct {
        const char *email;
        bool plausible;
    } cases[] = {{"", false},       {"a@b.c", true},    {"@b.c", false},        {"a@.c", false},
                 {"a@b.", false},   {"a@bc", false},    {" a@b.c ", true},      {"a@", false},
                 {"a.b@c.d.e", true}, {"a@b..c", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.email);
        EXPECT_EQ(isPlausibleEmail(QString::fromUtf8(c.email)), c.plausible);
    }
    InviteCreateForm form;
    // The form accepts an empty address although isPlausibleEmail rejects it, because leaving the
    // field empty is how a bearer link is chosen.
    EXPECT_TRUE(form.canCreate()) << "an empty e-mail makes a bearer link";
    EXPECT_EQ(form.kindLine(), QStringLiteral("Ссылка на предъявителя"));
    form.setEmail(QStringLiteral("a@bc"));
    EXPECT_FALSE(form.canCreate());
    // The kind line reacts to the field being filled, not to the address being plausible, so it
    // already describes an invite by mail while creation is still refused.
    EXPECT_EQ(form.kindLine(), QStringLiteral("Уйдёт письмом, сработает только у него"));
    form.setEmail(QStringLiteral(" a@b.c "));
    form.setLabel(QStringLiteral("  "));
    EXPECT_TRUE(form.canCreate());
    // The result carries the trimmed address. A label of blanks is left out: looking it up yields
    // an invalid QVariant, which differs from an empty string.
    const QVariantMap result = form.result();
    EXPECT_EQ(result.value(QStringLiteral("email")).toString(), QStringLiteral("a@b.c"));
    EXPECT_FALSE(result.value(QStringLiteral("label")).isValid());
}

// The link holds characters that have a meaning of their own in a mailto URL: "&" would begin
// another field such as a recipient, "#" would cut off the token as a fragment, and "%0A" would
// decode to a line break. They have to be encoded so that the whole link stays inside the body.
TEST(InviteShare, TheMailBodyCarriesTheWholeLinkAndNothingElse)
{
    const QString link = QStringLiteral("https://quillora.example/invite?x=1&to=evil@example.com%0ABcc:x#tok");
    const QUrl url = inviteShareMailUrl(link);
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(url.path().isEmpty()) << "no recipient";
    const QString encoded = url.toString(QUrl::FullyEncoded);
    EXPECT_FALSE(encoded.contains(u'#'));
    EXPECT_EQ(encoded.count(u'&'), 0);
    // The one question mark left is the separator between mailto and its query; the link's own
    // must be encoded.
    EXPECT_EQ(encoded.count(u'?'), 1);
    // The percent sign itself is encoded, so "%0A" travels as "%250A" and one round of decoding
    // gives back the literal text "%0A", not a new line.
    EXPECT_TRUE(encoded.contains(QStringLiteral("%250A")));
    const QUrlQuery query(url);
    ASSERT_EQ(query.queryItems().size(), 1);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), link);
}

// Both the phase and the shown flag must allow the offer: a ready invite that is not shown yields
// the same empty content as an idle one. A preview without a name and no preview at all share the
// generic title. The invalid and failed phases ignore the workspace name and leave a single
// closing button.
TEST(InviteOffer, PhaseTable)
{
    using P = InviteInboxPhase;
    const InvitePreview named{QStringLiteral("Команда")};
    const InvitePreview unnamed{QString()};
    struct Case {
        const char *name;
        P phase;
        bool shown;
        std::optional<InvitePreview> preview;
        std::optional<QString> error;
        bool visible;
        const char *view;
        const char *title;
        const char *main;
        const char *second;
        bool enabled;
    };
    const Case cases[] = {
        {"idle", P::idle, true, std::nullopt, std::nullopt, false, "", "", "", "", true},
        {"hidden", P::ready, false, named, std::nullopt, false, "", "", "", "", true},
        {"previewing", P::previewing, true, std::nullopt, std::nullopt, true, "spinner", "", "", "", true},
        {"needs sign-in", P::needsSignIn, true, named, std::nullopt, true, "invitation", "Команда", "Войти", "Не сейчас", true},
        {"ready", P::ready, true, named, std::nullopt, true, "invitation", "Команда", "Присоединиться", "Отмена", true},
        {"ready, no name", P::ready, true, unnamed, std::nullopt, true, "invitation", "Рабочее пространство", "Присоединиться", "Отмена", true},
        {"ready, no preview", P::ready, true, std::nullopt, std::nullopt, true, "invitation", "Рабочее пространство", "Присоединиться", "Отмена", true},
        {"joining", P::joining, true, named, std::nullopt, true, "invitation", "Команда", "Присоединиться", "Отмена", false},
        {"invalid", P::invalid, true, named, std::nullopt, true, "problem", "Ссылка не работает", "Закрыть", "", true},
        {"failed", P::failed, true, named, QStringLiteral("Нет соединения"), true, "problem", "Не получилось", "Закрыть", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const InviteOfferContent content = inviteOfferContent(c.phase, c.shown, c.preview, c.error);
        EXPECT_EQ(content.visible, c.visible);
        EXPECT_EQ(content.view, QString::fromLatin1(c.view));
        EXPECT_EQ(content.title, QString::fromUtf8(c.title));
        EXPECT_EQ(content.mainLabel, QString::fromUtf8(c.main));
        EXPECT_EQ(content.secondLabel, QString::fromUtf8(c.second));
        EXPECT_EQ(content.mainEnabled, c.enabled);
        EXPECT_EQ(content.secondEnabled, c.enabled);
        // Joining is the one phase that marks the main button busy, and it disables both buttons,
        // so the invite can be neither accepted twice nor dismissed halfway.
        EXPECT_EQ(content.mainBusy, c.phase == P::joining);
    }
    // The failed phase shows the given error as its text and falls back to a general request to
    // try again when there is none.
    EXPECT_EQ(inviteOfferContent(P::failed, true, std::nullopt, std::nullopt).text,
              QStringLiteral("Попробуйте ещё раз."));
    EXPECT_EQ(inviteOfferContent(P::failed, true, std::nullopt, QStringLiteral("Нет соединения")).text,
              QStringLiteral("Нет соединения"));
    // The main button's key changes with the phase, since the same button leads to signing in or
    // to accepting.
    EXPECT_EQ(inviteOfferContent(P::needsSignIn, true, named, std::nullopt).mainKey,
              QStringLiteral("sign-in-for-invite"));
    EXPECT_EQ(inviteOfferContent(P::ready, true, named, std::nullopt).mainKey,
              QStringLiteral("accept-invite"));
}

// Length is measured after trimming and in UTF-16 units. 120 letters with three blanks around them
// are still ready. A rocket takes two units, so 60 of them make exactly 120 and pass, while 61
// make 122 and fail.
TEST(WorkspaceCreation, TheReadyRule)
{
    const QString exactly120 = QString(120, u'а');
    const QString emoji = QStringLiteral("🚀");
    const struct {
        const char *name;
        QString text;
        bool ready;
    } cases[] = {
        {"empty", QString(), false},
        {"blanks", QStringLiteral("   \t "), false},
        {"a name with blanks around", QStringLiteral("  Команда  "), true},
        {"exactly 120", exactly120, true},
        {"120 with blanks around", QStringLiteral("  ") + exactly120 + QStringLiteral(" "), true},
        {"121", exactly120 + u'б', false},
        {"61 non-BMP characters", emoji.repeated(61), false},
        {"60 non-BMP characters", emoji.repeated(60), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isWorkspaceNameReady(c.text), c.ready);
    }
}

// Both the typed text and the name are lower-cased, and blanks at the ends are dropped. Inner
// spacing and punctuation still count, so a doubled space or a missing final dot refuses the
// deletion. The placeholder title of an unnamed workspace can be typed like any name, but an empty
// field does not confirm it.
TEST(WorkspaceDeleteRules, ConfirmationByTrimmedLowerCase)
{
    const struct {
        const char *typed;
        const char *name;
        bool confirmed;
    } cases[] = {
        {"Команда Роста", "Команда Роста", true},
        {"команда роста", "Команда Роста", true},
        {"КОМАНДА РОСТА", "Команда Роста", true},
        {"  Команда Роста \t", "Команда Роста", true},
        {"Команда", "Команда Роста", false},
        {"Команда  Роста", "Команда Роста", false},
        {"Acme Inc.", "acme inc.", true},
        {"Acme Inc", "Acme Inc.", false},
        {"без НАЗВАНИЯ", "Без названия", true},
        {"", "Без названия", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(workspaceDeleteConfirmed(QString::fromUtf8(c.typed), QString::fromUtf8(c.name)),
                  c.confirmed);
    }
}

// The count includes the user, so the text speaks of one fewer: 2 gives "ещё 1 участнику" and 22
// gives 21, again in the singular, while 12 gives 11 and takes the plural. A count of 1 means
// nobody else is affected, so the sentence about consent is dropped. An unknown count falls back
// to wording without a number.
TEST(WorkspaceDeleteRules, FirstParagraphByTheOtherMembers)
{
    const struct {
        std::optional<qint64> count;
        const char *text;
    } cases[] = {
        {std::nullopt, "Пространство перестанет быть доступно всем, кто в нём состоит. Их согласия не спрашивают."},
        {1, "Пространство перестанет быть доступно. Кроме вас в нём никого нет."},
        {2, "Пространство перестанет быть доступно вам и ещё 1 участнику. Их согласия не спрашивают."},
        {6, "Пространство перестанет быть доступно вам и ещё 5 участникам. Их согласия не спрашивают."},
        {12, "Пространство перестанет быть доступно вам и ещё 11 участникам. Их согласия не спрашивают."},
        {22, "Пространство перестанет быть доступно вам и ещё 21 участнику. Их согласия не спрашивают."},
    };
    for (const auto &c : cases) {
        // The -1 merely labels the unknown count in the failure trace; the function itself
        // receives the empty optional.
        SCOPED_TRACE(c.count.value_or(-1));
        EXPECT_EQ(workspaceDeleteFirstParagraph(c.count), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(workspaceDeleteSecondParagraph(30),
              QStringLiteral("Чаты, файлы и беседки сохранятся 30 дней — всё это время удаление "
                             "можно отменить. После — безвозвратно."));
    WorkspaceDeleteForm form;
    form.setName(QStringLiteral("Команда"));
    // Zero members is impossible for a workspace the user belongs to, so the form treats it as
    // unknown and shows the text without a number instead of counting down to minus one.
    form.setMemberCount(0);
    EXPECT_EQ(form.title(), QStringLiteral("Удалить «Команда»?"));
    EXPECT_EQ(form.firstParagraph(), workspaceDeleteFirstParagraph(std::nullopt));
    EXPECT_FALSE(form.submit()) << "Enter before the name matches does nothing";
    // The trailing blank and the lower-case first letter are forgiven by the same comparison as
    // above, so submitting now succeeds.
    form.setText(QStringLiteral("команда "));
    EXPECT_TRUE(form.submit());
}

} // namespace
