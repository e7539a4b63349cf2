#pragma once
// One person of the active workspace: a colleague in the user directory, the signed-in user's
// own profile, and the person inside a workspace member record. The record is read from the
// server and never written back.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "features/users/domain/presence_status.h"

#include <QString>

#include <optional>

namespace quillora {

struct WorkspaceUser {
    QString id; // never empty
    std::optional<QString> displayName;
    std::optional<QString> email;
    bool emailVerified = false;
    std::optional<QString> avatarUrl;
    std::optional<QString> role;
    PresenceStatus presence = PresenceStatus::unknown;
    std::optional<Instant> lastSeenAt;
    std::optional<QString> directChatId;
    bool hasDirectChatId = false; // the object had the key "directChatId", even with null
    QString firstName;
    std::optional<QString> lastName;
    std::optional<QString> jobTitle;
    std::optional<QString> about;
    qint64 profileVersion = 0;

    // FormatException("user without an id") unless "id" is a non-empty text. Absent or null
    // members take their defaults; "presence" counts only as an object and "profileVersion"
    // only as an integer. Any other member of the wrong JSON type (a number as "displayName",
    // a text as "emailVerified") is a FormatException naming the member: the record is
    // malformed like one without an id.
    static WorkspaceUser fromJson(const Json &json);

    // The trimmed display name when not empty, else the trimmed e-mail when not empty, else
    // "Без имени".
    QString title() const;
    // Neither a non-blank display name nor a non-blank e-mail.
    bool isAnonymous() const;

    // Copies. Each gives a record equal to this one when nothing changes, so `==` tells a
    // caller whether anything did.
    // Without a time the held lastSeenAt is kept.
    WorkspaceUser withPresence(PresenceStatus status,
                               std::optional<Instant> seenAt = std::nullopt) const;
    WorkspaceUser withRole(const QString &newRole) const;
    // Unchanged unless `version` is above the held profileVersion; otherwise the display name
    // and avatar become the given values (none clears them) and the version is taken.
    WorkspaceUser withProfile(const std::optional<QString> &newAvatarUrl,
                              const std::optional<QString> &newDisplayName, qint64 version) const;

    // "WorkspaceUser(<id>)".
    QString toString() const;

    bool operator==(const WorkspaceUser &) const = default;
};

} // namespace quillora
