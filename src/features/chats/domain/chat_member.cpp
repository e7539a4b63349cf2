/*
 * Reads a roster member from JSON, makes changed copies and orders the roster. fromJson checks the
 * userId first, then reads the rest inside one wrapper, so callers get a single kind of exception
 * for malformed members.
 */
#include "features/chats/domain/chat_member.h"

#include "core/json/json.h"

namespace quillora {

namespace {

// Lower ranks sort first. A role that is neither owner nor admin, even an empty one, ranks 2 with
// the plain members.
int rankOf(const ChatMember &member)
{
    if (member.isOwner())
        return 0;
    return member.isAdmin() ? 1 : 2;
}

} // namespace

ChatMember ChatMember::fromJson(const Json &json)
{
    const auto userId = lenientString(json, "userId");
    if (!userId || userId->isEmpty())
        throw FormatException("chat member without a userId");

    return typeErrorsAsFormat([&] {
        ChatMember member;
        member.userId = *userId;
        member.displayName = optionalString(json, "displayName").value_or(QString());
        member.role = optionalString(json, "role").value_or(QStringLiteral("member"));
        member.avatarUrl = optionalString(json, "avatarUrl");
        // A text that does not parse leaves joinedAt empty instead of failing the member.
        if (const auto joined = lenientString(json, "joinedAt"))
            member.joinedAt = parseIso8601(*joined);
        member.guest = lenientBool(json, "guest") == true;
        if (const Json *presence = lenientObject(json, "presence")) {
            member.presence = presenceStatusOf(*presence);
            member.lastSeenAt = presenceLastSeenAt(*presence);
        }
        if (const Json *capabilities = lenientObject(json, "capabilities")) {
            member.canSendDirectMessage = lenientBool(*capabilities, "sendDirectMessage") == true;
            // Kept as an optional, so a missing "remove" stays distinct from false; the flag above
            // folds both into false.
            member.canRemove = lenientBool(*capabilities, "remove");
        }
        return member;
    });
}

ChatMember ChatMember::copyWith(const Changes &changes) const
{
    ChatMember next = *this;
    if (changes.role)
        next.role = *changes.role;
    if (changes.presence)
        next.presence = changes.presence;
    if (changes.lastSeenAt)
        next.lastSeenAt = changes.lastSeenAt;
    // Runs after the assignment above, which is what lets clearing win.
    if (changes.clearLastSeenAt)
        next.lastSeenAt.reset();
    return next;
}

int ChatMember::compare(const ChatMember &a, const ChatMember &b)
{
    // An admin against a plain member gives 1 - 2 = -1, so the admin comes first whatever the
    // names. Members with equal rank and lower-cased name compare as 0 even when their userIds
    // differ.
    const int byRank = rankOf(a) - rankOf(b);
    if (byRank != 0)
        return byRank < 0 ? -1 : 1;
    const int byName = QString::compare(a.displayName.toLower(), b.displayName.toLower());
    return byName < 0 ? -1 : (byName > 0 ? 1 : 0);
}

} // namespace quillora
