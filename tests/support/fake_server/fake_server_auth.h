#pragma once
// Sign-in, session and account endpoints of the fake workspace server, with their state:
// accounts and passwords, e-mail code challenges (with the codes "sent"), registration tokens,
// sessions with expiry on the test's clock, workspaces and memberships.
//
//     FakeWorkspaceServer server;
//     FakeClock clock;
//     FakeAuthState &auth = installAuthRoutes(server, clock);
//     const QString userId = auth.addAccount("ann@example.com", "secret", "Ann");
//     auth.addWorkspace("w1", "Acme");
//     auth.addMembership(userId, "w1", "admin", {"workspace.members.read"});
//     const QString token = auth.issueSession(userId);
//
// GET /v1/session/me makes the workspace named by X-Workspace-Id active when the person holds
// an active membership there (reply members "workspace", "role", "capabilities"); without the
// header the reply lists the memberships only and leaves the choice to the client.

#include "core/json/json.h"
#include "core/time/clock.h"
#include "fake_server.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace quillora::test {

struct FakeAccount {
    QString id;
    QString email;
    std::optional<QString> password; // none: the account has no password yet
    std::optional<QString> displayName;
};

struct FakeWorkspace {
    QString id;
    QString externalId;
    std::optional<QString> name;
    bool pendingDeletion = false;
    std::optional<Instant> deletedAt;
    std::optional<Instant> purgeAt;
};

struct FakeMembership {
    QString userId;
    QString workspaceId;
    QString role = QStringLiteral("member");
    QStringList capabilities;
};

struct FakeChallenge {
    enum class Purpose { Registration, PasswordReset };
    QString id;
    Purpose purpose = Purpose::Registration;
    QString email;
    QString code;
    Instant expiresAt;
    Instant resendAllowedAt;
    bool used = false;
};

struct FakeRegistrationToken {
    QString token;
    QString email;
    Instant expiresAt;
    bool used = false;
};

struct FakeSession {
    QString token;
    QString userId;
    Instant expiresAt;
    bool revoked = false;
};

struct FakeAuthState {
    Clock *clock = nullptr;
    std::chrono::microseconds sessionLifetime = std::chrono::hours(8);
    std::chrono::microseconds challengeLifetime = std::chrono::minutes(10);
    std::chrono::microseconds resendInterval = std::chrono::seconds(60);
    std::chrono::microseconds registrationTokenLifetime = std::chrono::minutes(30);
    // Accounts made by registration join this workspace (as members) when set.
    std::optional<QString> workspaceForNewAccounts;

    QList<FakeAccount> accounts;
    QList<FakeWorkspace> workspaces;
    QList<FakeMembership> memberships;
    QList<FakeChallenge> challenges;
    QList<FakeRegistrationToken> registrationTokens;
    QList<FakeSession> sessions;
    int nextId = 1;

    // --- seeding
    QString addAccount(const QString &email, const std::optional<QString> &password,
                       const std::optional<QString> &displayName = std::nullopt);
    void addWorkspace(const QString &id, const std::optional<QString> &name = std::nullopt,
                      bool pendingDeletion = false);
    void addMembership(const QString &userId, const QString &workspaceId,
                       const QString &role = QStringLiteral("member"),
                       const QStringList &capabilities = {});
    // A new valid session for the user; `lifetime` defaults to sessionLifetime.
    QString issueSession(const QString &userId,
                         std::optional<std::chrono::microseconds> lifetime = std::nullopt);

    // --- inspection
    FakeAccount *accountById(const QString &id);
    FakeAccount *accountByEmail(const QString &email);
    FakeWorkspace *workspace(const QString &id);
    FakeSession *session(const QString &token);
    // A session that exists, is not revoked and has not expired on the clock.
    FakeSession *validSession(const QString &token);
    bool isSessionValid(const QString &token) { return validSession(token) != nullptr; }
    int validSessionCount();
    // The last code sent to `email` (the fake's mailbox); empty when none.
    QString lastCodeFor(const QString &email) const;
    FakeChallenge *challenge(const QString &id);

    Instant now() const { return clock->now(); }
    QString newId(const QString &prefix) { return prefix + QString::number(nextId++); }
    // The session-context object the server reports for `userId`.
    Json contextJson(const QString &userId, const std::optional<QString> &activeWorkspaceId);
};

// Adds the sign-in, session and account routes and returns their state (kept in the server's
// typed state, so later calls return the same object).
FakeAuthState &installAuthRoutes(FakeWorkspaceServer &server, Clock &clock);

} // namespace quillora::test
