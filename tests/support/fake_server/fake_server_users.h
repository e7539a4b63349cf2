#pragma once
// Users and profile endpoints of the fake workspace server: the workspace's people (as the
// JSON objects the server sends, so tests can seed odd shapes), directory search and paging,
// and the caller's own profile with optimistic versioning.
//
//     FakeWorkspaceServer server;
//     FakeUsersState &users = installUsersRoutes(server);
//     users.addUser("u1", "Анна Петрова", "anna@example.com");
//     const QString token = fakeSessions(server).issue("u1");
//
// GET /v1/users?limit&q&cursor filters on the display name and e-mail (case-insensitive) and
// pages with cursors "u:<offset>"; GET /v1/users/{id} answers 404 "user_not_found" for an
// unknown id. PATCH /v1/profile answers 409 "profile_version_conflict" for a stale
// "expectedVersion", 409 "profile_unchanged" when nothing changes, 404
// "profile_avatar_unavailable" for an avatar id not in `avatarAttachments`, 400
// "invalid_request" for a blank first name; a change raises "profileVersion" by one.

#include "core/json/json.h"
#include "fake_server.h"
#include "fake_server_caller.h"

#include <QList>
#include <QSet>
#include <QString>

namespace quillora::test {

struct FakeUsersState {
    QList<Json> users;            // in directory order
    QSet<QString> avatarAttachments; // uploaded avatar ids that a profile may take

    // A person with "firstName" (the first word of the name), "profileVersion" 1, presence
    // offline and a "directChatId" of null; `extra` members are added or replace those.
    Json &addUser(const QString &id, const QString &displayName, const QString &email = {},
                  const Json &extra = Json::object());
    Json *user(const QString &id);
};

// Adds the users and profile routes and returns their state (kept in the server's typed
// state, so later calls return the same object).
FakeUsersState &installUsersRoutes(FakeWorkspaceServer &server);

} // namespace quillora::test
