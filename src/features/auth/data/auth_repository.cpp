/*
 * Holds the signed-in session and the state derived from it, from restoring a stored session
 * through renewal and confirmation to its end. Sign-in replies pass through adopt, which stores
 * the session, publishes a state and confirms it with the server. Renewal replaces the token on a
 * timer, on resume or during restore, and a 401 from either call leads to expireSession. Because
 * the session can change during an await, continuations check that the object lives, is not
 * disposed and still holds the same token before they apply a result.
 */
#include "features/auth/data/auth_repository.h"

#include "core/async/spawn.h"
#include "features/auth/data/auth_exception.h"
#include "features/auth/data/credentials_exception.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcAuth, "quillora.auth")

namespace quillora {

namespace {

// Log lines name the failure's type and text; neither ever carries a token.
void logFailure(const char *step, const std::exception &error)
{
    qCWarning(lcAuth, "%s failed: %s", step, error.what());
}

} // namespace

AuthRepository::AuthRepository(Dependencies dependencies, UnregisterDevice unregisterDevice,
                               EndSession endSession, QObject *parent)
    : QObject(parent),
      m_clock(dependencies.clock),
      m_lifecycle(dependencies.lifecycle),
      m_authApi(dependencies.serverBaseUrl, dependencies.httpClient, dependencies.clock),
      m_credentialsApi(dependencies.serverBaseUrl, dependencies.httpClient, dependencies.clock),
      m_sessionStorage(dependencies.secureStore, dependencies.preferences,
                       dependencies.serverBaseUrl, dependencies.clock),
      m_unregisterDevice(std::move(unregisterDevice)),
      m_endSession(std::move(endSession))
{
}

AuthRepository::~AuthRepository()
{
    m_subscriptions.clear();
    m_renewalTimer.cancel();
    m_confirmationTimer.cancel();
}

void AuthRepository::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_subscriptions.clear();
    m_renewalTimer.cancel();
    m_confirmationTimer.cancel();
}

// The confirmed context wins; the stored account answers while no context exists, for example when
// a stored session was opened without a server reply.
std::optional<QString> AuthRepository::knownUserId() const
{
    if (const SessionContext *context = contextOf(m_state))
        return context->user.id;
    if (m_storedAccount)
        return m_storedAccount->userId;
    return std::nullopt;
}

QString AuthRepository::activeWorkspaceIdText() const
{
    const SessionContext *context = contextOf(m_state);
    return context ? context->workspace.id : QString();
}

void AuthRepository::setState(AuthState state)
{
    m_state = std::move(state);
    emit changed();
}

// An active workspace gives Authenticated. A context without one gives WorkspaceMissing with its
// pending memberships, and no context at all gives WorkspaceMissing with an empty list.
AuthState AuthRepository::stateFor(const Session &session,
                                   const std::optional<SessionContext> &context) const
{
    if (context && context->hasActiveWorkspace)
        return Authenticated{session, context};
    return WorkspaceMissing{session, context ? context->pendingMemberships()
                                             : QList<WorkspaceMembership>()};
}

// The token serves as the session's identity. After a sign-out, a renewal or another sign-in
// during an await this turns false, and the late answer for the old token is dropped.
bool AuthRepository::stillHolding(const Session &session) const
{
    return m_session && m_session->token == session.token;
}

void AuthRepository::startObservingLifecycle()
{
    // Dropping earlier subscriptions first keeps a repeated restore from handling each lifecycle
    // change twice.
    m_subscriptions.clear();
    m_subscriptions += connect(&m_lifecycle, &AppLifecycle::changed, this,
                               [this](AppLifecycleState state) { didChangeAppLifecycleState(state); });
}

// --- session life -------------------------------------------------------------------------

QCoro::Task<> AuthRepository::restore()
{
    QPointer self(this);
    startObservingLifecycle();

    const std::optional<Session> stored = co_await m_sessionStorage.readSession();
    if (!self || m_disposed)
        co_return;
    if (!stored) {
        setState(Unauthenticated{});
        co_return;
    }
    // The account is read first, so the teardown of an expired session knows whose local data
    // to remove.
    std::optional<StoredAccount> account = co_await m_sessionStorage.preferences().readAccount();
    if (!self || m_disposed)
        co_return;
    if (stored->isExpired(m_clock.now())) {
        m_storedAccount = std::move(account);
        const StoreFailure failure = co_await clearLocalSession();
        if (!self || m_disposed)
            co_return;
        // The state changes before the store failure is rethrown, so a caller that receives the
        // exception already sees the person signed out.
        setState(Unauthenticated{});
        failure.rethrowIfAny();
        co_return;
    }

    setState(AuthUnknown{});
    m_storedAccount = std::move(account);
    // A workspace chosen through preferWorkspace before the restore takes precedence over the
    // stored one.
    if (!m_preferredWorkspaceId && m_storedAccount)
        m_preferredWorkspaceId = m_storedAccount->workspaceId;
    m_session = *stored;

    // A due renewal runs before the confirmation, so the confirmation below uses the new token. If
    // the server rejects the renewal, expireSession has already cleared m_session and the
    // confirmation is skipped.
    if (stored->shouldRenewNow(m_clock.now())) {
        co_await renew();
        if (!self || m_disposed)
            co_return;
    } else {
        scheduleRenewal(*stored);
    }

    if (m_session && !std::holds_alternative<Unauthenticated>(m_state)) {
        co_await confirmSession(*m_session);
        if (!self || m_disposed)
            co_return;
        // AuthUnknown surviving the confirmation means that no usable answer came; a refusal or a
        // context would have moved the state on.
        if (m_session && std::holds_alternative<AuthUnknown>(m_state))
            openUnconfirmed();
    }
}

bool AuthRepository::awaitingConfirmation() const
{
    if (!m_session)
        return false;
    if (std::holds_alternative<AuthUnknown>(m_state))
        return true;
    // Authenticated without a context is the state openUnconfirmed sets, so it still counts as
    // waiting for the server.
    const auto *authenticated = std::get_if<Authenticated>(&m_state);
    return authenticated && !authenticated->context;
}

// The server gave no answer to the stored session (no network, or the server failing): waiting
// for one would keep the start-up screen up for as long as that lasts. The stored account opens
// from its local cache instead, and the confirmation is tried again until the server answers;
// only a refusal ends the session. Without a stored account there is nothing to open.
void AuthRepository::openUnconfirmed()
{
    if (m_storedAccount)
        setState(Authenticated{*m_session, std::nullopt});
    m_confirmationDelay = kConfirmationRetryFirst;
    confirmLater();
}

void AuthRepository::confirmLater()
{
    m_confirmationTimer.cancel();
    m_confirmationTimer = m_clock.singleShot(m_confirmationDelay, this, [this] {
        if (!m_disposed)
            spawn(confirmAgain(), "auth: confirming the stored session again");
    });
    // The delay doubles after each scheduling up to the cap: a first wait of F is followed by 2F,
    // then 4F, and no wait exceeds kConfirmationRetryMost.
    m_confirmationDelay = std::min(m_confirmationDelay * 2, kConfirmationRetryMost);
}

QCoro::Task<> AuthRepository::confirmAgain()
{
    QPointer self(this);
    if (!awaitingConfirmation())
        co_return;
    co_await confirmSession(*m_session);
    // confirmSession logs a server failure and returns normally, so the state, not an exception,
    // tells whether to try again. An answer dropped because a renewal changed the token also leads
    // to another attempt.
    if (self && !m_disposed && awaitingConfirmation())
        confirmLater();
}

QCoro::Task<> AuthRepository::revalidate()
{
    if (!m_session || m_disposed)
        co_return;
    co_await confirmSession(*m_session);
}

// Removes nothing by itself: it asks the server again, and confirmSession moves the state to
// WorkspaceMissing if no active workspace is left.
QCoro::Task<> AuthRepository::revokeWorkspaceAccess()
{
    if (!m_session || m_disposed || !std::holds_alternative<Authenticated>(m_state))
        co_return;
    co_await confirmSession(*m_session);
}

// Takes the session by value because m_session may be replaced or reset while the request runs. A
// server failure other than 401 is logged and leaves the state as it was.
QCoro::Task<> AuthRepository::confirmSession(Session session)
{
    QPointer self(this);
    // C++ does not allow co_await inside a catch handler, so the 401 is noted here and the
    // teardown runs after the try block.
    bool rejected = false;
    try {
        const std::optional<SessionContext> context =
            co_await m_authApi.sessionContext(m_preferredWorkspaceId, session.token);
        if (!self || m_disposed || !stillHolding(session))
            co_return;
        if (!context || !context->hasActiveWorkspace) {
            setState(stateFor(session, context));
            co_return;
        }

        // The new context is applied to whatever state the session is in: an open one gets it with
        // withContext, while a missing workspace or an unknown state becomes Authenticated.
        if (const auto *authenticated = std::get_if<Authenticated>(&m_state))
            setState(authenticated->withContext(*context));
        else if (const auto *missing = std::get_if<WorkspaceMissing>(&m_state))
            setState(Authenticated{missing->session, context});
        else if (std::holds_alternative<AuthUnknown>(m_state))
            setState(Authenticated{session, context});

        // The workspace the reply settled on becomes the preference sent with the next
        // confirmation.
        m_preferredWorkspaceId = context->workspace.id;
        if (!context->workspace.id.isEmpty() && !context->user.id.isEmpty()) {
            m_storedAccount = StoredAccount{context->workspace.id, context->user.id};
            // The state is already published, so a failure to write the account is logged and the
            // session stays open.
            co_await m_sessionStorage.preferences().writeAccount(*m_storedAccount);
        }
    } catch (const AuthSessionExpiredException &) {
        rejected = true;
    } catch (const AuthException &error) {
        logFailure("session confirmation", error);
    } catch (const PlatformException &error) {
        logFailure("storing the account", error);
    }

    if (!rejected || !self || m_disposed || !stillHolding(session))
        co_return;
    co_await expireSession();
}

// Shared ending for expiry, sign-out and account deletion. It leaves m_state to the caller and
// returns a store failure instead of throwing, so the caller can publish Unauthenticated first and
// rethrow afterwards. A failing teardown is logged and does not stop the rest.
QCoro::Task<AuthRepository::StoreFailure> AuthRepository::clearLocalSession()
{
    QPointer self(this);
    // The teardown runs while state, session and stored account still describe the ending
    // account, so it can still read the token and the workspace.
    try {
        if (m_endSession)
            co_await m_endSession();
    } catch (const std::exception &error) {
        logFailure("session teardown", error);
    }
    if (!self)
        co_return StoreFailure{};

    m_renewalTimer.cancel();
    m_confirmationTimer.cancel();
    // Reset before the store is cleared, so a confirmation or renewal that returns during that
    // await fails stillHolding and cannot bring the session back.
    m_session.reset();

    StoreFailure failure;
    try {
        co_await m_sessionStorage.clearSession();
    } catch (const PlatformException &error) {
        logFailure("clearing the stored session", error);
        failure.error = std::current_exception();
    }
    if (!self)
        co_return failure;

    m_storedAccount.reset();
    m_preferredWorkspaceId.reset();
    co_return failure;
}

QCoro::Task<> AuthRepository::expireSession()
{
    QPointer self(this);
    co_await clearLocalSession(); // a store failure here is logged, the session ends anyway
    if (!self || m_disposed)
        co_return;
    setState(Unauthenticated{});
}

// Returns true only when the open state was switched. With workspaces a and b and a active, b
// switches and returns true, while a returns false. An unknown c also returns false, but stays the
// preference for the next confirmation.
QCoro::Task<bool> AuthRepository::preferWorkspace(QString workspaceId)
{
    if (workspaceId.isEmpty())
        co_return false;
    m_preferredWorkspaceId = workspaceId;

    const auto *authenticated = std::get_if<Authenticated>(&m_state);
    if (!authenticated || !authenticated->context
        || authenticated->context->workspace.id == workspaceId)
        co_return false;

    const WorkspaceMembership *match = nullptr;
    for (const auto &membership : authenticated->context->memberships) {
        if (membership.workspace.id == workspaceId)
            match = &membership;
    }
    if (!match)
        co_return false;

    // Built before setState, because authenticated and match point into m_state, which setState
    // replaces.
    const SessionContext switched = authenticated->context->activeIn(*match);
    setState(Authenticated{authenticated->session, switched});
    if (!switched.user.id.isEmpty()) {
        m_storedAccount = StoredAccount{workspaceId, switched.user.id};
        co_await m_sessionStorage.preferences().writeAccount(*m_storedAccount);
    }
    co_return true;
}

QCoro::Task<> AuthRepository::signOut()
{
    QPointer self(this);
    // Copied now because clearLocalSession resets m_session, and the logout request still needs
    // the token.
    const std::optional<QString> token =
        m_session ? std::optional(m_session->token) : std::nullopt;

    const StoreFailure failure = co_await clearLocalSession();
    if (!self)
        co_return;
    setState(Unauthenticated{});

    // The server is told after the local sign-out, so a slow or unreachable server does not keep
    // the person signed in here; an AuthException is just logged.
    if (token) {
        try {
            co_await m_authApi.logout(*token);
        } catch (const AuthException &error) {
            logFailure("logout", error);
        }
    }
    // Rethrown last, so a store failure does not prevent the logout request.
    failure.rethrowIfAny();
}

QCoro::Task<> AuthRepository::deleteAccount()
{
    if (!m_session || m_disposed)
        co_return;
    QPointer self(this);
    const QString token = m_session->token;

    try {
        // Runs first, while the account and its token still exist on the server. A failure here
        // does not stop the deletion.
        if (m_unregisterDevice)
            co_await m_unregisterDevice(token);
    } catch (const std::exception &error) {
        logFailure("device unregistration", error);
    }
    if (!self || m_disposed)
        co_return;

    // An exception from this call reaches the caller before anything local is removed, so the
    // session stays open.
    co_await m_credentialsApi.deleteAccount(token);
    if (!self || m_disposed)
        co_return;

    const StoreFailure failure = co_await clearLocalSession();
    if (!self)
        co_return;
    setState(Unauthenticated{});
    failure.rethrowIfAny();
}

QCoro::Task<> AuthRepository::changePassword(QString currentPassword, QString newPassword)
{
    if (!m_session)
        throw CredentialsException(QStringLiteral("Сессия истекла. Войдите снова."));
    co_await m_credentialsApi.changePassword(std::move(currentPassword), std::move(newPassword),
                                             m_session->token);
}

void AuthRepository::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (state != AppLifecycleState::Resumed || !m_session || m_disposed)
        return;
    const Instant now = m_clock.now();
    // An expired session is ended without asking the server; one that is due is renewed at once.
    if (m_session->isExpired(now)) {
        spawn(expireSession(), "auth: ending an expired session");
    } else if (m_session->shouldRenewNow(now)) {
        spawn(renew(), "auth: renewal on resume");
    } else {
        // A timer may have been held back while the application was suspended.
        scheduleRenewal(*m_session);
    }
}

// --- renewal ------------------------------------------------------------------------------

void AuthRepository::scheduleRenewal(const Session &session)
{
    // Renewal is planned a fixed lead before expiry. If the lead were 10 minutes, 50 minutes
    // remaining would give a 40-minute delay, and 5 remaining would give zero rather than a
    // negative delay.
    scheduleRenewalIn(std::max(session.remaining(m_clock.now()) - kSessionRenewalLead,
                               Duration::zero()));
}

void AuthRepository::scheduleRenewalIn(Duration delay)
{
    m_renewalTimer.cancel();
    m_renewalTimer = m_clock.singleShot(delay, this, [this] {
        if (!m_disposed)
            spawn(renew(), "auth: scheduled renewal");
    });
}

QCoro::Task<> AuthRepository::renew()
{
    // Callers that arrive during a renewal wait for the running one, so the timer, a resume and a
    // restore do not send the same token twice.
    if (m_renewal.isValid() && !m_renewal.isCompleted()) {
        const SharedTask<> running = m_renewal;
        co_await running;
        co_return;
    }
    if (!m_session || m_disposed)
        co_return;
    m_renewal = SharedTask<>(runRenewal(*m_session));
    const SharedTask<> running = m_renewal;
    co_await running;
}

// Ends in one of three ways: a 401 expires the session, another failure plans a new attempt, and a
// success replaces the session in m_session and in the state. A state of AuthUnknown is left
// alone, since the confirmation that follows in restore decides it.
QCoro::Task<> AuthRepository::runRenewal(Session renewing)
{
    QPointer self(this);
    std::optional<Session> renewed;
    bool rejected = false;
    try {
        renewed = co_await m_authApi.renew(renewing.token);
    } catch (const AuthSessionExpiredException &) {
        rejected = true;
    } catch (const AuthException &error) {
        logFailure("session renewal", error);
    }
    if (!self || m_disposed || !stillHolding(renewing))
        co_return;

    if (rejected) {
        co_await expireSession();
        co_return;
    }
    if (!renewed) {
        // Near expiry scheduleRenewal can give a zero delay and would call a failing server again
        // immediately, so a renewal already due waits kSessionRenewalRetry instead.
        if (m_session->needsRenewal(m_clock.now()))
            scheduleRenewalIn(kSessionRenewalRetry);
        else
            scheduleRenewal(*m_session);
        co_return;
    }

    // The server has replaced the old token: the new session is held even when storing it
    // fails (it is then lost at the next start, not now).
    try {
        co_await persist(*renewed);
    } catch (const PlatformException &error) {
        logFailure("storing the renewed session", error);
    }
    // Compares with the renewed token, because persist has already put the new session in
    // m_session.
    if (!self || m_disposed || !stillHolding(*renewed))
        co_return;

    // A person without a usable workspace stays in WorkspaceMissing with the new session; only
    // a confirmation with an active workspace moves them on.
    if (const auto *authenticated = std::get_if<Authenticated>(&m_state))
        setState(Authenticated{*renewed, authenticated->context});
    else if (const auto *missing = std::get_if<WorkspaceMissing>(&m_state))
        setState(WorkspaceMissing{*renewed, missing->pendingMemberships});
}

QCoro::Task<> AuthRepository::persist(Session session)
{
    QPointer self(this);
    // Set before the write, so requests started meanwhile use the new token, and a failed write
    // still leaves the session held in memory.
    m_session = session;
    std::exception_ptr failure;
    try {
        co_await m_sessionStorage.writeSession(session);
    } catch (const PlatformException &) {
        failure = std::current_exception();
    }
    if (!self || m_disposed)
        co_return;
    // The timer is set even when the write failed, before the failure is rethrown. runRenewal
    // relies on this to keep a session it could not store renewing; adopt has to undo it.
    if (stillHolding(session))
        scheduleRenewal(session);
    if (failure)
        std::rethrow_exception(failure);
}

// --- sign-in flows ------------------------------------------------------------------------

QCoro::Task<> AuthRepository::adopt(SignedInSession signedIn)
{
    QPointer self(this);
    try {
        co_await persist(signedIn.session);
    } catch (const PlatformException &) {
        // Not stored means not signed in: nothing of the new session is kept.
        if (self && stillHolding(signedIn.session)) {
            // persist has already scheduled a renewal for this session, so the timer must go
            // together with it.
            m_renewalTimer.cancel();
            m_session.reset();
        }
        throw;
    }
    if (!self || m_disposed || !stillHolding(signedIn.session))
        co_return;
    // The sign-in reply's own context opens the state without waiting for another request. The
    // confirmation below then refreshes it and writes the stored account, which adopt does not do
    // itself.
    setState(stateFor(signedIn.session, signedIn.context));
    co_await confirmSession(signedIn.session);
}

// This and the four calls after it only forward to the credentials client and leave the held
// session and state untouched; a session begins in the methods that end in adopt.
QCoro::Task<EmailStart> AuthRepository::startEmail(QString email)
{
    co_return co_await m_credentialsApi.startEmail(std::move(email));
}

QCoro::Task<RegistrationProof> AuthRepository::verifyOtp(QString challengeId, QString code)
{
    co_return co_await m_credentialsApi.verifyOtp(std::move(challengeId), std::move(code));
}

QCoro::Task<OtpChallenge> AuthRepository::resendOtp(QString challengeId)
{
    co_return co_await m_credentialsApi.resendOtp(std::move(challengeId));
}

QCoro::Task<OtpChallenge> AuthRepository::forgotPassword(QString email)
{
    co_return co_await m_credentialsApi.forgotPassword(std::move(email));
}

QCoro::Task<OtpChallenge> AuthRepository::resendPasswordCode(QString challengeId)
{
    co_return co_await m_credentialsApi.resendPasswordCode(std::move(challengeId));
}

QCoro::Task<> AuthRepository::signInWithPassword(QString email, QString password)
{
    QPointer self(this);
    SignedInSession signedIn =
        co_await m_credentialsApi.signInWithPassword(std::move(email), std::move(password));
    // If the repository was disposed or destroyed during the request, the received session is
    // dropped without being stored. Registration and password reset follow the same rule.
    if (!self || m_disposed)
        co_return;
    co_await adopt(std::move(signedIn));
}

QCoro::Task<> AuthRepository::completeRegistration(QString displayName, QString password,
                                                   QString registrationToken)
{
    QPointer self(this);
    SignedInSession signedIn = co_await m_credentialsApi.completeRegistration(
        std::move(displayName), std::move(password), std::move(registrationToken));
    if (!self || m_disposed)
        co_return;
    co_await adopt(std::move(signedIn));
}

// A successful reset also signs the person in: the reply carries a session, which goes through
// adopt like any other sign-in.
QCoro::Task<> AuthRepository::resetPassword(QString challengeId, QString code, QString password)
{
    QPointer self(this);
    SignedInSession signedIn = co_await m_credentialsApi.resetPassword(
        std::move(challengeId), std::move(code), std::move(password));
    if (!self || m_disposed)
        co_return;
    co_await adopt(std::move(signedIn));
}

} // namespace quillora

#include "moc_auth_repository.cpp"
