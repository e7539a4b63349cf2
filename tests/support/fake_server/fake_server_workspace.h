#pragma once
// Workspace administration endpoints of the fake workspace server: the members of the
// workspace with their roles, access and versions, the workspace lifecycle (create, delete,
// restore), the workspace's invite links with their tokens, and chat-invite acceptance.
//
//     FakeWorkspaceServer server;
//     FakeClock clock;
//     FakeWorkspaceState &workspace = installWorkspaceRoutes(server, clock);
//     workspace.addMember("u2", "Борис");
//     const QString token = fakeSessions(server).issue("u1");
//
// Commands remember their command ids: the same id with the same request is answered again
// as the first time (the server recognises the repetition); the same id with another request
// is refused ("command_id_conflict" for members and workspace creation, "invite_command_conflict"
// for invites). A stale "expectedVersion" gets 409 "membership_version_conflict" with the
// current member inside the error object. Invite tokens are 43 characters; a created invite's
// link is "https://quillora.example/invite#<token>".

#include "core/json/json.h"
#include "core/time/clock.h"
#include "fake_server.h"
#include "fake_server_caller.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quillora::test {

// The answers of commands by command id, for recognising a repetition.
struct FakeCommandLog {
    struct Entry {
        QByteArray fingerprint;
        FakeResponse response;
    };
    QHash<QString, Entry> entries;

    // The recorded answer for a repetition, a conflict for another request under the same id,
    // none for a new id.
    std::optional<FakeResponse> replay(const QString &commandId, const QByteArray &fingerprint,
                                       const char *conflictCode) const;
    FakeResponse record(const QString &commandId, const QByteArray &fingerprint,
                        FakeResponse response);
};

struct FakeWorkspaceState {
    Clock *clock = nullptr;
    QString workspaceId = QStringLiteral("w1");
    QString workspaceName = QStringLiteral("Команда");

    // --- members: workspace user objects with "status", "version" and "deactivatedAt"
    QList<Json> members;
    FakeCommandLog memberCommands;
    // A member at version 1 with "role", "status" (active), presence online, no deactivation;
    // `extra` members are added or replace those.
    Json &addMember(const QString &id, const QString &displayName,
                    const QString &role = QStringLiteral("member"),
                    const Json &extra = Json::object());
    Json *member(const QString &id);

    // --- workspaces: {"id", "name", "state", "deletedAt"?, "purgeAt"?}
    QList<Json> workspaces;
    FakeCommandLog workspaceCommands;
    int nextWorkspace = 1;
    Json &addWorkspace(const QString &id, const QString &name, bool pendingDeletion = false);
    Json *workspace(const QString &id);
    // Told of each workspace a command created, deleted or restored, as it now is, with the
    // caller; a demo keeps the sign-in memberships in step through it. None by default.
    std::function<void(const Json &workspace, const QString &callerId)> onLifecycle;

    // --- invite links of the workspace, and the token of each
    QList<Json> invites;
    QHash<QString, QString> inviteTokens; // token -> invite id
    FakeCommandLog inviteCommands;
    QHash<QString, QString> acceptedBy;   // command id -> user id
    int nextInvite = 1;
    // An active invite expiring in 7 days, with a token of its own, which is returned.
    QString addInvite(const QString &inviteId, const QString &email = {},
                      const Json &extra = Json::object());
    Json *invite(const QString &id);

    // --- chat invites: token -> the acceptance reply ("accepted" or a "next" step)
    QHash<QString, Json> chatInvites;

    Instant now() const;
    // A fresh 43-character token.
    QString newToken();
    int tokenSerial = 1;
};

// The request as the server compares repetitions of a command: method, path and body.
QByteArray fakeCommandFingerprint(const FakeRequest &request);

// A route handler that answers 401 unless the request carries a known session, and otherwise
// runs `handler(request, callerId)`.
template<typename H>
FakeWorkspaceServer::Handler fakeSignedIn(FakeWorkspaceServer &server, H handler)
{
    return [&server, handler](const FakeRequest &request) {
        const auto caller = fakeCallerOf(server, request);
        if (!caller)
            return fakeInvalidSession();
        return handler(request, *caller);
    };
}

// Adds the routes and returns their state (kept in the server's typed state).
FakeWorkspaceState &installWorkspaceRoutes(FakeWorkspaceServer &server, Clock &clock);

// --- split installers (fake_server_workspace*.cpp); installWorkspaceRoutes runs both
void installWorkspaceMemberRoutes(FakeWorkspaceServer &server, FakeWorkspaceState &state);
void installWorkspaceInviteRoutes(FakeWorkspaceServer &server, FakeWorkspaceState &state);

} // namespace quillora::test
