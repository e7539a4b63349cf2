/*
 * Keeps an in-memory sign-in service behind a fake HTTP server, so a client can register, log in,
 * renew, reset a password and delete an account. Each route handler reads the request, looks
 * records up in one shared FakeAuthState and changes them in place. Registration runs start,
 * verify, complete: a challenge yields a registration token, which in turn yields an account and a
 * session. Time comes from the injected clock, so expiry moves only with it, and the clock must be
 * set before anything that asks for the time. Lookups return pointers into the state's lists, good
 * until that list grows or shrinks.
 */
#include "fake_server_auth.h"

#include "core/time/instant.h"

#include <algorithm>

namespace quillora::test {

namespace {

Json toJsonText(const QString &text)
{
    return Json(toStd(text));
}

// Keeps "not set" apart from "set but empty": no value becomes JSON null, while an empty string
// stays "".
Json optionalText(const std::optional<QString> &text)
{
    return text ? toJsonText(*text) : Json(nullptr);
}

Json timeText(Instant instant)
{
    return toJsonText(formatIso8601(instant));
}

// A field that yields no string reads as an empty one, so handlers need no separate check for
// absence. Ids and tokens made here carry a prefix, so an empty value matches none of them.
QString bodyText(const FakeRequest &request, const char *key)
{
    const Json &body = request.jsonBody();
    return lenientString(body, key).value_or(QString());
}

// The scheme must match exactly, including case and the single space; the 7 skipped bytes are
// "Bearer ". So "Bearer abc" gives "abc", while a bare "Bearer " gives an empty token rather than
// none, which then matches no issued session.
std::optional<QString> bearerOf(const FakeRequest &request)
{
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer "))
        return std::nullopt;
    return QString::fromUtf8(header.mid(7));
}

QString normalizedEmail(const QString &email)
{
    return email.trimmed().toLower();
}

// One reply for a missing, unknown, expired or revoked session, so a client cannot tell these
// cases apart.
FakeResponse invalidSession()
{
    return FakeResponse::error(401, QStringLiteral("invalid_session"));
}

// The wait is cut to whole seconds and kept at 1 or more. Right after creation with the default 60
// s interval it says 60; if the resend time has already passed, the difference is clamped to 0 and
// the reply says 1.
FakeResponse challengeReply(const FakeChallenge &challenge, Instant now)
{
    const auto wait = std::chrono::duration_cast<std::chrono::seconds>(
        std::max(challenge.resendAllowedAt - now, Duration(0)));
    Json reply = Json::object();
    reply["challengeId"] = toStd(challenge.id);
    reply["expiresAt"] = timeText(challenge.expiresAt);
    reply["retryAfterSeconds"] = std::max<qint64>(1, wait.count());
    return FakeResponse::json(reply);
}

} // namespace

// Does not look for an existing account with the same address; the registration route checks that
// itself before calling. With duplicates seeded, accountByEmail finds the one added first. The
// first id of a fresh state is "u1".
QString FakeAuthState::addAccount(const QString &email, const std::optional<QString> &password,
                                  const std::optional<QString> &displayName)
{
    const QString id = newId(QStringLiteral("u"));
    accounts.append(FakeAccount{id, normalizedEmail(email), password, displayName});
    return id;
}

// The external id is derived from the id, so "w1" gets "ext-w1". A workspace pending deletion
// counts as deleted at the clock's current time and is due for purging 30 days later; otherwise
// both times stay unset and contextJson leaves them out.
void FakeAuthState::addWorkspace(const QString &id, const std::optional<QString> &name,
                                 bool pendingDeletion)
{
    FakeWorkspace workspace{id, QStringLiteral("ext-") + id, name, pendingDeletion};
    if (pendingDeletion) {
        workspace.deletedAt = now();
        workspace.purgeAt = now() + std::chrono::hours(24 * 30);
    }
    workspaces.append(workspace);
}

void FakeAuthState::addMembership(const QString &userId, const QString &workspaceId,
                                  const QString &role, const QStringList &capabilities)
{
    memberships.append(FakeMembership{userId, workspaceId, role, capabilities});
}

// The user id is not checked here: a session for an id without an account is stored, but
// validSession rejects it. A zero or negative lifetime gives a session that has already expired,
// which is handy for testing expiry.
QString FakeAuthState::issueSession(const QString &userId,
                                    std::optional<std::chrono::microseconds> lifetime)
{
    const QString token = newId(QStringLiteral("session-token-"));
    sessions.append(FakeSession{token, userId, now() + lifetime.value_or(sessionLifetime)});
    return token;
}

FakeAccount *FakeAuthState::accountById(const QString &id)
{
    for (auto &account : accounts) {
        if (account.id == id)
            return &account;
    }
    return nullptr;
}

// Only the wanted address is normalized, because addAccount has already done so for the stored
// ones. An account put straight into the list needs a trimmed, lower-case address to be found.
FakeAccount *FakeAuthState::accountByEmail(const QString &email)
{
    const QString wanted = normalizedEmail(email);
    for (auto &account : accounts) {
        if (account.email == wanted)
            return &account;
    }
    return nullptr;
}

FakeWorkspace *FakeAuthState::workspace(const QString &id)
{
    for (auto &workspace : workspaces) {
        if (workspace.id == id)
            return &workspace;
    }
    return nullptr;
}

// Finds revoked and expired sessions too, which logout relies on. Use validSession to decide
// whether a caller is signed in.
FakeSession *FakeAuthState::session(const QString &token)
{
    for (auto &session : sessions) {
        if (session.token == token)
            return &session;
    }
    return nullptr;
}

// Expiry is exclusive: a session ending at 12:00 is already invalid when the clock reads 12:00.
// The account must still exist as well, so handlers may use accountById on the result without a
// null check.
FakeSession *FakeAuthState::validSession(const QString &token)
{
    FakeSession *found = session(token);
    if (!found || found->revoked || found->expiresAt <= now() || !accountById(found->userId))
        return nullptr;
    return found;
}

// Asks validSession about each token, so the count follows the same rule as the routes, including
// the check for a deleted account.
int FakeAuthState::validSessionCount()
{
    int count = 0;
    for (const auto &session : std::as_const(sessions)) {
        if (validSession(session.token))
            ++count;
    }
    return count;
}

// Challenges are appended as they are made, so walking backwards meets the newest one for the
// address first. A resend replaces the code inside its challenge, so the newest challenge shows
// its resent code here. Used and expired challenges are not skipped.
QString FakeAuthState::lastCodeFor(const QString &email) const
{
    const QString wanted = normalizedEmail(email);
    for (auto it = challenges.crbegin(); it != challenges.crend(); ++it) {
        if (it->email == wanted)
            return it->code;
    }
    return {};
}

FakeChallenge *FakeAuthState::challenge(const QString &id)
{
    for (auto &challenge : challenges) {
        if (challenge.id == id)
            return &challenge;
    }
    return nullptr;
}

// Builds the list of the user's workspaces and, in the same pass, picks the active one. An unknown
// user still gets an object, with null name and e-mail. An active id that matches none of the
// memberships is no error: "workspace", "role" and "capabilities" are just absent.
Json FakeAuthState::contextJson(const QString &userId,
                                const std::optional<QString> &activeWorkspaceId)
{
    const FakeAccount *account = accountById(userId);
    Json user = Json::object();
    user["id"] = toStd(userId);
    user["displayName"] = optionalText(account ? account->displayName : std::nullopt);
    user["email"] = account ? toJsonText(account->email) : Json(nullptr);
    user["emailVerified"] = true;
    user["picture"] = nullptr;

    Json context = Json::object();
    context["user"] = user;

    Json list = Json::array();
    // Points into the memberships list, which must therefore not change until the role and
    // capabilities have been read after the loop.
    const FakeMembership *active = nullptr;
    for (const auto &membership : std::as_const(memberships)) {
        if (membership.userId != userId)
            continue;
        const FakeWorkspace *space = workspace(membership.workspaceId);
        // A membership may name a workspace that was not added; it is left out of the reply
        // instead of being reported half empty.
        if (!space)
            continue;
        Json workspaceJson = Json::object();
        workspaceJson["id"] = toStd(space->id);
        workspaceJson["externalId"] = toStd(space->externalId);
        workspaceJson["name"] = optionalText(space->name);
        workspaceJson["state"] = space->pendingDeletion ? "pending_deletion" : "active";
        if (space->deletedAt)
            workspaceJson["deletedAt"] = timeText(*space->deletedAt);
        if (space->purgeAt)
            workspaceJson["purgeAt"] = timeText(*space->purgeAt);
        // Counts everyone's memberships in this workspace, not just the user's. With u1 and u2
        // both in w1, either of them sees 2.
        workspaceJson["memberCount"] = static_cast<qint64>(std::count_if(
            memberships.cbegin(), memberships.cend(),
            [&](const FakeMembership &m) { return m.workspaceId == space->id; }));
        Json capabilities = Json::array();
        for (const auto &capability : membership.capabilities)
            capabilities.push_back(toStd(capability));
        Json entry = Json::object();
        entry["workspace"] = workspaceJson;
        entry["role"] = toStd(membership.role);
        entry["capabilities"] = capabilities;
        list.push_back(entry);
        // A workspace pending deletion stays in the list, with its state and times, but cannot
        // become the active one even when the header names it.
        if (activeWorkspaceId && space->id == *activeWorkspaceId && !space->pendingDeletion) {
            active = &membership;
            context["workspace"] = workspaceJson;
        }
    }
    if (active) {
        context["role"] = toStd(active->role);
        Json capabilities = Json::array();
        for (const auto &capability : active->capabilities)
            capabilities.push_back(toStd(capability));
        context["capabilities"] = capabilities;
    }
    context["memberships"] = list;
    context["identitySubject"] = toStd(QStringLiteral("email|") + userId);
    return context;
}

// The handlers keep plain pointers to the state and the clock, so the server's state and the clock
// have to live as long as requests are served. The state can be seeded before or after the routes
// are added, but anything that reads the time needs the clock set here.
FakeAuthState &installAuthRoutes(FakeWorkspaceServer &server, Clock &clock)
{
    FakeAuthState &auth = server.stateOf<FakeAuthState>();
    auth.clock = &clock;
    FakeAuthState *state = &auth;

    // Tells a missing header from an empty one: without the header there is no choice, while an
    // empty value is a choice that has to match a workspace id.
    const auto activeWorkspaceOf = [](const FakeRequest &request) -> std::optional<QString> {
        if (!request.hasHeader("X-Workspace-Id"))
            return std::nullopt;
        return QString::fromUtf8(request.header("X-Workspace-Id"));
    };
    // The reply of a step that signs in: the session at the top, its context under "session".
    const auto signedIn = [state, activeWorkspaceOf](const FakeRequest &request,
                                                     const QString &userId) {
        // The session is stored before its expiry is read back, so the lookup below cannot come up
        // empty.
        const QString token = state->issueSession(userId);
        Json reply = Json::object();
        reply["sessionToken"] = toStd(token);
        reply["expiresAt"] = timeText(state->session(token)->expiresAt);
        reply["session"] = state->contextJson(userId, activeWorkspaceOf(request));
        return FakeResponse::json(reply);
    };
    // Returns a copy, so the caller's challenge stays usable when later appends move the list's
    // elements.
    const auto newChallenge = [state](FakeChallenge::Purpose purpose, const QString &email) {
        FakeChallenge challenge;
        challenge.id = state->newId(QStringLiteral("challenge-"));
        challenge.purpose = purpose;
        challenge.email = normalizedEmail(email);
        // Multiplication and remainder bind before the addition, so the code is 100000 plus a
        // value below 900000, which makes six digits. The id has already taken a number from the
        // same counter: on a fresh state the id is "challenge-1" and the code uses 2, giving
        // 100000 + 15838 = 115838. Codes are thus repeatable between runs.
        challenge.code = QStringLiteral("%1").arg(100000 + state->nextId++ * 7919 % 900000);
        challenge.expiresAt = state->now() + state->challengeLifetime;
        challenge.resendAllowedAt = state->now() + state->resendInterval;
        state->challenges.append(challenge);
        return challenge;
    };
    // The challenge of the request if it is usable for `purpose`, else none.
    const auto liveChallenge = [state](const FakeRequest &request,
                                       FakeChallenge::Purpose purpose) -> FakeChallenge * {
        // Purpose is part of the check so that a registration challenge cannot be spent on a
        // password reset, or the other way round. The result points into the stored list, so
        // callers mark it used directly.
        FakeChallenge *challenge = state->challenge(bodyText(request, "challengeId"));
        if (!challenge || challenge->purpose != purpose || challenge->used
            || challenge->expiresAt <= state->now())
            return nullptr;
        return challenge;
    };
    // Renews the challenge in place: the id stays, while the code, expiry and next resend time are
    // replaced, so the previous code stops working. A resend exactly at resendAllowedAt is
    // accepted.
    const auto resend = [state, liveChallenge](const FakeRequest &request,
                                               FakeChallenge::Purpose purpose) {
        FakeChallenge *challenge = liveChallenge(request, purpose);
        if (!challenge)
            return FakeResponse::error(400, QStringLiteral("invalid_challenge"));
        const Instant now = state->now();
        if (challenge->resendAllowedAt > now) {
            // Adding just under a second before the cut rounds up, so a client that waits the
            // stated time is not refused again. With 59.5 s left it says 60, and with 0.4 s left
            // it says 1.
            const auto wait = std::chrono::duration_cast<std::chrono::seconds>(
                challenge->resendAllowedAt - now + std::chrono::microseconds(999'999));
            Json body = Json::parse(R"({"error":{"code":"resend_too_soon"}})");
            body["retryAfterSeconds"] = static_cast<qint64>(wait.count());
            return FakeResponse::json(body, 400);
        }
        challenge->code = QStringLiteral("%1").arg(100000 + state->nextId++ * 7919 % 900000);
        challenge->expiresAt = now + state->challengeLifetime;
        challenge->resendAllowedAt = now + state->resendInterval;
        return challengeReply(*challenge, now);
    };

    // --- session
    server.on("GET", QStringLiteral("/v1/session/me"),
              [state, activeWorkspaceOf](const FakeRequest &request) {
                  const auto token = bearerOf(request);
                  FakeSession *session = token ? state->validSession(*token) : nullptr;
                  if (!session)
                      return invalidSession();
                  return FakeResponse::json(
                      state->contextJson(session->userId, activeWorkspaceOf(request)));
              });
    server.on("POST", QStringLiteral("/v1/session/renew"), [state](const FakeRequest &request) {
        const auto token = bearerOf(request);
        FakeSession *session = token ? state->validSession(*token) : nullptr;
        if (!session)
            return invalidSession();
        // Revoke first: issuing appends to the session list, which may move its elements and leave
        // this pointer dangling. The new session gets the full default lifetime and the old token
        // stops working at once.
        session->revoked = true;
        const QString renewed = state->issueSession(session->userId);
        Json reply = Json::object();
        reply["sessionToken"] = toStd(renewed);
        reply["expiresAt"] = timeText(state->session(renewed)->expiresAt);
        return FakeResponse::json(reply);
    });
    server.on("POST", QStringLiteral("/v1/session/logout"), [state](const FakeRequest &request) {
        // Looks the session up without checking validity and answers 204 in every case, so logging
        // out twice, or with an expired or unknown token, succeeds.
        const auto token = bearerOf(request);
        if (FakeSession *session = token ? state->session(*token) : nullptr)
            session->revoked = true;
        return FakeResponse::noContent();
    });

    // --- e-mail sign-in and registration
    server.on("POST", QStringLiteral("/v1/auth/email/start"),
              [state, newChallenge](const FakeRequest &request) {
                  const QString email = bodyText(request, "email");
                  if (!email.contains(QLatin1Char('@')))
                      return FakeResponse::error(400, QStringLiteral("invalid_request"));
                  // The address decides the next step: a known one is sent to the password step
                  // and no challenge is made; an unknown one begins registration. An account
                  // without a password also gets "password" here and is turned away by the next
                  // route.
                  if (state->accountByEmail(email))
                      return FakeResponse::json(Json::parse(R"({"next":"password"})"));
                  const FakeChallenge challenge =
                      newChallenge(FakeChallenge::Purpose::Registration, email);
                  FakeResponse reply = challengeReply(challenge, state->now());
                  // The shared helper returns a finished response, so its body is parsed again to
                  // add the "next" member.
                  Json body = parseJson(reply.body);
                  body["next"] = "otp";
                  return FakeResponse::json(body);
              });
    server.on("POST", QStringLiteral("/v1/auth/email/password"),
              [state, signedIn](const FakeRequest &request) {
                  FakeAccount *account = state->accountByEmail(bodyText(request, "email"));
                  // Tested before the credentials, so the dereference below is reached only with a
                  // password present. An unknown address falls through to the same 401 as a wrong
                  // password.
                  if (account && !account->password)
                      return FakeResponse::error(400, QStringLiteral("password_not_configured"));
                  if (!account || *account->password != bodyText(request, "password"))
                      return FakeResponse::error(401, QStringLiteral("invalid_credentials"));
                  return signedIn(request, account->id);
              });
    server.on("POST", QStringLiteral("/v1/auth/email/otp/verify"),
              [state, liveChallenge](const FakeRequest &request) {
                  FakeChallenge *challenge =
                      liveChallenge(request, FakeChallenge::Purpose::Registration);
                  if (!challenge)
                      return FakeResponse::error(400, QStringLiteral("invalid_challenge"));
                  // A wrong code leaves the challenge unused, so the client can try again with the
                  // same id until it expires.
                  if (challenge->code != bodyText(request, "code"))
                      return FakeResponse::error(400, QStringLiteral("invalid_otp"));
                  challenge->used = true;
                  // The proof carries the challenge's address, so the completing step takes the
                  // e-mail from here and not from the request.
                  FakeRegistrationToken proof{state->newId(QStringLiteral("registration-")),
                                              challenge->email,
                                              state->now() + state->registrationTokenLifetime};
                  state->registrationTokens.append(proof);
                  Json reply = Json::object();
                  reply["registrationToken"] = toStd(proof.token);
                  reply["expiresAt"] = timeText(proof.expiresAt);
                  return FakeResponse::json(reply);
              });
    server.on("POST", QStringLiteral("/v1/auth/email/otp/resend"),
              [resend](const FakeRequest &request) {
                  return resend(request, FakeChallenge::Purpose::Registration);
              });
    server.on("POST", QStringLiteral("/v1/auth/email/complete"),
              [state, signedIn](const FakeRequest &request) {
                  FakeRegistrationToken *proof = nullptr;
                  for (auto &candidate : state->registrationTokens) {
                      if (candidate.token == bodyText(request, "registrationToken"))
                          proof = &candidate;
                  }
                  if (!proof || proof->used || proof->expiresAt <= state->now())
                      return FakeResponse::error(400,
                                                 QStringLiteral("invalid_registration_token"));
                  const QString password = bodyText(request, "password");
                  const QString displayName = bodyText(request, "displayName");
                  // These checks come before the token is marked used, so a short password or a
                  // missing name can be corrected and sent again with the same token.
                  if (password.size() < 8 || displayName.isEmpty())
                      return FakeResponse::error(400, QStringLiteral("invalid_request"));
                  // The address was free at the start, but an account may have been added since,
                  // for example through a second registration running in parallel.
                  if (state->accountByEmail(proof->email))
                      return FakeResponse::error(409, QStringLiteral("email_in_use"));
                  proof->used = true;
                  const QString userId = state->addAccount(proof->email, password, displayName);
                  // The membership is added before signing in, because the sign-in reply already
                  // lists the new user's workspaces.
                  if (state->workspaceForNewAccounts)
                      state->addMembership(userId, *state->workspaceForNewAccounts);
                  return signedIn(request, userId);
              });

    // --- password reset and change
    server.on("POST", QStringLiteral("/v1/auth/password/forgot"),
              [state, newChallenge](const FakeRequest &request) {
                  const QString email = bodyText(request, "email");
                  if (!email.contains(QLatin1Char('@')))
                      return FakeResponse::error(400, QStringLiteral("invalid_request"));
                  // Unknown addresses get a challenge too, so the reply tells nothing.
                  return challengeReply(newChallenge(FakeChallenge::Purpose::PasswordReset, email),
                                        state->now());
              });
    server.on("POST", QStringLiteral("/v1/auth/password/resend"),
              [resend](const FakeRequest &request) {
                  return resend(request, FakeChallenge::Purpose::PasswordReset);
              });
    server.on("POST", QStringLiteral("/v1/auth/password/reset"),
              [state, liveChallenge, signedIn](const FakeRequest &request) {
                  FakeChallenge *challenge =
                      liveChallenge(request, FakeChallenge::Purpose::PasswordReset);
                  // A challenge made for an address without an account ends here, with the same
                  // error as an unknown or expired challenge.
                  FakeAccount *account = challenge ? state->accountByEmail(challenge->email)
                                                   : nullptr;
                  if (!challenge || !account)
                      return FakeResponse::error(400, QStringLiteral("invalid_challenge"));
                  if (challenge->code != bodyText(request, "code"))
                      return FakeResponse::error(400, QStringLiteral("invalid_otp"));
                  const QString password = bodyText(request, "password");
                  if (password.size() < 8)
                      return FakeResponse::error(400, QStringLiteral("invalid_request"));
                  // Spent only once code and password have both passed, so a too short password
                  // does not cost the user the challenge.
                  challenge->used = true;
                  account->password = password;
                  return signedIn(request, account->id);
              });
    server.on("POST", QStringLiteral("/v1/auth/password/change"),
              [state](const FakeRequest &request) {
                  const auto token = bearerOf(request);
                  FakeSession *session = token ? state->validSession(*token) : nullptr;
                  if (!session)
                      return invalidSession();
                  // Not null: validSession has just confirmed that the account exists. It may
                  // still have no password, in which case the change is refused like a wrong
                  // current password.
                  FakeAccount *account = state->accountById(session->userId);
                  if (!account->password
                      || *account->password != bodyText(request, "currentPassword"))
                      return FakeResponse::error(400, QStringLiteral("invalid_credentials"));
                  const QString next = bodyText(request, "newPassword");
                  if (next.size() < 8)
                      return FakeResponse::error(400, QStringLiteral("invalid_request"));
                  account->password = next;
                  return FakeResponse::noContent();
              });

    // --- account
    server.on("DELETE", QStringLiteral("/v1/account"), [state](const FakeRequest &request) {
        const auto token = bearerOf(request);
        FakeSession *session = token ? state->validSession(*token) : nullptr;
        if (!session)
            return invalidSession();
        const QString userId = session->userId;
        // Workspaces stay, even when their last member goes. With the account gone the address
        // counts as unknown again, so it can be registered anew under a fresh user id.
        state->accounts.removeIf([&](const FakeAccount &a) { return a.id == userId; });
        state->memberships.removeIf([&](const FakeMembership &m) { return m.userId == userId; });
        // Revokes the user's other sessions along with the calling one, so their stored records
        // agree with validSession, which already rejects them for lack of an account.
        for (auto &each : state->sessions) {
            if (each.userId == userId)
                each.revoked = true;
        }
        return FakeResponse::noContent();
    });

    return auth;
}

} // namespace quillora::test
