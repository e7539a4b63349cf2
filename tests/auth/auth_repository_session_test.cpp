// Session life of the auth repository: restore at start, confirmation, renewal timing and
// single flight, lifecycle resume, revalidation.

#include "log_capture.h"
#include "repository_fixture.h"

#include "core/diagnostics/diagnostic_log.h"
#include "temp_dir.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

// Nothing is stored, so restore settles without a single request: one change from Unknown to
// Unauthenticated, and no end-of-session step, because there was no session to end.
TEST_F(RepositoryTest, RestoreWithoutAStoredSessionIsUnauthenticated)
{
    EXPECT_EQ(repo->status(), AuthStatus::Unknown);
    restore();
    EXPECT_EQ(repo->status(), AuthStatus::Unauthenticated);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(env.server.requests().isEmpty());
    EXPECT_TRUE(steps.isEmpty());
}

TEST_F(RepositoryTest, RestoreOfAnExpiredSessionClearsIt)
{
    storeServerSession(1h, 9h);
    storeAccount(QStringLiteral("w1"));
    // The session had 1 h left, so the clock now stands exactly on expiresAt. Expiry is inclusive:
    // at that instant the session already counts as expired and is cleared locally, without asking
    // the server.
    env.clock.advance(1h);
    restore();
    EXPECT_EQ(repo->status(), AuthStatus::Unauthenticated);
    EXPECT_EQ(steps, QStringList{QStringLiteral("endSession")});
    EXPECT_TRUE(secure.values().empty());
    EXPECT_TRUE(preferences.values().empty());
    EXPECT_TRUE(env.server.requests().isEmpty());
}

TEST_F(RepositoryTest, ASessionStoredForAnotherServerIsNeverSentAndThePersonSignsInAgain)
{
    TempDir logs;
    // The lambda owns its copy of the path, so it does not depend on the lifetime of a temporary.
    setDiagnosticDirectory([path = logs.path()] { return path; });
    // A start that pointed at another server stored its session there.
    const QString token = env.auth.issueSession(userId, 8h);
    SecureSessionStorage elsewhere(secure, preferences, QUrl(QStringLiteral("https://elsewhere.example")),
                                   env.clock);
    // Apart from the address, this session is in order: issued a minute ago, 8 h to run, and its
    // token was issued by the test's own server. Only the address it was stored under can make
    // restore reject it, so neither expiry nor a refusal by the server can hide a mistake here.
    test::waitFor(elsewhere.writeSession(Session{token, env.auth.session(token)->expiresAt, now() - 1min}));
    storeAccount(QStringLiteral("w1"));
    restore();
    EXPECT_EQ(repo->status(), AuthStatus::Unauthenticated);
    EXPECT_TRUE(env.server.requests().isEmpty()) << "the other server's token went out";
    EXPECT_TRUE(secure.values().empty());
    EXPECT_TRUE(preferences.values().empty());
    // Queued work runs while the directory is still set. The setting would otherwise outlast this
    // test and point at a directory that goes away with logs.
    drainEventLoop();
    setDiagnosticDirectory({});
}

TEST_F(RepositoryTest, RestoreConfirmsAFreshSessionAndSchedulesItsRenewal)
{
    // Issued an hour ago, eight hours of lifetime: not due.
    const Session stored = storeServerSession(7h, 1h);
    restore();
    EXPECT_EQ(renewRequests(), 0);
    ASSERT_EQ(repo->status(), AuthStatus::Authenticated);
    EXPECT_EQ(activeWorkspace(), QStringLiteral("w1"));
    EXPECT_EQ(repo->session(), stored);
    EXPECT_EQ(repo->knownUserId(), userId);
    // No account was stored beforehand, so both ids come from the server's confirmation, which
    // also writes them to the preferences.
    EXPECT_EQ(repo->storedAccount(), (StoredAccount{QStringLiteral("w1"), userId}));
    EXPECT_EQ(preferences.values().at(kPrefSessionWorkspaceId), PreferenceValue(QStringLiteral("w1")));
    // The confirmation at start goes out without the workspace header.
    EXPECT_FALSE(env.server.lastRequest(QStringLiteral("/v1/session/me"))->hasHeader("X-Workspace-Id"));
    // With 7 h left, the timer stands 6 h 55 min ahead. The clock moves only when the test moves
    // it, so deadlines can be compared for equality.
    EXPECT_EQ(env.clock.nextDeadline(), stored.expiresAt - 300s);
    // Notified for AuthUnknown (again) and for Authenticated.
    EXPECT_EQ(changes, 2);
}

// A due session is renewed before it is confirmed, so the confirmation already carries the new
// token. The order of the two requests is part of what is checked.
TEST_F(RepositoryTest, RestoreRenewsADueSessionFirst)
{
    struct Case {
        const char *name;
        Duration remaining;
        std::optional<Duration> age;
    };
    // Each case is due for a different reason. The first has a lifetime of 1 h + 7 h = 8 h and is
    // past a quarter of it, though expiry is far off. The second has no known age and is therefore
    // treated as due. The third is only a minute old and is due by its remaining time alone.
    const Case cases[] = {
        {"issued 7 h ago, expires in 1 h", 1h, 7h},
        {"no issue time", 7h, std::nullopt},
        {"within 300 s of expiry", 300s, 1min},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Session stored = storeServerSession(c.remaining, c.age);
        // The fixture is shared by all cases, so requests left by the previous one must not be
        // counted in this one.
        env.server.clearRequests();
        Pending<> restoring(repo->restore());
        ASSERT_TRUE(restoring.waitDone());
        ASSERT_TRUE(restoring.succeeded());

        // The size is asserted, not just expected, because the next lines index into the list.
        ASSERT_EQ(env.server.requests().size(), 2);
        EXPECT_EQ(env.server.requests()[0].path, QStringLiteral("/v1/session/renew"));
        EXPECT_EQ(env.server.requests()[1].path, QStringLiteral("/v1/session/me"));
        const QString renewed = repo->session()->token;
        EXPECT_NE(renewed, stored.token);
        EXPECT_EQ(env.server.requests()[1].header("Authorization"), "Bearer " + renewed.toUtf8());
        EXPECT_EQ(storedSession()->token, renewed);
        EXPECT_EQ(repo->session()->issuedAt, now());
        EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
        EXPECT_EQ(env.clock.nextDeadline(), repo->session()->expiresAt - 300s);

        // Signing out gives the next case a repository without a session, and the recorded steps
        // are dropped with it.
        test::waitFor(repo->signOut());
        steps.clear();
    }
}

TEST_F(RepositoryTest, RestoreRenewsAtOnceExactlyFromEachBoundary)
{
    struct Case {
        const char *name;
        Duration remaining;
        Duration age;
        bool renewsAtOnce;
    };
    // Lifetime is remaining time plus age. A session is due with 300 s or less to go, or once its
    // age reaches the larger of a quarter of the lifetime and 1800 s. For 8 h the quarter is 2 h,
    // so 2 h renews and 2 h less 1 s does not. For 1 h the quarter is only 15 min, so the 1800 s
    // floor decides: 15 min does not renew, 30 min does.
    const Case cases[] = {
        {"exactly 300 s before expiry", 300s, 1min, true},
        {"301 s before expiry", 301s, 1min, false},
        {"8 h lifetime, a quarter passed", 6h, 2h, true},
        {"8 h lifetime, just under a quarter", 6h + 1s, 2h - 1s, false},
        {"1 h lifetime, 1800 s passed", 30min, 30min, true},
        {"1 h lifetime, a quarter but under 1800 s", 45min, 15min, false},
        {"1 h lifetime, just under 1800 s", 30min + 1s, 30min - 1s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Session stored = storeServerSession(c.remaining, c.age);
        env.server.clearRequests();
        restore();
        ASSERT_EQ(repo->status(), AuthStatus::Authenticated);
        EXPECT_EQ(renewRequests(), c.renewsAtOnce ? 1 : 0);
        EXPECT_EQ(repo->session()->token != stored.token, c.renewsAtOnce);
        // This holds for both outcomes, since session() is the renewed session where a renewal ran
        // and the stored one where it did not.
        EXPECT_EQ(env.clock.nextDeadline(), repo->session()->expiresAt - 300s);

        test::waitFor(repo->signOut());
        steps.clear();
    }
}

TEST_F(RepositoryTest, StoreFailuresEndRestoreButAreSoftInsideARenewal)
{
    // At start the failure reaches the caller; the state is still unknown.
    secure.failures().failNext();
    // The exception leaves the state at Unknown, not Unauthenticated: an unreadable store does not
    // prove that there is no session.
    EXPECT_THROW(restore(), SecureStoreException);
    EXPECT_EQ(repo->status(), AuthStatus::Unknown);

    // Inside a renewal it is soft: the renewed session is held and used all the same.
    const Session session = signedIn();
    secure.failures().failNext();
    test::waitFor(repo->renew());
    ASSERT_EQ(repo->status(), AuthStatus::Authenticated);
    // The old token may no longer be usable after a renewal, so dropping the new one because of a
    // store error would cost the person the session.
    EXPECT_NE(repo->session()->token, session.token);
    // The session is reachable through the state and through session(); both must show the renewed
    // token.
    EXPECT_EQ(sessionOf(repo->state())->token, repo->session()->token);
    EXPECT_EQ(env.clock.nextDeadline(), repo->session()->expiresAt - 300s);
}

// The session is the same as in the fresh-session test, where w1 was chosen without a stored
// account. Only the stored account differs here, so it must be what selects w2.
TEST_F(RepositoryTest, RestorePrefersTheStoredAccountsWorkspace)
{
    storeServerSession(7h, 1h);
    storeAccount(QStringLiteral("w2"));
    restore();
    EXPECT_EQ(activeWorkspace(), QStringLiteral("w2"));
    EXPECT_EQ(repo->preferredWorkspaceId(), QStringLiteral("w2"));
}

TEST_F(RepositoryTest, WithoutANetworkAtStartTheStoredAccountOpensUnconfirmedUntilTheServerAnswers)
{
    // With a stored account the person is signed in without a context (the local cache opens);
    // without one there is nothing to open. Either way the confirmation is tried again 5 s
    // later, then 10 s, 20 s, ... (at most 60 s), until the server answers.
    const struct {
        const char *name;
        bool storedAccount;
        AuthStatus meanwhile;
    } cases[] = {
        {"stored account", true, AuthStatus::Authenticated},
        {"no stored account", false, AuthStatus::Unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Session stored = storeServerSession(7h, 1h);
        if (c.storedAccount)
            storeAccount(QStringLiteral("w1"));
        CapturedLog log;
        // Attempts are counted by their log lines, because a failed confirmation changes neither
        // the status nor the stored session.
        const auto failures = [&] {
            return log.lines().filter(QStringLiteral("session confirmation failed")).size();
        };
        env.server.dropAll(QStringLiteral("/v1/session/me"));
        restore();
        EXPECT_EQ(failures(), 1);
        EXPECT_EQ(repo->status(), c.meanwhile);
        if (c.storedAccount)
            EXPECT_EQ(contextOf(repo->state()), nullptr);
        EXPECT_EQ(repo->session(), stored);
        EXPECT_EQ(storedSession(), stored);

        // Each failed attempt arms the next one, twice as far off (the server failing now: its
        // answers, unlike a dropped connection, come at once whatever the clock says).
        env.server.clearFaults();
        // The 100 failures are more than the five attempts of the loop use up, so no attempt
        // succeeds early. The rest are cleared below.
        env.server.failNext(QStringLiteral("/v1/session/me"), 503, std::nullopt, 100);
        EXPECT_EQ(env.clock.nextDeadline(), now() + 5s);
        // wait is the delay already armed and next the one expected after the coming failure. The
        // clock moves by 5, 10, 20, 40 and 60 s; after the 40 s wait, doubling would give 80 s,
        // but the cap holds it at 60 s.
        Duration wait = 5s;
        qsizetype attempts = 1;
        for (const Duration next : {10s, 20s, 40s, 60s, 60s}) {
            env.clock.advance(wait);
            // The clock must stay still until the failure is logged; the new deadline is measured
            // from that moment, which is what lets the next check compare with now().
            ASSERT_TRUE(runUntil([&] { return failures() == attempts + 1; }));
            ++attempts;
            EXPECT_EQ(env.clock.nextDeadline(), now() + next);
            wait = next;
        }
        EXPECT_EQ(repo->status(), c.meanwhile);

        env.server.clearFaults();
        env.clock.advance(wait);
        // The context is awaited rather than the status, because with a stored account the status
        // was Authenticated all along and would end the wait at once.
        ASSERT_TRUE(runUntil([&] { return contextOf(repo->state()) != nullptr; }));
        EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
        EXPECT_EQ(activeWorkspace(), QStringLiteral("w1"));
        // Confirmed: only the renewal is left on the clock.
        EXPECT_EQ(env.clock.nextDeadline(), stored.expiresAt - 300s);

        test::waitFor(repo->signOut());
        steps.clear();
    }
}

// Being signed in without a confirmation is provisional: the first retry that reaches the server
// decides, and a refusal ends the session as it would at any other time.
TEST_F(RepositoryTest, AnUnconfirmedStartThatTheServerRefusesEndsTheSession)
{
    const Session stored = storeServerSession(7h, 1h);
    storeAccount(QStringLiteral("w1"));
    env.server.dropAll(QStringLiteral("/v1/session/me"));
    restore();
    ASSERT_EQ(repo->status(), AuthStatus::Authenticated);

    env.server.clearFaults();
    env.auth.session(stored.token)->revoked = true;
    // Exactly the delay of the first retry, which now meets a revoked session instead of a dropped
    // connection.
    env.clock.advance(5s);
    ASSERT_TRUE(runUntil([&] { return repo->status() == AuthStatus::Unauthenticated; }));
    EXPECT_EQ(steps, QStringList{QStringLiteral("endSession")});
    EXPECT_TRUE(secure.values().empty());
    // Nothing is tried again once the session is gone.
    const int confirmations = env.server.requestCount(QStringLiteral("/v1/session/me"));
    // An hour is far beyond the longest retry delay of 60 s, so a retry timer left behind would
    // have fired and raised the count.
    env.clock.advance(1h);
    test::drain();
    EXPECT_EQ(env.server.requestCount(QStringLiteral("/v1/session/me")), confirmations);
}

// Having no usable workspace is a state of its own and not the end of the session. Each
// confirmation can move the repository either way, depending on the memberships the server
// reports.
TEST_F(RepositoryTest, ConfirmationMovesBetweenAuthenticatedAndWorkspaceMissing)
{
    signedIn();
    env.auth.memberships.clear();
    env.auth.addWorkspace(QStringLiteral("w3"), QStringLiteral("Gone"), true);
    env.auth.addMembership(userId, QStringLiteral("w3"));
    test::waitFor(repo->revalidate());
    ASSERT_EQ(repo->status(), AuthStatus::WorkspaceMissing);
    const auto &missing = std::get<WorkspaceMissing>(repo->state());
    ASSERT_EQ(missing.pendingMemberships.size(), 1);
    EXPECT_EQ(missing.pendingMemberships[0].workspace.id, QStringLiteral("w3"));

    // revokeWorkspaceAccess confirms only while Authenticated.
    test::waitFor(repo->revokeWorkspaceAccess());
    // The one request is from the revalidate() above; a second would mean that
    // revokeWorkspaceAccess() confirmed while in WorkspaceMissing.
    EXPECT_EQ(env.server.requestCount(QStringLiteral("/v1/session/me")), 1);

    // The w3 membership is still there; one usable workspace beside it is enough to return to
    // Authenticated, and the stored account follows to w2.
    env.auth.addMembership(userId, QStringLiteral("w2"));
    test::waitFor(repo->revalidate());
    EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
    EXPECT_EQ(activeWorkspace(), QStringLiteral("w2"));
    EXPECT_EQ(repo->storedAccount(), (StoredAccount{QStringLiteral("w2"), userId}));

    env.auth.memberships.clear();
    test::waitFor(repo->revokeWorkspaceAccess());
    ASSERT_EQ(repo->status(), AuthStatus::WorkspaceMissing);
    EXPECT_TRUE(std::get<WorkspaceMissing>(repo->state()).pendingMemberships.isEmpty());
}

TEST_F(RepositoryTest, RevalidationEndsTheSessionOnlyOn401)
{
    const Session session = signedIn();
    // A 500 says nothing about the session itself, so both the state and the stored session must
    // stay as they were.
    env.server.failNext(QStringLiteral("/v1/session/me"), 500, QStringLiteral("boom"));
    test::waitFor(repo->revalidate());
    EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
    EXPECT_EQ(storedSession(), session);

    // A failing preference store inside a confirmation is soft too.
    preferences.failures().failAlways();
    test::waitFor(repo->revalidate());
    EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
    // The store must work again before the next step, where ending the session has to clear the
    // preferences.
    preferences.failures().stopFailing();

    env.auth.session(session.token)->revoked = true;
    test::waitFor(repo->revalidate());
    EXPECT_EQ(repo->status(), AuthStatus::Unauthenticated);
    EXPECT_EQ(steps, QStringList{QStringLiteral("endSession")});
    EXPECT_TRUE(secure.values().empty());
    EXPECT_TRUE(preferences.values().empty());
    EXPECT_EQ(repo->session(), std::nullopt);
    EXPECT_EQ(repo->storedAccount(), std::nullopt);
    // The renewal timer has to go with the session, or it would later fire with nothing to renew.
    EXPECT_EQ(env.clock.pendingTimers(), 0);

    // Nothing to confirm any more.
    env.server.clearRequests();
    test::waitFor(repo->revalidate());
    EXPECT_TRUE(env.server.requests().isEmpty());
}

TEST_F(RepositoryTest, RenewalTimerFires300SecondsBeforeExpiry)
{
    const Session session = signedIn();
    // A copy, because the renewal replaces the state that contextOf() points into.
    const SessionContext context = *contextOf(repo->state());
    // One microsecond early nothing may be sent; the next microsecond reaches the deadline.
    // Together the two steps pin the timer to the exact instant.
    env.clock.advanceTo(session.expiresAt - 300s - 1us);
    EXPECT_EQ(renewRequests(), 0);
    env.clock.advance(1us);
    ASSERT_TRUE(waitRenewedFrom(session));
    EXPECT_EQ(renewRequests(), 1);

    const auto &state = std::get<Authenticated>(repo->state());
    EXPECT_EQ(state.session, *repo->session());
    // A renewal exchanges only the session; the workspace context is carried over unchanged,
    // without a new confirmation.
    EXPECT_EQ(state.context, context);
    EXPECT_EQ(storedSession(), repo->session());
    EXPECT_EQ(env.clock.nextDeadline(), repo->session()->expiresAt - 300s);
    EXPECT_FALSE(tokenInPreferences(repo->session()->token));
}

TEST_F(RepositoryTest, FailedRenewalsRetryEvery60SecondsInTheLastFiveMinutes)
{
    const Session session = signedIn();
    // Two failures put the attempts at 300, 240 and 180 s before expiry, and the third one
    // succeeds.
    env.server.failNext(QStringLiteral("/v1/session/renew"), 503, std::nullopt, 2);
    // Until the answer is in, the next deadline is the request's own time limit.
    const auto nextAttemptAt = [&](Instant at) {
        return runUntil([&] { return env.clock.nextDeadline() == at; });
    };
    env.clock.advanceTo(session.expiresAt - 300s);
    // Waiting for this deadline shows that the failure has been handled and the retry armed.
    // Advancing the clock earlier could run into the time limit of the request instead.
    ASSERT_TRUE(nextAttemptAt(session.expiresAt - 240s));
    EXPECT_EQ(renewRequests(), 1);

    env.clock.advance(60s);
    ASSERT_TRUE(nextAttemptAt(session.expiresAt - 180s));
    EXPECT_EQ(renewRequests(), 2);

    env.clock.advance(60s);
    ASSERT_TRUE(waitRenewedFrom(session));
    EXPECT_EQ(renewRequests(), 3);
    EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
}

TEST_F(RepositoryTest, ATimedOutRenewalTwoMinutesBeforeExpiryIsRetriedAfter60Seconds)
{
    // Stored long ago and two minutes and twenty seconds from expiry: renewed at once.
    const Session stored = storeServerSession(140s, 8h);
    // The request is held unanswered, so the renewal can end only through its own time limit, not
    // through an error from the server.
    env.server.hold(QStringLiteral("/v1/session/renew"));
    Pending<> restoring(repo->restore());
    ASSERT_TRUE(env.server.waitForHeld(1));
    env.clock.advance(20s); // the request's time limit; two minutes are left
    // Once the client gives up, the held request disappears. Only then is the hold lifted, so that
    // the retry gets an answer.
    ASSERT_TRUE(runUntil([&] { return env.server.heldCount() == 0; }));
    env.server.clearFaults();
    ASSERT_TRUE(restoring.waitDone());

    EXPECT_EQ(repo->session(), stored);
    EXPECT_EQ(repo->status(), AuthStatus::Authenticated); // confirmed after the soft failure
    // 140 s less the 20 s time limit leaves 120 s. The retry comes 60 s after the failure, not
    // after the start of the attempt, and so 60 s before expiry.
    EXPECT_EQ(env.clock.nextDeadline(), stored.expiresAt - 120s + 60s);
    env.clock.advance(60s);
    ASSERT_TRUE(waitRenewedFrom(stored));
}

TEST_F(RepositoryTest, AFailedRenewalBeforeTheLastFiveMinutesWaitsForTheNormalTime)
{
    // Due by age (a quarter of 8 h), not by expiry.
    const Session stored = storeServerSession(5h, 3h);
    env.server.failNext(QStringLiteral("/v1/session/renew"), 500);
    restore();
    EXPECT_EQ(renewRequests(), 1);
    EXPECT_EQ(repo->session(), stored);
    // With 5 h left there is no hurry: the next attempt is 4 h 55 min away at the usual time, and
    // the 60 s retry does not apply.
    EXPECT_EQ(env.clock.nextDeadline(), stored.expiresAt - 300s);
}

// Unlike a 503 or a timeout, a refusal is final: no retry follows, and the session is ended and
// removed from the store.
TEST_F(RepositoryTest, ARejectedRenewalEndsTheSession)
{
    const Session session = signedIn();
    env.auth.session(session.token)->revoked = true;
    env.clock.advanceTo(session.expiresAt - 300s);
    ASSERT_TRUE(runUntil([&] { return repo->status() == AuthStatus::Unauthenticated; }));
    EXPECT_EQ(steps, QStringList{QStringLiteral("endSession")});
    EXPECT_TRUE(secure.values().empty());
}

// The timer, the resume and a direct call all ask for a renewal while the first request is still
// held. They must share it, since separate requests could each replace the token and leave the
// repository holding one that is no longer valid.
TEST_F(RepositoryTest, OneRenewalRunsAtATime)
{
    const Session session = signedIn();
    env.server.hold(QStringLiteral("/v1/session/renew"));
    env.clock.advanceTo(session.expiresAt - 300s); // the timer
    ASSERT_TRUE(env.server.waitForHeld(1));
    lifecycle.setState(AppLifecycleState::Paused);
    lifecycle.setState(AppLifecycleState::Resumed); // resume: due, so it renews too
    Pending<> direct(repo->renew());
    // Gives a wrongly started second request the chance to reach the server before the held ones
    // are counted.
    drainEventLoop();
    EXPECT_EQ(env.server.heldCount(), 1);

    env.server.release();
    ASSERT_TRUE(direct.waitDone());
    EXPECT_EQ(renewRequests(), 1);
    EXPECT_NE(repo->session()->token, session.token);
    // The token kept must be the one the server regards as current, not merely a different one.
    EXPECT_TRUE(env.auth.isSessionValid(repo->session()->token));

    // Once finished, the next renewal is a new one.
    test::waitFor(repo->renew());
    EXPECT_EQ(renewRequests(), 2);
}

TEST_F(RepositoryTest, RenewalKeepsWorkspaceMissingWithTheNewSession)
{
    env.auth.memberships.clear();
    env.auth.addWorkspace(QStringLiteral("w3"), QStringLiteral("Gone"), true);
    env.auth.addMembership(userId, QStringLiteral("w3"));
    const Session stored = storeServerSession(7h, 1h);
    restore();
    ASSERT_EQ(repo->status(), AuthStatus::WorkspaceMissing);
    const auto pending = std::get<WorkspaceMissing>(repo->state()).pendingMemberships;
    ASSERT_EQ(pending.size(), 1);

    const int before = changes;
    // The renewal swaps the session inside WorkspaceMissing, keeps the pending memberships and
    // notifies once. Listeners would otherwise go on holding the old token.
    test::waitFor(repo->renew());
    ASSERT_EQ(repo->status(), AuthStatus::WorkspaceMissing);
    const auto &missing = std::get<WorkspaceMissing>(repo->state());
    EXPECT_NE(missing.session.token, stored.token);
    EXPECT_EQ(missing.session, *repo->session());
    EXPECT_EQ(missing.pendingMemberships, pending);
    EXPECT_EQ(changes, before + 1);
}

TEST_F(RepositoryTest, ResumeRenewsReschedulesOrEnds)
{
    const Session session = signedIn();

    // Not due: the timer is set again from now.
    lifecycle.setState(AppLifecycleState::Hidden);
    env.clock.setNow(now() + 10min); // the timer was held back while suspended
    lifecycle.setState(AppLifecycleState::Resumed);
    // The deadline is tied to the expiry, so 10 min away does not shift it; only the remaining
    // wait gets shorter.
    EXPECT_EQ(env.clock.nextDeadline(), session.expiresAt - 300s);
    EXPECT_EQ(renewRequests(), 0);

    // Due by age: renewed at once, not awaited.
    lifecycle.setState(AppLifecycleState::Inactive);
    env.clock.setNow(now() + 2h);
    lifecycle.setState(AppLifecycleState::Resumed);
    // The resume starts the renewal without handing anything back to wait on, so the test watches
    // for the request and then for the new session.
    ASSERT_TRUE(env.server.waitForRequests(1, QStringLiteral("/v1/session/renew")));
    ASSERT_TRUE(waitRenewedFrom(session));

    // Expired while away: ended.
    lifecycle.setState(AppLifecycleState::Paused);
    // Set exactly to the expiry, which already counts as expired. The session is ended rather than
    // renewed, although it would also be due.
    env.clock.setNow(repo->session()->expiresAt);
    lifecycle.setState(AppLifecycleState::Resumed);
    ASSERT_TRUE(runUntil([&] { return repo->status() == AuthStatus::Unauthenticated; }));
    EXPECT_EQ(steps, QStringList{QStringLiteral("endSession")});
    EXPECT_TRUE(secure.values().empty());
}

TEST_F(RepositoryTest, DisposeStopsTimersAndLifecycle)
{
    signedIn();
    // The one timer is the renewal; disposing must take it off the clock.
    EXPECT_EQ(env.clock.pendingTimers(), 1);
    repo->dispose();
    EXPECT_EQ(env.clock.pendingTimers(), 0);
    lifecycle.setState(AppLifecycleState::Paused);
    // Far enough ahead that a resume would have to act on the session if the repository were still
    // listening.
    env.clock.setNow(now() + 9h);
    lifecycle.setState(AppLifecycleState::Resumed);
    drainEventLoop();
    EXPECT_TRUE(steps.isEmpty());
    // Disposing is not signing out: the last state stays readable and no end-of-session step runs.
    EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
}

// The session starts out in plain preference keys. Restore must keep the same token, since the
// person stays signed in, but move it to the secure store.
TEST_F(RepositoryTest, ALegacySessionMovesIntoTheSecureStoreAtStart)
{
    const QString token = env.auth.issueSession(userId);
    preferences.seed(kPrefLegacySessionToken, token);
    preferences.seed(kPrefLegacySessionExpiresAt, formatIso8601(env.auth.session(token)->expiresAt));
    preferences.seed(kPrefLegacySessionIssuedAt, formatIso8601(now()));
    restore();
    EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
    EXPECT_EQ(storedSession()->token, token);
    // The first check looks for the token anywhere in the preferences, the second makes sure that
    // the old key itself is gone and not just emptied.
    EXPECT_FALSE(tokenInPreferences(token));
    EXPECT_EQ(preferences.values().count(kPrefLegacySessionToken), 0u);
}
