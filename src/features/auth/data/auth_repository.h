#pragma once
// Owns the sign-in state: restores the stored session at start and confirms it with the server,
// renews it before it expires, runs the sign-in, registration and password flows, switches the
// active workspace among the person's memberships and ends the session (sign-out, account
// deletion, rejection by the server). Every state change emits `changed()`, also when the new
// state equals the old one. Stores that get HTTP 401 call `revalidate()`.

#include "core/async/shared_task.h"
#include "core/async/subscriptions.h"
#include "core/net/http_client.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/preferences.h"
#include "core/platform/secure_store.h"
#include "core/time/clock.h"
#include "features/auth/data/auth_api.h"
#include "features/auth/data/credentials_api.h"
#include "features/auth/data/secure_session_storage.h"
#include "features/auth/data/stored_account.h"
#include "features/auth/domain/auth_state.h"
#include "features/auth/domain/email_start.h"
#include "features/auth/domain/otp_challenge.h"
#include "features/auth/domain/registration_proof.h"
#include "features/auth/domain/signed_in_session.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

namespace quillora {

// A failing renewal is retried this often once the session is within the renewal lead of its
// expiry.
inline constexpr Duration kSessionRenewalRetry = std::chrono::seconds(60);
// A stored session the server did not confirm at start (no network, a failing server) is
// confirmed again after this long, twice as long after each further failure, up to the most.
inline constexpr Duration kConfirmationRetryFirst = std::chrono::seconds(5);
inline constexpr Duration kConfirmationRetryMost = std::chrono::seconds(60);

class AuthRepository : public QObject {
    Q_OBJECT
    Q_PROPERTY(quillora::AuthStatusNames::AuthStatus status READ status NOTIFY changed)
    Q_PROPERTY(QString knownUserId READ knownUserIdText NOTIFY changed)
    Q_PROPERTY(QString activeWorkspaceId READ activeWorkspaceIdText NOTIFY changed)

public:
    // Removes this device's push registration before an account is deleted.
    using UnregisterDevice = std::function<QCoro::Task<>(QString sessionToken)>;
    // The application's teardown of everything that belongs to the account.
    using EndSession = std::function<QCoro::Task<>()>;

    struct Dependencies {
        QUrl serverBaseUrl;
        HttpClient &httpClient;
        Clock &clock;
        SecureStore &secureStore;
        Preferences &preferences;
        AppLifecycle &lifecycle;
    };

    AuthRepository(Dependencies dependencies, UnregisterDevice unregisterDevice,
                   EndSession endSession, QObject *parent = nullptr);
    ~AuthRepository() override;

    const AuthState &state() const { return m_state; }
    AuthStatus status() const { return statusOf(m_state); }
    // The held session; every request for the signed-in person uses its token.
    const std::optional<Session> &session() const { return m_session; }
    const std::optional<StoredAccount> &storedAccount() const { return m_storedAccount; }
    // The context's user with an Authenticated context, else the stored account's user.
    std::optional<QString> knownUserId() const;
    // The membership the next confirmation makes active when the server leaves the choice.
    const std::optional<QString> &preferredWorkspaceId() const { return m_preferredWorkspaceId; }

    // --- session life
    // Called once at start: reads the stored session, renews it when due, confirms it. When the
    // server gives no answer, the stored account opens unconfirmed (Authenticated without a
    // context) and the confirmation is tried again until the server answers.
    QCoro::Task<> restore();
    // Confirms the held session with the server again; does nothing without one.
    QCoro::Task<> revalidate();
    // The server closed the realtime connection for revoked workspace access.
    QCoro::Task<> revokeWorkspaceAccess();
    // True when the active workspace was switched to `workspaceId`.
    QCoro::Task<bool> preferWorkspace(QString workspaceId);
    // Teardown first, then the stored session is removed, then the logout request goes out.
    QCoro::Task<> signOut();
    QCoro::Task<> deleteAccount();
    QCoro::Task<> changePassword(QString currentPassword, QString newPassword);
    void didChangeAppLifecycleState(AppLifecycleState state);
    // Stops observing the lifecycle and cancels the renewal timer; results that arrive later
    // are dropped.
    void dispose();

    // --- sign-in flows; each raises the CredentialsException of the API unchanged
    QCoro::Task<EmailStart> startEmail(QString email);
    QCoro::Task<RegistrationProof> verifyOtp(QString challengeId, QString code);
    QCoro::Task<OtpChallenge> resendOtp(QString challengeId);
    QCoro::Task<OtpChallenge> forgotPassword(QString email);
    QCoro::Task<OtpChallenge> resendPasswordCode(QString challengeId);
    // These adopt the returned session and complete once it has been confirmed (or the
    // confirmation failed softly).
    QCoro::Task<> signInWithPassword(QString email, QString password);
    QCoro::Task<> completeRegistration(QString displayName, QString password,
                                       QString registrationToken);
    QCoro::Task<> resetPassword(QString challengeId, QString code, QString password);

    // Renews the held session; a renewal already running is joined, not repeated.
    QCoro::Task<> renew();

signals:
    void changed();

private:
    QString knownUserIdText() const { return knownUserId().value_or(QString()); }
    QString activeWorkspaceIdText() const;

    void setState(AuthState state);
    AuthState stateFor(const Session &session, const std::optional<SessionContext> &context) const;
    bool stillHolding(const Session &session) const;

    void startObservingLifecycle();
    QCoro::Task<> confirmSession(Session session);
    // The stored session is held but the server has not confirmed it yet.
    bool awaitingConfirmation() const;
    void openUnconfirmed();
    void confirmLater();
    QCoro::Task<> confirmAgain();
    // A failure of the secure or preference store, handed back instead of raised so the
    // caller still finishes its own steps first.
    struct StoreFailure {
        std::exception_ptr error;
        void rethrowIfAny() const
        {
            if (error)
                std::rethrow_exception(error);
        }
    };
    // Runs every step, whatever fails.
    QCoro::Task<StoreFailure> clearLocalSession();
    QCoro::Task<> expireSession();
    QCoro::Task<> persist(Session session);
    QCoro::Task<> adopt(SignedInSession signedIn);
    QCoro::Task<> runRenewal(Session renewing);
    void scheduleRenewal(const Session &session);
    void scheduleRenewalIn(Duration delay);

    Clock &m_clock;
    AppLifecycle &m_lifecycle;
    AuthApi m_authApi;
    CredentialsApi m_credentialsApi;
    SecureSessionStorage m_sessionStorage;
    UnregisterDevice m_unregisterDevice;
    EndSession m_endSession;

    AuthState m_state = AuthUnknown{};
    std::optional<Session> m_session;
    std::optional<StoredAccount> m_storedAccount;
    std::optional<QString> m_preferredWorkspaceId;
    Timer m_renewalTimer;
    Timer m_confirmationTimer;
    Duration m_confirmationDelay = kConfirmationRetryFirst;
    SharedTask<> m_renewal;
    Subscriptions m_subscriptions;
    bool m_disposed = false;
};

} // namespace quillora
