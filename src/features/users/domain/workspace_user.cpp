/*
 * Builds a person from a server record and derives changed copies from it. Reading is strict about
 * the id and about members read with the optional readers, and forgiving about the others. The
 * with-methods copy the whole record and replace single members, so the original is not altered.
 */
#include "features/users/domain/workspace_user.h"

#include "core/json/json.h"
#include "core/util/trim_unicode.h"

namespace quillora {

WorkspaceUser WorkspaceUser::fromJson(const Json &json)
{
    const auto id = lenientString(json, "id");
    if (!id || id->isEmpty())
        throw FormatException("user without an id");

    // Type errors of the optional readers leave here as FormatException, so callers have one kind
    // of failure to handle for a malformed record.
    return typeErrorsAsFormat([&] {
        WorkspaceUser user;
        user.id = *id;
        user.displayName = optionalString(json, "displayName");
        user.email = optionalString(json, "email");
        user.emailVerified = optionalBool(json, "emailVerified").value_or(false);
        user.avatarUrl = optionalString(json, "avatarUrl");
        user.role = optionalString(json, "role");
        if (const Json *presence = lenientObject(json, "presence")) {
            user.presence = presenceStatusOf(*presence);
            user.lastSeenAt = presenceLastSeenAt(*presence);
        }
        user.directChatId = optionalString(json, "directChatId");
        // directChatId is none both for a null and for an absent key; this flag keeps the two
        // apart, and contactsWithoutDirectChat drops people without the key.
        user.hasDirectChatId = findMember(json, "directChatId") != nullptr;
        user.firstName = optionalString(json, "firstName").value_or(QString());
        user.lastName = optionalString(json, "lastName");
        user.jobTitle = optionalString(json, "jobTitle");
        user.about = optionalString(json, "about");
        user.profileVersion = lenientInt(json, "profileVersion").value_or(0);
        return user;
    });
}

QString WorkspaceUser::title() const
{
    if (auto name = trimmedNonBlank(displayName))
        return *name;
    if (auto address = trimmedNonBlank(email))
        return *address;
    return QStringLiteral("Без имени");
}

bool WorkspaceUser::isAnonymous() const
{
    return !trimmedNonBlank(displayName) && !trimmedNonBlank(email);
}

WorkspaceUser WorkspaceUser::withPresence(PresenceStatus status,
                                          std::optional<Instant> seenAt) const
{
    WorkspaceUser next = *this;
    next.presence = status;
    if (seenAt)
        next.lastSeenAt = seenAt;
    return next;
}

WorkspaceUser WorkspaceUser::withRole(const QString &newRole) const
{
    WorkspaceUser next = *this;
    next.role = newRole;
    return next;
}

WorkspaceUser WorkspaceUser::withProfile(const std::optional<QString> &newAvatarUrl,
                                         const std::optional<QString> &newDisplayName,
                                         qint64 version) const
{
    // An equal version counts as already applied: with 5 held, 4 and 5 change nothing and 6 is
    // taken. A record read without a version holds 0, so its first update needs at least 1.
    if (profileVersion >= version)
        return *this;
    WorkspaceUser next = *this;
    next.avatarUrl = newAvatarUrl;
    next.displayName = newDisplayName;
    next.profileVersion = version;
    return next;
}

QString WorkspaceUser::toString() const
{
    return QStringLiteral("WorkspaceUser(%1)").arg(id);
}

} // namespace quillora
