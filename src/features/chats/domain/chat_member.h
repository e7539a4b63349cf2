#pragma once
// One member of a group, as its roster lists it, and the roster's order.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "features/users/domain/presence_status.h"

#include <QString>

#include <optional>

namespace quillora {

struct ChatMember {
    QString userId; // never empty
    QString displayName;
    QString role = QStringLiteral("member"); // "owner", "admin" or "member"
    std::optional<QString> avatarUrl;
    std::optional<Instant> joinedAt;
    bool guest = false;
    std::optional<PresenceStatus> presence; // none when the server sent no presence object
    std::optional<Instant> lastSeenAt;
    bool canSendDirectMessage = false;
    std::optional<bool> canRemove; // none: the server did not say

    // FormatException("chat member without a userId") unless "userId" is a non-empty text.
    // "displayName", "role" and "avatarUrl" must be texts or null (else a FormatException
    // naming the member); the flags, times and presence are read leniently.
    static ChatMember fromJson(const Json &json);

    bool isOwner() const { return role == u"owner"; }
    // An owner is not an admin by this test.
    bool isAdmin() const { return role == u"admin"; }

    struct Changes {
        std::optional<QString> role;
        std::optional<PresenceStatus> presence;
        std::optional<Instant> lastSeenAt;
        bool clearLastSeenAt = false; // wins over a given lastSeenAt
    };
    ChatMember copyWith(const Changes &changes) const;

    // The roster order: owner, then admins, then everyone else; then the display names
    // lower-cased, by UTF-16 code units. Negative, zero or positive.
    static int compare(const ChatMember &a, const ChatMember &b);

    bool operator==(const ChatMember &) const = default;
};

} // namespace quillora
