// The member list store against the real client and the fake server, with events on a real
// realtime connection over the scripted transport, and every timer on fake clocks.

#include "features/workspace/data/http_workspace_admin_api.h"
#include "features/workspace/data/workspace_admin_store.h"
#include "realtime/realtime_harness.h"
#include "workspace_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// The list's own path. Commands go to paths below it, which the tests reach with a longer path or
// a pattern.
const QString kMembers = QStringLiteral("/v1/workspace/members");

// Puts the store between two fakes: pages and commands go through the real client to the server in
// `env`, events arrive over the realtime connection in `h`. The store's callbacks write to
// counters and lists here, so a test sees what it asked of the rest of the app. The search pause
// and the reconnect delay pass only when a test advances `h.clock`.
class AdminStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.state.addMember(QStringLiteral("u1"), QStringLiteral("Анна"), QStringLiteral("owner"));
        env.state.addMember(QStringLiteral("u2"), QStringLiteral("Борис"));
        env.state.addMember(QStringLiteral("u3"), QStringLiteral("Вера"), QStringLiteral("admin"));
        // Inactive from the start, so the default list holds u1 to u3 and this member shows up
        // under the inactive filter.
        env.state.addMember(QStringLiteral("u4"), QStringLiteral("Глеб"), QStringLiteral("member"),
                            {{"status", "inactive"}, {"deactivatedAt", "2026-01-01T00:00:00Z"}});
        h.connectReady();
        // The session and own id are read through callbacks when needed, so a test can reset
        // `session` or `me` after the store is built. A lost access without a reason is recorded
        // as "none" to keep it countable.
        store = std::make_unique<WorkspaceAdminStore>(
            api, [this] { return session; }, [this] { return me; },
            [this](std::optional<QString> reason) { accessLost.append(reason.value_or("none")); },
            [this]() -> QCoro::Task<> {
                ++sessionChecks;
                co_return;
            },
            [this]() -> QCoro::Task<> {
                ++ownRoleChecks;
                co_return;
            },
            h.rt(), h.clock);
        // Counts notifications, which lets a test prove that a call which changed nothing also
        // stayed silent.
        QObject::connect(store.get(), &WorkspaceAdminStore::changed, [this] { ++changes; });
    }
    // Runs before the fixture's members are destroyed, so faults a test left behind are cleared
    // while the server still exists.
    void TearDown() override { env.server.clearFaults(); }

    QStringList ids() const
    {
        QStringList out;
        for (const WorkspaceMember &member : store->members())
            out.append(member.id());
        return out;
    }
    // The member must be in the loaded list, as the result is dereferenced unchecked. Returning a
    // copy lets a test keep an old version and send a command with it later.
    WorkspaceMember held(const QString &id) const { return *store->member(id); }
    void load() { test::waitFor(store->load()); }
    int listRequests() const { return env.server.requestCount(kMembers); }
    // Reads the id from the newest matching request the server received; a request without one
    // gives an empty string. A request lost before the server does not appear here.
    QString lastCommandId() const
    {
        return lenientString(env.server.lastRequest(QStringLiteral("/v1/workspace/members/*"))
                                 ->jsonBody(),
                             "commandId")
            .value_or(QString());
    }
    // A realtime event with `data`; `envelope` members go beside it.
    void event(const char *type, Json data, Json envelope = Json::object())
    {
        // There are two versions in an event: this one belongs to the envelope and is 1 unless
        // `envelope` replaces it, while the member's version travels inside `data`.
        Json frame = {{"type", type}, {"version", 1}, {"data", std::move(data)}};
        for (auto it = envelope.begin(); it != envelope.end(); ++it)
            frame[it.key()] = it.value();
        h.serverSends(toQString(writeCompact(frame)));
    }
    void roleEvent(const char *memberId, qint64 version, const char *role, Json envelope = Json::object())
    {
        // `version` here is the member's; an envelope version has to be passed through `envelope`.
        event("workspace.member.role_changed",
              {{"memberId", memberId}, {"version", version}, {"role", role}}, std::move(envelope));
    }

    WorkspaceServer env;
    RealtimeHarness h;
    HttpWorkspaceAdminApi api{env.server.baseUrl(), env.client, env.clock};
    std::optional<QString> session = env.token;
    std::optional<QString> me = QStringLiteral("u1");
    QStringList accessLost;
    int sessionChecks = 0;
    int ownRoleChecks = 0;
    int changes = 0;
    // Declared last and so destroyed first, while the client, connection and counters it refers to
    // still exist.
    std::unique_ptr<WorkspaceAdminStore> store;
};

} // namespace

TEST_F(AdminStoreTest, LoadsTheFirstPageThenAppendsLaterPages)
{
    // With the three active members of SetUp this makes 63; u4 is inactive and does not count. Ids
    // are padded to two digits, p00 to p59.
    for (int i = 0; i < 60; ++i)
        env.state.addMember(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("Коллега %1").arg(i));
    EXPECT_EQ(store->phase(), WorkspaceMembersPhase::idle);
    // Holding the answer is what makes the loading phase observable before the page arrives.
    env.server.hold(kMembers);
    Pending<> loading(store->load());
    ASSERT_TRUE(env.server.waitForHeld(1));
    EXPECT_EQ(store->phase(), WorkspaceMembersPhase::loading);
    env.server.release();
    ASSERT_TRUE(loading.waitDone());
    EXPECT_EQ(store->phase(), WorkspaceMembersPhase::ready);
    EXPECT_EQ(store->members().size(), 50u);
    EXPECT_EQ(ids().first(), "u1");
    EXPECT_EQ(store->nextCursor(), "m:50");

    // Continues from "m:50" and appends the remaining 13 to the 50 already held.
    test::waitFor(store->loadMore());
    EXPECT_EQ(store->members().size(), 63u);
    EXPECT_FALSE(store->hasMore());
    EXPECT_FALSE(store->isLoadingMore());
    EXPECT_EQ(env.server.lastRequest(kMembers)->queryValue("cursor"), "m:50");

    test::waitFor(store->loadMore()); // the end: nothing more is asked for
    EXPECT_EQ(listRequests(), 2);
}

TEST_F(AdminStoreTest, NothingLoadsWithoutASession)
{
    // Without a session both calls must end before a request and before a notification; otherwise
    // the idle store would appear to be working.
    session.reset();
    load();
    // The member comes from the server's state because the store has loaded none to take it from.
    test::waitFor(store->changeRole(WorkspaceMember::fromJson(*env.state.member("u2")),
                                    WorkspaceRole::admin));
    EXPECT_EQ(store->phase(), WorkspaceMembersPhase::idle);
    EXPECT_TRUE(env.server.requests().isEmpty());
    EXPECT_EQ(changes, 0);
}

TEST_F(AdminStoreTest, SearchWaitsForAPauseAndSendsTheLastText)
{
    load();
    const int before = listRequests();
    // The pause is 300 ms and each new text restarts it. The second text comes at 200 ms, so the
    // request is due at 500 ms, not 300: at 499 ms there is still none.
    store->search(QStringLiteral("бо"));
    h.clock.advance(200ms);
    store->search(QStringLiteral("  бори "));
    // The trimmed text is visible at once, before the pause ends and before a request is made.
    EXPECT_EQ(store->query(), "бори");
    EXPECT_TRUE(store->isSearchActive());
    h.clock.advance(299ms);
    EXPECT_EQ(listRequests(), before);
    h.clock.advance(1ms);
    ASSERT_TRUE(env.server.waitForRequests(before + 1, kMembers));
    // The request reaching the server does not mean its answer has been applied, so the rows are
    // read after the store is ready again.
    ASSERT_TRUE(runUntil([&] { return store->phase() == WorkspaceMembersPhase::ready; }));
    EXPECT_EQ(env.server.lastRequest(kMembers)->queryValue("q"), "бори");
    EXPECT_EQ(ids(), QStringList{"u2"});

    // Taken before the repeated text, to show that it causes neither a request nor a notification.
    const int notified = changes;
    store->search(QStringLiteral("бори ")); // the same text once trimmed
    h.clock.advance(1s);
    drain();
    EXPECT_EQ(listRequests(), before + 1);
    EXPECT_EQ(changes, notified);

    store->search(QStringLiteral("zzz"));
    h.clock.advance(300ms);
    // No rows because of a search is a separate state from a list that is empty by itself, so
    // `isEmpty` stays false.
    ASSERT_TRUE(runUntil([&] { return store->hasNoResults(); }));
    EXPECT_FALSE(store->isEmpty());
}

TEST_F(AdminStoreTest, SwitchingTheFilterLoadsAtOnceAndCancelsAPendingSearch)
{
    load();
    // Leaves the search timer running. The filter switch does not wait for it but already sends
    // this text with the new status.
    store->search(QStringLiteral("гл"));
    test::waitFor(store->setFilter(WorkspaceMemberFilter::inactive));
    EXPECT_EQ(ids(), QStringList{"u4"});
    const auto request = env.server.lastRequest(kMembers);
    EXPECT_EQ(request->queryValue("status"), "inactive");
    EXPECT_EQ(request->queryValue("q"), "гл");
    // Counted before the clock passes the 300 ms pause; a timer still alive would add a second
    // request for the same text.
    const int requests = listRequests();
    h.clock.advance(1s); // the cancelled search timer does not fire
    drain();
    EXPECT_EQ(listRequests(), requests);

    test::waitFor(store->setFilter(WorkspaceMemberFilter::inactive)); // unchanged: nothing
    EXPECT_EQ(listRequests(), requests);
}

TEST_F(AdminStoreTest, FailedPagesShowTheirMessageWhereTheyBelong)
{
    // The known code chooses the message even under status 500, and with no rows to keep the
    // failure takes over the whole list.
    env.server.failNext(kMembers, 500, QStringLiteral("workspace_action_forbidden"));
    load();
    EXPECT_EQ(store->phase(), WorkspaceMembersPhase::failed);
    EXPECT_EQ(store->error(), "У вас нет прав на это действие");
    EXPECT_TRUE(store->members().empty());

    for (int i = 0; i < 60; ++i)
        env.state.addMember(QStringLiteral("p%1").arg(i), QStringLiteral("Коллега %1").arg(i));
    load();
    EXPECT_FALSE(store->error());
    // A later page failing is reported apart from the list: the 50 rows and the cursor stay, so
    // the next `loadMore` can ask for the same page and reach 63.
    env.server.failNext(kMembers, 400, QStringLiteral("invalid_cursor"));
    test::waitFor(store->loadMore());
    EXPECT_EQ(store->loadMoreError(), "Список устарел, обновите его");
    EXPECT_EQ(store->members().size(), 50u);
    EXPECT_TRUE(store->hasMore());
    test::waitFor(store->loadMore());
    EXPECT_FALSE(store->loadMoreError());
    EXPECT_EQ(store->members().size(), 63u);
}

TEST_F(AdminStoreTest, AnInvalidSessionRevalidatesAndLeavesTheStoreIdleForTheNextLoad)
{
    env.server.failNext(kMembers, 401);
    load();
    // A 401 is handed to the session check and not shown as a list error. The store goes back to
    // idle, ready for another load.
    EXPECT_EQ(sessionChecks, 1);
    EXPECT_EQ(store->phase(), WorkspaceMembersPhase::idle);
    EXPECT_FALSE(store->error());

    // The connection coming back catches up even though the store is idle.
    h.socket().closeFromServer(1001);
    ASSERT_TRUE(runUntil([&] { return h.status() == RealtimeStatus::Reconnecting; }));
    // Lets the reconnect delay pass; the scripted server must then announce readiness itself.
    h.clock.advance(1s);
    drain();
    h.serverSendsReady();
    // The earlier load attempt is enough to count as in use, although it ended idle without rows.
    ASSERT_TRUE(runUntil([&] { return store->phase() == WorkspaceMembersPhase::ready; }));
    EXPECT_EQ(store->members().size(), 3u);

    env.server.failNext(kMembers, 403, QStringLiteral("workspace_access_revoked"));
    load();
    // A refused list brings no reason with it, unlike a revocation event, so the callback receives
    // an empty one.
    EXPECT_EQ(accessLost, QStringList{"none"});
    EXPECT_EQ(store->phase(), WorkspaceMembersPhase::idle);
}

TEST_F(AdminStoreTest, TheConnectionBecomingReadyReloadsAStoreInUseOnly)
{
    // Closes the socket, waits out the delay and reports ready. An assertion failing in here
    // leaves just this lambda, not the test.
    const auto reconnect = [&] {
        h.socket().closeFromServer(1001);
        ASSERT_TRUE(runUntil([&] { return h.status() == RealtimeStatus::Reconnecting; }));
        h.clock.advance(1s);
        drain();
        h.serverSendsReady();
        drain();
    };
    // Nobody has opened the list yet, so becoming ready must not fetch it.
    reconnect();
    EXPECT_EQ(listRequests(), 0);

    load();
    reconnect();
    // One request from `load` and one from the reconnect. The second is sent asynchronously, hence
    // the wait.
    ASSERT_TRUE(runUntil([&] { return listRequests() == 2; }));
}

TEST_F(AdminStoreTest, CommandIdsAreKeptForARetryOfTheSameChangeOnly)
{
    load();
    // This copy at version 1 serves the next three attempts, so member, version and requested
    // change are the same each time and the id alone can differ.
    const WorkspaceMember boris = held("u2");

    // No connection: the retry of the same change on the same version is the same command.
    env.client.offline = 1;
    // The client loses this one request; the next attempt reaches the server.
    test::waitFor(store->changeStatus(boris, WorkspaceMemberStatus::inactive));
    EXPECT_EQ(store->takeActionError(), "Нет соединения");
    // Taking the error also clears it, so the same failure is not shown twice.
    EXPECT_FALSE(store->takeActionError());
    // Read from the client because the lost request never got to the server. Without a reply the
    // command may have been carried out, and repeating its id lets the server recognise it.
    const QString first = env.client.commandIds().last();
    EXPECT_EQ(ids(), (QStringList{"u1", "u2", "u3"}));

    // A refusal with a code: the next attempt is a new command.
    env.server.failNext(QStringLiteral("/v1/workspace/members/*"), 403,
                        QStringLiteral("workspace_action_forbidden"));
    test::waitFor(store->changeStatus(boris, WorkspaceMemberStatus::inactive));
    // The refused attempt still carried the id of the lost one; it is the coded answer that ends
    // its use.
    EXPECT_EQ(lastCommandId(), first);
    EXPECT_EQ(store->actionError(), "У вас нет прав на это действие");

    test::waitFor(store->changeStatus(boris, WorkspaceMemberStatus::inactive));
    const QString third = lastCommandId();
    EXPECT_NE(third, first);
    EXPECT_FALSE(store->actionError());
    EXPECT_EQ(ids(), (QStringList{"u1", "u3"})); // closed access leaves the active list
    EXPECT_FALSE(store->isBusy("u2"));

    // After a success the next change of that member is another command again.
    test::waitFor(store->setFilter(WorkspaceMemberFilter::inactive));
    // The row is read again from the inactive list so that the command expects the member's new
    // version. Once given back, u2 leaves this list and u4 remains.
    test::waitFor(store->changeStatus(held("u2"), WorkspaceMemberStatus::active));
    EXPECT_NE(lastCommandId(), third);
    EXPECT_EQ(ids(), QStringList{"u4"});

    // The client's record includes the lost request, so all four attempts can be compared in
    // order.
    const QStringList sent = env.client.commandIds();
    ASSERT_EQ(sent.size(), 4); // lost, refused, done, given back
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_NE(sent[1], sent[2]) << "a coded refusal forgets the id";
    EXPECT_NE(sent[2], sent[3]);
}

TEST_F(AdminStoreTest, AConflictPutsTheServersMemberIntoTheList)
{
    load();
    // A copy at version 1, kept while the server's record is changed underneath it.
    const WorkspaceMember stale = held("u3");
    Json &server = *env.state.member("u3");
    server["role"] = "member";
    server["version"] = 5;

    // Expects version 1 where the server has 5. The command fails, but the member sent with the
    // conflict replaces the row, so the next attempt starts from current data.
    test::waitFor(store->changeRole(stale, WorkspaceRole::member));
    EXPECT_EQ(store->takeActionError(), "Участник изменился на другом устройстве");
    EXPECT_EQ(held("u3").version, 5);
    EXPECT_EQ(held("u3").role(), WorkspaceRole::member);

    // A current member whose status no longer fits the list removes the row.
    server["status"] = "inactive";
    server["version"] = 6;
    // The row holds version 5 and the server 6, so this conflicts again; the member it returns is
    // inactive and has no place in the active list.
    test::waitFor(store->changeRole(held("u3"), WorkspaceRole::admin));
    EXPECT_EQ(ids(), (QStringList{"u1", "u2"}));
}

TEST_F(AdminStoreTest, OneCommandPerMemberAtATime)
{
    load();
    // Holds just u2's role command, so the status command for u3 can finish while this one is
    // pending.
    env.server.hold(QStringLiteral("/v1/workspace/members/u2/role"));
    Pending<> first(store->changeRole(held("u2"), WorkspaceRole::admin));
    ASSERT_TRUE(env.server.waitForHeld(1));
    EXPECT_TRUE(store->isBusy("u2"));
    test::waitFor(store->changeRole(held("u2"), WorkspaceRole::admin)); // ignored
    test::waitFor(store->changeStatus(held("u3"), WorkspaceMemberStatus::inactive)); // another member
    env.server.release();
    ASSERT_TRUE(first.waitDone());
    // The held request is the single one: the second call ended without sending, although the
    // member it was given was valid.
    EXPECT_EQ(env.server.requestCount(QStringLiteral("/v1/workspace/members/u2/role")), 1);
    EXPECT_EQ(held("u2").role(), WorkspaceRole::admin);
    // Closing u3's access went through while u2 was busy, since the block applies per member.
    EXPECT_FALSE(store->member("u3"));
    EXPECT_FALSE(store->isBusy("u2"));
}

TEST_F(AdminStoreTest, RoleAndStatusEventsApplyByVersion)
{
    load();
    // An event has to be strictly newer; an equal version changes nothing, even with a different
    // role.
    roleEvent("u2", 1, "admin"); // not newer than the loaded version 1
    EXPECT_EQ(held("u2").role(), WorkspaceRole::member);
    roleEvent("u2", 2, "admin", {{"id", "e1"}});
    EXPECT_EQ(held("u2").role(), WorkspaceRole::admin);
    EXPECT_EQ(held("u2").version, 2);

    // Concerns the envelope's version, not the member's: 2 is refused as a number and as text,
    // while the text "1" is accepted.
    const struct {
        const char *name;
        Json envelope;
        bool applied;
    } versions[] = {
        {"envelope version 2", {{"version", 2}}, false},
        {"envelope version text 2", {{"version", "2"}}, false},
        {"envelope version text 1", {{"version", "1"}}, true},
        {"no envelope version", {{"version", nullptr}}, true},
    };
    // Rises on every row, refused ones included, so the member version is never the cause of a
    // refusal. The first applied row jumps from 2 to 5, which shows that versions need not follow
    // one another.
    qint64 version = 2;
    for (const auto &c : versions) {
        SCOPED_TRACE(c.name);
        const WorkspaceRole before = held("u2").role();
        // Picks the role the member does not have, so an applied event is always visible as a
        // change.
        const char *next = before == WorkspaceRole::admin ? "member" : "admin";
        Json envelope = c.envelope;
        if (envelope["version"].is_null())
            envelope.erase("version");
        roleEvent("u2", ++version, next, envelope);
        EXPECT_EQ(held("u2").role() != before, c.applied);
    }

    // Version 9 follows the loaded 1 directly; the member no longer fits the active list and the
    // row goes.
    event("workspace.member.status_changed",
          {{"memberId", "u3"}, {"version", 9}, {"status", "inactive"},
           {"deactivatedAt", "2026-03-01T00:00:00Z"}});
    EXPECT_FALSE(store->member("u3"));
    // Three events that must leave the rows alone: a member not in the list, a status the store
    // does not know, and a version sent as text. The last two have high versions, so they are not
    // dropped for being old.
    event("workspace.member.status_changed", {{"memberId", "u9"}, {"version", 9}, {"status", "inactive"}});
    event("workspace.member.status_changed", {{"memberId", "u2"}, {"version", 99}, {"status", "paused"}});
    event("workspace.member.status_changed", {{"memberId", "u2"}, {"version", "99"}, {"status", "inactive"}});
    EXPECT_EQ(ids(), (QStringList{"u1", "u2"}));
    EXPECT_FALSE(store->member("u9"));

    // A member given access back does not appear in the active list before a load.
    event("workspace.member.status_changed", {{"memberId", "u4"}, {"version", 3}, {"status", "active"}});
    EXPECT_FALSE(store->member("u4"));
}

TEST_F(AdminStoreTest, EventIdsAreRememberedForThreeHundredEvents)
{
    load();
    // Applies version 2 and puts the id "dup" among the remembered ones.
    roleEvent("u2", 2, "admin", {{"id", "dup"}});
    // The event changed the store alone. The server's record is brought to the same role and
    // version, or the command below would end in a conflict.
    Json &server = *env.state.member("u2");
    server["role"] = "admin";
    server["version"] = 2;
    test::waitFor(store->changeRole(held("u2"), WorkspaceRole::member)); // server version 2 -> 3
    EXPECT_EQ(held("u2").version, 3);
    // Version 4 is newer than the held 3, so the remembered id is the only thing that can stop
    // this event.
    roleEvent("u2", 4, "admin", {{"id", "dup"}}); // a duplicate: ignored
    EXPECT_EQ(held("u2").role(), WorkspaceRole::member);

    // Events about a member outside the list also take up a place, so 300 of them push "dup" out.
    for (int i = 0; i < 300; ++i)
        event("workspace.member.role_changed", {{"memberId", "nobody"}, {"version", 1}, {"role", "admin"}},
              {{"id", toStd(QStringLiteral("e%1").arg(i))}});
    roleEvent("u2", 4, "admin", {{"id", "dup"}}); // forgotten by now: accepted
    EXPECT_EQ(held("u2").role(), WorkspaceRole::admin);

    // Other event types are not remembered.
    event("workspace.other", Json::object(), {{"id", "x1"}});
    // Accepted although "x1" was seen a moment ago, because that event was of a type the store
    // does not record.
    roleEvent("u2", 5, "member", {{"id", "x1"}});
    EXPECT_EQ(held("u2").role(), WorkspaceRole::member);
}

TEST_F(AdminStoreTest, AnEventAboutMyOwnRoleRevalidatesEvenUnloaded)
{
    // Nothing is loaded, yet the signed-in person's rights may have changed, so this check does
    // not depend on the list.
    roleEvent("u1", 2, "admin");
    EXPECT_EQ(ownRoleChecks, 1);
    roleEvent("u2", 2, "admin");
    EXPECT_EQ(ownRoleChecks, 1);
    // Without a member version the event is unreadable and is dropped before the own-role check.
    event("workspace.member.role_changed", {{"memberId", "u1"}, {"role", "admin"}}); // no version
    EXPECT_EQ(ownRoleChecks, 1);
    EXPECT_EQ(store->phase(), WorkspaceMembersPhase::idle);
}

TEST_F(AdminStoreTest, AccessRevokedForMeOnly)
{
    // The scope names the person concerned. This one is somebody else, so the signed-in person
    // keeps access.
    event("workspace.access_revoked", {{"reason", "workspace_deleted"}},
          {{"scope", {{"type", "user"}, {"id", "u2"}}}});
    EXPECT_TRUE(accessLost.isEmpty());
    event("workspace.access_revoked", {{"reason", "workspace_deleted"}},
          {{"scope", {{"type", "user"}, {"id", "u1"}}}});
    // No scope and no reason: it counts as meant for the signed-in person and is recorded as
    // "none".
    event("workspace.access_revoked", Json::object());
    EXPECT_EQ(accessLost, (QStringList{"workspace_deleted", "none"}));

    me.reset(); // nobody known: every revocation counts
    event("workspace.access_revoked", {{"reason", "removed"}},
          {{"scope", {{"type", "user"}, {"id", "u2"}}}});
    // The third entry is an event scoped to u2, which was ignored while `me` was known.
    EXPECT_EQ(accessLost.size(), 3);
}

TEST_F(AdminStoreTest, ANewListDropsTheAnswerOfAnOlderPageRequest)
{
    for (int i = 0; i < 60; ++i)
        env.state.addMember(QStringLiteral("p%1").arg(i), QStringLiteral("Коллега %1").arg(i));
    load();
    env.server.hold(kMembers);
    Pending<> page(store->loadMore());
    ASSERT_TRUE(env.server.waitForHeld(1));
    EXPECT_TRUE(store->isLoadingMore());
    // New requests pass from here on, while the page request already held stays held. The search
    // can then overtake it.
    env.server.stopHolding(kMembers);
    store->search(QStringLiteral("Коллега 5"));
    h.clock.advance(300ms);
    ASSERT_TRUE(runUntil([&] { return store->phase() == WorkspaceMembersPhase::ready; }));
    const auto searched = ids();
    // The old page arrives after the new list is complete. Its rows belong to the earlier query
    // and must not be appended.
    env.server.release();
    ASSERT_TRUE(page.waitDone());
    EXPECT_EQ(ids(), searched);
    EXPECT_FALSE(store->isLoadingMore());
    // The search matches 5 and 50 to 59, eleven people, well under the 50 of one page.
    EXPECT_FALSE(store->hasMore()); // "Коллега 5" and "Коллега 5x": one page
}

TEST_F(AdminStoreTest, ARepeatedCursorEndsThePaging)
{
    const Json member = *env.state.member("u2");
    env.server.respondNext(kMembers, FakeResponse::json({{"items", {member}}, {"nextCursor", "c1"}}));
    load();
    // The second page returns the cursor it was asked with. Following it would request the same
    // page without end, so the store treats the paging as finished.
    env.server.respondNext(kMembers, FakeResponse::json({{"items", Json::array()}, {"nextCursor", "c1"}}));
    test::waitFor(store->loadMore());
    EXPECT_FALSE(store->hasMore());
}

TEST_F(AdminStoreTest, ClearDropsALoadAndResets)
{
    load();
    test::waitFor(store->setFilter(WorkspaceMemberFilter::inactive));
    // Leaves a changed filter and a query behind, so `clear` has something to put back to its
    // defaults.
    store->search(QStringLiteral("гл"));
    env.server.hold(kMembers);
    Pending<> loading(store->load());
    ASSERT_TRUE(env.server.waitForHeld(1));
    store->clear();
    EXPECT_EQ(store->phase(), WorkspaceMembersPhase::idle);
    EXPECT_EQ(store->filter(), WorkspaceMemberFilter::active);
    EXPECT_TRUE(store->query().isEmpty());
    EXPECT_TRUE(store->members().empty());
    // The answer held since before `clear` arrives now; applying it would bring back rows of a
    // list that was given up.
    env.server.release();
    ASSERT_TRUE(loading.waitDone());
    EXPECT_EQ(store->phase(), WorkspaceMembersPhase::idle);
    EXPECT_TRUE(store->members().empty());
}

TEST_F(AdminStoreTest, ADisposedStoreIgnoresEverything)
{
    load();
    store->dispose();
    // Taken after `dispose`, so a notification from disposing itself would not count against the
    // calls that follow.
    const int notified = changes;
    // An own-role event and an unscoped revocation are the two that act without a loaded list, so
    // they would show if the store were still listening.
    roleEvent("u1", 5, "admin");
    event("workspace.access_revoked", Json::object());
    load();
    EXPECT_EQ(ownRoleChecks, 0);
    EXPECT_TRUE(accessLost.isEmpty());
    EXPECT_EQ(changes, notified);
    // The single request is the load made before disposal; the later `load` ended without sending
    // one.
    EXPECT_EQ(listRequests(), 1);
}
