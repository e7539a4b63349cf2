// Sign-in flows, workspace preference, sign-out, account deletion and password change of the
// auth repository, played end to end against the fake server.

#include "features/auth/data/credentials_exception.h"
#include "repository_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

TEST_F(RepositoryTest, SignsInWithAPassword)
{
    restore();
    const auto refused = failureOf<CredentialsException>(
        repo->signInWithPassword(QStringLiteral("ann@example.com"), QStringLiteral("nope")));
    EXPECT_EQ(refused.message(), QStringLiteral("Неверная почта или пароль"));
    // A refused password leaves the repository signed out and ready for the next attempt.
    EXPECT_EQ(repo->status(), AuthStatus::Unauthenticated);

    test::waitFor(repo->signInWithPassword(QStringLiteral("ann@example.com"),
                                           QStringLiteral("correct horse")));
    ASSERT_EQ(repo->status(), AuthStatus::Authenticated);
    EXPECT_EQ(activeWorkspace(), QStringLiteral("w1"));
    // A copy, so the checks below compare against fixed values and not against the repository's
    // own state.
    const Session session = *repo->session();
    EXPECT_TRUE(env.auth.isSessionValid(session.token));
    // The whole session lies in the secure store, while the preferences must never contain its
    // token.
    EXPECT_EQ(storedSession(), session);
    EXPECT_EQ(repo->storedAccount(), (StoredAccount{QStringLiteral("w1"), userId}));
    EXPECT_FALSE(tokenInPreferences(session.token));
    // The next timer is due 300 s before the session ends, so it is set from the expiry and not
    // from the moment of sign-in.
    EXPECT_EQ(env.clock.nextDeadline(), session.expiresAt - 300s);
    // The adopted session was confirmed, with the workspace header now that one is active.
    EXPECT_EQ(env.server.lastRequest(QStringLiteral("/v1/session/me"))->header("X-Workspace-Id"), "w1");
}

TEST_F(RepositoryTest, RegistersByCodeIntoWorkspaceMissingThenJoins)
{
    restore();
    const EmailStart start = test::waitFor(repo->startEmail(QStringLiteral("new@example.com")));
    // An address without an account is sent to the code step, and the challenge read below is
    // expected to be set on that path.
    ASSERT_EQ(start.next, EmailNextStep::Otp);
    const QString challengeId = start.challenge->challengeId;
    // Waits exactly as long as the server asks; a resend is accepted from that moment on.
    env.clock.advance(start.challenge->retryAfter);
    const OtpChallenge resent = test::waitFor(repo->resendOtp(challengeId));
    // The resend keeps the challenge id, so the code of the second mail is checked against the id
    // from the first step.
    EXPECT_EQ(resent.challengeId, challengeId);
    const RegistrationProof proof = test::waitFor(
        repo->verifyOtp(challengeId, env.auth.lastCodeFor(QStringLiteral("new@example.com"))));

    // The token from the verified code ties the registration to the proven address, which is not
    // passed again.
    test::waitFor(repo->completeRegistration(QStringLiteral("New Person"), QStringLiteral("long enough"),
                                             proof.registrationToken));
    // The new account belongs to no workspace. The session is still adopted and stored, so the
    // person is signed in without a context.
    ASSERT_EQ(repo->status(), AuthStatus::WorkspaceMissing);
    EXPECT_TRUE(std::get<WorkspaceMissing>(repo->state()).pendingMemberships.isEmpty());
    EXPECT_TRUE(storedSession());

    const QString newUser = env.auth.accountByEmail(QStringLiteral("new@example.com"))->id;
    // The membership is added on the server without telling the repository, so only the
    // confirmation that follows can discover it.
    env.auth.addMembership(newUser, QStringLiteral("w2"));
    test::waitFor(repo->revalidate());
    EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
    EXPECT_EQ(activeWorkspace(), QStringLiteral("w2"));
    EXPECT_EQ(repo->knownUserId(), newUser);
}

TEST_F(RepositoryTest, ResetsAForgottenPassword)
{
    restore();
    const OtpChallenge challenge = test::waitFor(repo->forgotPassword(QStringLiteral("ann@example.com")));
    // The clock has not moved since the code was sent, so the resend is refused and the error says
    // how long to wait.
    const auto tooSoon = failureOf<CredentialsException>(repo->resendPasswordCode(challenge.challengeId));
    EXPECT_EQ(tooSoon.code(), QStringLiteral("resend_too_soon"));
    EXPECT_TRUE(tooSoon.retryAfter());

    // A wrong code does not use up the challenge: the same id is accepted below with the right
    // one.
    const auto wrong = failureOf<CredentialsException>(
        repo->resetPassword(challenge.challengeId, QStringLiteral("000000"), QStringLiteral("brand new pass")));
    EXPECT_EQ(wrong.message(), QStringLiteral("Код не подошёл. Проверьте цифры"));
    EXPECT_EQ(repo->status(), AuthStatus::Unauthenticated);

    test::waitFor(repo->resetPassword(challenge.challengeId,
                                      env.auth.lastCodeFor(QStringLiteral("ann@example.com")),
                                      QStringLiteral("brand new pass")));
    // The reset signs the person in by itself, with no separate password sign-in.
    EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
    EXPECT_EQ(*env.auth.accountById(userId)->password, QStringLiteral("brand new pass"));
}

TEST_F(RepositoryTest, AnAdoptedSessionThatCannotBeStoredIsNotKept)
{
    restore();
    // Armed after restore(), so that the single failure falls on the sign-in and not on the start.
    secure.failures().failNext();
    EXPECT_THROW(test::waitFor(repo->signInWithPassword(QStringLiteral("ann@example.com"),
                                                        QStringLiteral("correct horse"))),
                 SecureStoreException);
    // The server has accepted the password by now, but a session that could not be stored is given
    // up completely: no state, no session and no timer stay behind.
    EXPECT_EQ(repo->status(), AuthStatus::Unauthenticated);
    EXPECT_EQ(repo->session(), std::nullopt);
    EXPECT_EQ(env.clock.pendingTimers(), 0);
}

TEST_F(RepositoryTest, PrefersAWorkspace)
{
    signedIn();
    // Taken after the sign-in, so that only the notifications of the switch are counted.
    const int before = changes;

    // True means that the active workspace has changed. The role, the stored account and the
    // preference move with it, and listeners hear of it once.
    EXPECT_TRUE(test::waitFor(repo->preferWorkspace(QStringLiteral("w2"))));
    EXPECT_EQ(activeWorkspace(), QStringLiteral("w2"));
    // Ann is admin in w1 but a plain member in w2. The role comes from the memberships already
    // held, since no request goes out.
    EXPECT_EQ(contextOf(repo->state())->role, QStringLiteral("member"));
    EXPECT_FALSE(contextOf(repo->state())->canAdministerMembers());
    EXPECT_EQ(repo->storedAccount(), (StoredAccount{QStringLiteral("w2"), userId}));
    EXPECT_EQ(preferences.values().at(kPrefSessionWorkspaceId), PreferenceValue(QStringLiteral("w2")));
    EXPECT_EQ(changes, before + 1);
    EXPECT_TRUE(env.server.requests().isEmpty()); // the server learns it from the next header

    EXPECT_FALSE(test::waitFor(repo->preferWorkspace(QString())));
    // There is no membership in w9, so the active workspace stays. The wish is remembered all the
    // same, and a caller must not read false as "nothing was stored".
    EXPECT_FALSE(test::waitFor(repo->preferWorkspace(QStringLiteral("w9"))));
    EXPECT_EQ(repo->preferredWorkspaceId(), QStringLiteral("w9"));
    EXPECT_EQ(activeWorkspace(), QStringLiteral("w2"));

    // The active workspace: false, but still preferred by the next confirmation.
    EXPECT_FALSE(test::waitFor(repo->preferWorkspace(QStringLiteral("w2"))));
    EXPECT_EQ(repo->preferredWorkspaceId(), QStringLiteral("w2"));
    test::waitFor(repo->revalidate());
    EXPECT_EQ(activeWorkspace(), QStringLiteral("w2"));
    // The confirmation names w2 in its header because the earlier switch made it active, so the
    // server's answer and the preference agree.
    EXPECT_EQ(env.server.lastRequest(QStringLiteral("/v1/session/me"))->header("X-Workspace-Id"), "w2");
}

TEST_F(RepositoryTest, SignOutTearsDownThenForgetsThenLogsOut)
{
    const Session session = signedIn();
    // The starting values here and at the logout below are the opposite of what is expected, so a
    // hook or handler that never ran would fail the checks.
    bool storedDuringTeardown = false;
    AuthStatus statusDuringTeardown = AuthStatus::Unknown;
    std::optional<QString> tokenDuringTeardown;
    // Runs in the middle of signOut() and records what a teardown can still rely on: the stored
    // session, the signed-in state and the token.
    onEndSession = [&] {
        storedDuringTeardown = secure.values().count(kSecureSessionKey) > 0;
        statusDuringTeardown = repo->status();
        tokenDuringTeardown = repo->session() ? std::optional(repo->session()->token) : std::nullopt;
    };
    bool storedAtLogout = true;
    AuthStatus statusAtLogout = AuthStatus::Unknown;
    // Replaces the fixture's logout route, to look at the repository at the moment the request
    // arrives.
    env.server.on("POST", QStringLiteral("/v1/session/logout"), [&](const FakeRequest &request) {
        // Anything left in either store counts, so both must be empty before the server is told.
        storedAtLogout = !secure.values().empty() || !preferences.values().empty();
        statusAtLogout = repo->status();
        // mid(7) cuts off "Bearer " and leaves the token. The session is revoked by hand because
        // this handler stands in for the route that would have done it.
        env.auth.session(QString::fromUtf8(request.header("Authorization").mid(7)))->revoked = true;
        return FakeResponse::noContent();
    });

    test::waitFor(repo->signOut());
    EXPECT_TRUE(storedDuringTeardown);
    EXPECT_EQ(statusDuringTeardown, AuthStatus::Authenticated);
    EXPECT_EQ(tokenDuringTeardown, session.token);
    // Forgetting comes before the logout request, so a server that is slow or out of reach cannot
    // keep the person signed in on this device.
    EXPECT_FALSE(storedAtLogout);
    EXPECT_EQ(statusAtLogout, AuthStatus::Unauthenticated);
    EXPECT_EQ(env.server.requestCount(QStringLiteral("/v1/session/logout")), 1);
    EXPECT_FALSE(env.auth.isSessionValid(session.token));
    EXPECT_EQ(repo->status(), AuthStatus::Unauthenticated);
    EXPECT_EQ(repo->storedAccount(), std::nullopt);
    EXPECT_EQ(repo->knownUserId(), std::nullopt);
    EXPECT_EQ(env.clock.pendingTimers(), 0);
}

TEST_F(RepositoryTest, SignOutRunsEveryStepWhateverFails)
{
    const Session session = signedIn();
    failEndSession = true;
    // Teardown and logout both fail here, yet signOut() ends without an exception: neither may
    // keep the session alive.
    env.server.failNext(QStringLiteral("/v1/session/logout"), 500);
    test::waitFor(repo->signOut());
    EXPECT_EQ(repo->status(), AuthStatus::Unauthenticated);
    EXPECT_TRUE(secure.values().empty());

    // A failing secure store: the state still ends, the logout still goes out, and the
    // failure reaches the caller.
    failEndSession = false;
    test::waitFor(repo->signInWithPassword(QStringLiteral("ann@example.com"), QStringLiteral("correct horse")));
    // Cleared after the second sign-in, so the single logout counted below belongs to the sign-out
    // that follows.
    env.server.clearRequests();
    // Armed only now, or the sign-in would take the failure. Of the three failures in this test it
    // is the only one the caller gets to see.
    secure.failures().failNext();
    EXPECT_THROW(test::waitFor(repo->signOut()), SecureStoreException);
    EXPECT_EQ(repo->status(), AuthStatus::Unauthenticated);
    EXPECT_EQ(env.server.requestCount(QStringLiteral("/v1/session/logout")), 1);
    // The preferences are emptied even though the secure store failed.
    EXPECT_TRUE(preferences.values().empty());
}

TEST_F(RepositoryTest, SignOutWithoutASessionStillTearsDown)
{
    restore();
    test::waitFor(repo->signOut());
    // The teardown runs on its own: without a token there is nothing to unregister and no logout
    // to send.
    EXPECT_EQ(steps, QStringList{QStringLiteral("endSession")});
    EXPECT_EQ(repo->status(), AuthStatus::Unauthenticated);
    EXPECT_TRUE(env.server.requests().isEmpty());
}

TEST_F(RepositoryTest, LateConfirmationsAfterSignOutAreDropped)
{
    signedIn();
    // Only the confirmation route is held, so the logout of the sign-out below can still be
    // answered.
    env.server.hold(QStringLiteral("/v1/session/me"));
    Pending<> first(repo->revalidate());
    Pending<> second(repo->revalidate());
    // Both confirmations must be waiting at the server before the sign-out starts, so that their
    // replies surely come after it.
    ASSERT_TRUE(env.server.waitForHeld(2));
    test::waitFor(repo->signOut());
    // Counted after the sign-out, whose own notifications are allowed; the late replies may add
    // none.
    const int after = changes;

    // Each reply belongs to a session that is no longer held. Applying one could bring back the
    // signed-in state or write to the emptied stores.
    env.server.release();
    ASSERT_TRUE(first.waitDone());
    ASSERT_TRUE(second.waitDone());
    EXPECT_EQ(repo->status(), AuthStatus::Unauthenticated);
    EXPECT_EQ(changes, after);
    EXPECT_TRUE(secure.values().empty());
    EXPECT_TRUE(preferences.values().empty());
}

TEST_F(RepositoryTest, DeletesTheAccount)
{
    // Without a session nothing happens.
    restore();
    test::waitFor(repo->deleteAccount());
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(env.server.requests().isEmpty());

    test::waitFor(repo->signInWithPassword(QStringLiteral("ann@example.com"), QStringLiteral("correct horse")));
    // Kept as a copy, because the session it is read from is gone after the deletion.
    const QString token = repo->session()->token;

    // Refused: the session and the state stay.
    env.server.failNext(QStringLiteral("/v1/account"), 403, QStringLiteral("reauthentication_required"));
    const auto refused = failureOf<CredentialsException>(repo->deleteAccount());
    EXPECT_EQ(refused.message(), QStringLiteral("Подтвердите вход, чтобы продолжить"));
    EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
    EXPECT_EQ(repo->session()->token, token);
    EXPECT_TRUE(storedSession());
    // "unregister" has run although the deletion was refused, while "endSession" waits for
    // success. A refused attempt therefore keeps the session but has already unregistered.
    EXPECT_EQ(steps, QStringList{QStringLiteral("unregister ") + token});

    // Starts a fresh record, which shows that the second attempt runs "unregister" again before it
    // tears down.
    steps.clear();
    test::waitFor(repo->deleteAccount());
    EXPECT_EQ(steps, (QStringList{QStringLiteral("unregister ") + token, QStringLiteral("endSession")}));
    EXPECT_EQ(repo->status(), AuthStatus::Unauthenticated);
    EXPECT_EQ(env.auth.accountById(userId), nullptr);
    EXPECT_TRUE(secure.values().empty());
}

TEST_F(RepositoryTest, ChangesThePasswordOfTheHeldSession)
{
    restore();
    const auto signedOut = failureOf<CredentialsException>(
        repo->changePassword(QStringLiteral("correct horse"), QStringLiteral("even better")));
    EXPECT_EQ(signedOut.message(), QStringLiteral("Сессия истекла. Войдите снова."));
    // No code is set here, unlike a refusal such as resend_too_soon, so callers must not expect a
    // code on every credentials error.
    EXPECT_EQ(signedOut.code(), std::nullopt);

    test::waitFor(repo->signInWithPassword(QStringLiteral("ann@example.com"), QStringLiteral("correct horse")));
    const Session session = *repo->session();
    // A wrong current password is an ordinary refusal with the same text as at sign-in, and the
    // held session stays usable for the next attempt.
    const auto wrong = failureOf<CredentialsException>(
        repo->changePassword(QStringLiteral("nope"), QStringLiteral("even better")));
    EXPECT_EQ(wrong.message(), QStringLiteral("Неверная почта или пароль"));
    test::waitFor(repo->changePassword(QStringLiteral("correct horse"), QStringLiteral("even better")));
    EXPECT_EQ(*env.auth.accountById(userId)->password, QStringLiteral("even better"));
    // The whole session is compared: changing the password neither replaces the token nor moves
    // its expiry.
    EXPECT_EQ(repo->session(), session);
    EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
}
