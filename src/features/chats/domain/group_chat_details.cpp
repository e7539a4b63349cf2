/*
 * Builds a group's details from JSON, strict about the id and the types of texts and counts, and
 * lenient about flags and capabilities. The id is checked first, so a record without one fails
 * before the other members are read.
 */
#include "features/chats/domain/group_chat_details.h"

#include "core/json/json.h"

namespace quillora {

GroupChatDetails GroupChatDetails::fromJson(const Json &json)
{
    const auto id = lenientString(json, "id");
    if (!id || id->isEmpty())
        throw FormatException("group details without an id");

    // The wrapper turns type errors raised by the readers inside the lambda into FormatException.
    return typeErrorsAsFormat([&] {
        GroupChatDetails details;
        details.id = *id;
        details.title = optionalString(json, "title").value_or(QString());
        details.description = optionalString(json, "description");
        details.avatarUrl = optionalString(json, "avatarUrl");
        details.accessType = optionalString(json, "accessType").value_or(QStringLiteral("private"));
        details.role = optionalString(json, "role").value_or(QStringLiteral("member"));
        details.memberCount = optionalInt(json, "memberCount").value_or(0);
        // Stays empty when not reported, so an unknown online count remains distinct from 0,
        // unlike memberCount.
        details.onlineCount = optionalInt(json, "onlineCount");
        details.external = lenientBool(json, "external") == true;
        details.capabilities = GroupCapabilities::fromJson(lenientObject(json, "capabilities"));
        return details;
    });
}

GroupChatDetails GroupChatDetails::copyWith(qint64 newMemberCount) const
{
    // Copying the whole struct carries the other fields along; the original is unchanged.
    GroupChatDetails next = *this;
    next.memberCount = newMemberCount;
    return next;
}

} // namespace quillora
