/*
 * Fills the fake server's state with people, invites and workspaces for the administration
 * screens, then keeps two parts of that state in step. The workspace state answers for members,
 * invites and lifecycle, while the sign-in state holds accounts and memberships, so a workspace
 * has to be written to both. Seeding runs members first, because the memberships are derived from
 * that list. Times are offsets from the demo clock, so ages and deadlines look the same whenever
 * the demo starts. After seeding, a callback carries later lifecycle changes over to the sign-in
 * state.
 */
#include "demo_admin.h"

#include "demo_text.h"

#include <chrono>

namespace quillora::test {

namespace {

using namespace std::chrono_literals;

Json isoText(Instant instant) { return Json(toStd(formatIso8601(instant))); }

const QString kDemoWorkspace = QStringLiteral("w1");
const QString kSecondWorkspace = QStringLiteral("w2");
const QString kGoingWorkspace = QStringLiteral("w3");
const QString kGateWorkspace = QStringLiteral("w4");

// Colleagues beyond the default seed's four, enough for a second page of the member list
// (the server gives fifty a page).
const char *const kMaleNames[] = {"Алексей", "Дмитрий", "Иван",  "Кирилл",
                                  "Максим",  "Никита",  "Павел", "Сергей"};
// Russian surnames agree in gender with the first name, so the lists are paired by gender. Eight
// names by three surnames, twice, give 48 people; with the seed's four and the closed account that
// is 53, just over one page of fifty.
const char *const kMaleSurnames[] = {"Волков", "Зайцев", "Лебедев"};
const char *const kFemaleNames[] = {"Алина",  "Екатерина", "Ирина", "Ксения",
                                    "Марина", "Ольга",     "Полина", "Софья"};
const char *const kFemaleSurnames[] = {"Волкова", "Зайцева", "Лебедева"};

// Presence of the generated colleagues, in turn.
const char *const kPresences[] = {"online", "offline", "away", "offline", "busy"};

// The serial decides everything but the name, so a run gives the same people again. Serial 10
// becomes m10 with presence 10 % 5 = 0, online and without a last-seen time; serial 11 becomes
// m11, offline and last seen 11 hours ago.
void addColleague(DemoWorkspace &demo, int serial, const QString &name)
{
    const QString id = QStringLiteral("m%1").arg(serial, 2, 10, QLatin1Char('0'));
    const Instant now = demo.clock.now();
    const char *presence = kPresences[static_cast<size_t>(serial) % std::size(kPresences)];
    const bool online = qstrcmp(presence, "online") == 0;
    demo.workspace.addMember(
        id, name, QStringLiteral("member"),
        Json{{"email", toStd(QStringLiteral("colleague%1@quillora.local").arg(serial))},
             {"presence",
              Json{{"status", presence},
                   {"lastSeenAt", online ? Json(nullptr) : isoText(now - std::chrono::hours(serial))}}}});
}

void seedMembers(DemoWorkspace &demo)
{
    // The default seed's people carry their own addresses; Вера administers the workspace.
    for (Json &member : demo.workspace.members) {
        const QString id = lenientString(member, "id").value_or(QString());
        // A member the user directory does not know keeps its entry as it is; a known user without
        // an address gets an explicit null.
        if (const Json *user = demo.users.user(id))
            member["email"] = user->value("email", Json(nullptr));
        if (id == u"u3")
            member["role"] = "admin";
    }
    // Someone whose access was closed ten days ago.
    demo.workspace.addMember(
        QStringLiteral("u6"), demoText("Евгений Соколов"), QStringLiteral("member"),
        Json{{"email", "evgeny@quillora.local"},
             {"status", "inactive"},
             {"deactivatedAt", isoText(demo.clock.now() - 24h * 10)},
             {"presence", Json{{"status", "offline"}, {"lastSeenAt", nullptr}}}});
    // One counter runs through both groups of loops, so the ids go from m10 to m57 without a
    // repeat. Starting at 10 also keeps them at two digits.
    int serial = 10;
    for (const char *surname : kMaleSurnames) {
        for (const char *name : kMaleNames)
            addColleague(demo, serial++, demoText(name) + u' ' + demoText(surname));
    }
    for (const char *surname : kFemaleSurnames) {
        for (const char *name : kFemaleNames)
            addColleague(demo, serial++, demoText(name) + u' ' + demoText(surname));
    }
}

void seedInvites(DemoWorkspace &demo)
{
    FakeWorkspaceState &workspace = demo.workspace;
    const Instant now = demo.clock.now();
    workspace.addInvite(QStringLiteral("inv-bearer"), {},
                        Json{{"label", toStd(demoText("Для стажёров"))},
                             {"createdAt", isoText(now - 24h)},
                             {"expiresAt", isoText(now + 24h * 6)}});
    workspace.addInvite(QStringLiteral("inv-email"), QStringLiteral("olga@partner.example"),
                        Json{{"createdAt", isoText(now - 2h)},
                             {"expiresAt", isoText(now + 24h * 7)}});
    workspace.addInvite(QStringLiteral("inv-multi"), {},
                        Json{{"label", toStd(demoText("Команда поддержки"))},
                             {"maxUses", 10},
                             {"usedCount", 2},
                             {"createdAt", isoText(now - 24h * 3)},
                             {"expiresAt", isoText(now + 24h * 11)}});
    // The expiry still lies five days ahead, so it is the stored state that closes this link, not
    // its age.
    workspace.addInvite(QStringLiteral("inv-revoked"), {},
                        Json{{"label", toStd(demoText("Старая ссылка"))},
                             {"state", "revoked"},
                             {"createdAt", isoText(now - 24h * 9)},
                             {"revokedAt", isoText(now - 24h * 4)},
                             {"expiresAt", isoText(now + 24h * 5)}});
    // The opposite case: no state is passed, only an expiry two days in the past.
    workspace.addInvite(QStringLiteral("inv-expired"), QStringLiteral("ivan@old-mail.example"),
                        Json{{"createdAt", isoText(now - 24h * 12)},
                             {"expiresAt", isoText(now - 24h * 2)}});
    // The link the demo's offer opens: a bearer link of its own, known by its token.
    workspace.addInvite(QStringLiteral("inv-offer"), {},
                        Json{{"label", toStd(demoText("Ссылка из письма"))},
                             {"createdAt", isoText(now - 24h)},
                             {"expiresAt", isoText(now + 24h * 7)}});
    // The value must be the id of the invite added just above, since the token leads to the invite
    // through it.
    workspace.inviteTokens.insert(QString::fromLatin1(kDemoOfferToken),
                                  QStringLiteral("inv-offer"));
}

// A workspace known to both the sign-in state and the lifecycle routes.
void addWorkspace(DemoWorkspace &demo, const QString &id, const QString &name,
                  std::optional<Duration> purgeIn)
{
    // An empty purgeIn means an active workspace, a value means one pending deletion that long
    // before its purge. Both stores get the same id, name and flag.
    demo.auth.addWorkspace(id, name, purgeIn.has_value());
    Json &lifecycle = demo.workspace.addWorkspace(id, name, purgeIn.has_value());
    if (!purgeIn)
        return;
    const Instant now = demo.clock.now();
    FakeWorkspace *signIn = demo.auth.workspace(id);
    // Deletion and purge lie exactly 30 days apart. With 12 days 5 hours left, the workspace was
    // deleted 17 days 19 hours ago.
    signIn->deletedAt = now - 24h * 30 + *purgeIn;
    signIn->purgeAt = now + *purgeIn;
    // Formatted from the sign-in values rather than computed again, so the two stores cannot
    // disagree.
    lifecycle["deletedAt"] = isoText(*signIn->deletedAt);
    lifecycle["purgeAt"] = isoText(*signIn->purgeAt);
}

void seedWorkspaces(DemoWorkspace &demo, const QString &password)
{
    const QString me = demo.accountId;
    // The demo workspace's people are its members for the sign-in state too, so it counts them.
    for (const Json &member : std::as_const(demo.workspace.members)) {
        const QString id = lenientString(member, "id").value_or(QString());
        // Members without a sign-in account, such as the generated colleagues, are skipped, and so
        // is the demo person.
        if (id != me && demo.auth.accountById(id))
            demo.auth.addMembership(id, kDemoWorkspace);
    }
    addWorkspace(demo, kSecondWorkspace, demoText("Студия «Север»"), std::nullopt);
    demo.auth.addMembership(me, kSecondWorkspace, QStringLiteral("owner"),
                            demoOwnerCapabilities());
    demo.auth.addMembership(QStringLiteral("u2"), kSecondWorkspace);
    addWorkspace(demo, kGoingWorkspace, demoText("Архив 2025"), 24h * 12 + 5h);
    demo.auth.addMembership(me, kGoingWorkspace, QStringLiteral("owner"), demoOwnerCapabilities());

    // The second account: its only workspace is going, so it signs in to the gate.
    const QString gate = demo.auth.addAccount(QString::fromLatin1(kDemoGateEmail), password,
                                              demoText("Нина Белова"));
    addWorkspace(demo, kGateWorkspace, demoText("Мастерская"), 24h * 5 + 3h);
    demo.auth.addMembership(gate, kGateWorkspace, QStringLiteral("owner"),
                            demoOwnerCapabilities());
}

} // namespace

// Used for the seeded owner memberships and for workspaces created while the demo runs, so a
// change here reaches both.
QStringList demoOwnerCapabilities()
{
    return {QStringLiteral("workspace.members.read"),
            QStringLiteral("workspace.members.role.write"),
            QStringLiteral("workspace.members.deactivate"),
            QStringLiteral("workspace.members.reactivate"),
            QStringLiteral("workspace.invites.read"),
            QStringLiteral("workspace.invites.write"),
            QStringLiteral("workspace.delete")};
}

void seedDemoAdministration(DemoWorkspace &demo, const QString &password)
{
    // sizeof counts the terminating null, hence the subtraction.
    static_assert(sizeof(kDemoOfferToken) - 1 == 43, "an invite token has 43 characters");
    seedMembers(demo);
    seedInvites(demo);
    // Must follow seedMembers: it walks the member list to create memberships.
    seedWorkspaces(demo, password);
}

void followDemoLifecycle(DemoWorkspace &demo)
{
    // The callback outlives this function, so it holds a pointer into demo instead of a reference
    // to a local; demo must live as long as the callback can fire.
    FakeAuthState *auth = &demo.auth;
    demo.workspace.onLifecycle = [auth](const Json &workspace, const QString &caller) {
        const QString id = lenientString(workspace, "id").value_or(QString());
        // A missing state compares unequal, so it counts as not pending.
        const bool going = lenientString(workspace, "state") == u"pending_deletion";
        FakeWorkspace *known = auth->workspace(id);
        // An id the sign-in state does not know can only be a new workspace here. It gets an owner
        // and returns early, with no deletion dates to copy.
        if (!known) {
            // Created: the creator owns it.
            auth->addWorkspace(id, lenientString(workspace, "name"));
            auth->addMembership(caller, id, QStringLiteral("owner"), demoOwnerCapabilities());
            return;
        }
        // Deletion and restoration share this path: a pending workspace takes its dates from the
        // JSON, a restored one has both cleared so no old deadline stays behind.
        known->pendingDeletion = going;
        known->deletedAt = going ? parseIso8601(lenientString(workspace, "deletedAt").value_or(QString()))
                                 : std::nullopt;
        known->purgeAt = going ? parseIso8601(lenientString(workspace, "purgeAt").value_or(QString()))
                               : std::nullopt;
    };
}

} // namespace quillora::test
