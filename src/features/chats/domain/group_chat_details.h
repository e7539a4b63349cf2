#pragma once
// A group's settings as GET /v1/chats/{id} reports them in its "chat" object.

#include "core/json/json_fwd.h"
#include "features/chats/domain/group_capabilities.h"

#include <QString>

#include <optional>

namespace quillora {

struct GroupChatDetails {
    QString id; // never empty
    QString title;
    std::optional<QString> description;
    std::optional<QString> avatarUrl;
    QString accessType = QStringLiteral("private"); // "public" or "private"
    QString role = QStringLiteral("member");        // the caller's own role in the group
    qint64 memberCount = 0;
    std::optional<qint64> onlineCount;
    bool external = false;
    GroupCapabilities capabilities;

    // FormatException("group details without an id") unless "id" is a non-empty text. Texts
    // and counts must be of their type or null (else a FormatException naming the member);
    // "external" counts only as JSON true.
    static GroupChatDetails fromJson(const Json &json);

    // The same details with another member count.
    GroupChatDetails copyWith(qint64 newMemberCount) const;

    bool operator==(const GroupChatDetails &) const = default;
};

} // namespace quillora
