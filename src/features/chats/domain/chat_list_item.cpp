/*
 * Turns a chat's JSON into a typed row, answers questions about members left in the raw map, and
 * makes changed copies and orderings of rows. fromJson fills the typed fields and then stores the
 * whole object, which the external, host and thread getters read again on each call. copyWith
 * leaves its source untouched and by itself writes only the draft and its revision into that
 * object, so a changed pin, mute or counter lives in the typed field alone. The two orderings
 * share their activity and id steps.
 */
#include "features/chats/domain/chat_list_item.h"

#include "core/util/trim_unicode.h"
#include "features/chats/domain/chat_time.h"

#include <algorithm>

namespace quillora {

namespace {

// A count that cannot be read becomes 0, and a negative one is raised to 0, so -3 gives 0.
qint64 counter(const Json &json, std::string_view key)
{
    return std::max<qint64>(0, lenientInt(json, key).value_or(0));
}

// The last tie-break, so that rows with the same activity time keep a fixed order; 0 only for
// equal ids.
int compareIds(const ChatListItem &a, const ChatListItem &b)
{
    return QString::compare(a.id, b.id);
}

// Later activity first.
int compareActivity(const ChatListItem &a, const ChatListItem &b)
{
    if (a.lastActivityAt == b.lastActivityAt)
        return 0;
    return a.lastActivityAt > b.lastActivityAt ? -1 : 1;
}

} // namespace

ChatListItem ChatListItem::fromJson(const Json &json)
{
    const auto id = lenientString(json, "id");
    if (!id || id->isEmpty())
        throw FormatException("chat list item without an id");

    ChatListItem item;
    item.id = *id;
    // A missing type keeps the default kind and a name outside the enum maps to the same value, so
    // neither costs the chat its row.
    if (const auto type = lenientString(json, "type"))
        item.kind = fromName<ChatKind>(*type).value_or(ChatKind::unknown);
    item.accessType = optionalString(json, "accessType");
    item.title = optionalString(json, "title").value_or(QString());
    item.pinned = optionalBool(json, "pinned").value_or(false);
    item.muted = optionalBool(json, "muted").value_or(false);
    item.archived = optionalBool(json, "archived").value_or(false);
    item.lastActivityAt = chat_time::read(json, "lastActivityAt").value_or(Instant{});
    item.unreadCount = counter(json, "unreadCount");
    item.mentionCount = counter(json, "mentionCount");
    item.avatarUrl = optionalString(json, "avatarUrl");
    // An exception from tryFrom is not caught here, unlike the one for the gazebo below, so it
    // ends the reading of the row.
    if (const Json *lastMessage = lenientObject(json, "lastMessage"))
        item.lastMessage = ChatLastMessage::tryFrom(*lastMessage);
    if (const Json *gazebo = lenientObject(json, "gazebo")) {
        try {
            item.gazebo = Gazebo::fromJson(*gazebo);
        } catch (const FormatException &) {
            // A malformed room never costs the chat its row.
        }
    }
    item.lastSequence = optionalInt(json, "lastSequence");
    item.lastReadSequence = optionalInt(json, "lastReadSequence");
    item.muteUntil = chat_time::read(json, "muteUntil");
    item.notificationPreference =
        optionalString(json, "notificationPreference").value_or(QStringLiteral("all"));
    item.preferencesVersion = optionalInt(json, "preferencesVersion").value_or(0);
    item.draftRevision = optionalInt(json, "draftRevision").value_or(0);
    if (const Json *draft = findMember(json, "draft"))
        item.draft = ChatDraft::tryFrom(*draft);
    // The getters below depend on this copy, and row equality compares it too.
    item.json = json;
    return item;
}

std::vector<ChatListItem> ChatListItem::listFromJson(const Json &items)
{
    std::vector<ChatListItem> rows;
    rows.reserve(items.size());
    for (const Json &element : items) {
        // A malformed object is not skipped: its exception leaves the loop and no rows are
        // returned.
        if (element.is_object())
            rows.push_back(fromJson(element));
    }
    return rows;
}

bool ChatListItem::external() const
{
    return lenientBool(json, "external") == true;
}

std::optional<QString> ChatListItem::hostWorkspaceName() const
{
    if (!external())
        return std::nullopt;
    const Json *host = lenientObject(json, "hostWorkspace");
    const auto name = host ? lenientString(*host, "name") : std::nullopt;
    // Blankness is judged on the trimmed text, but the name is returned untrimmed.
    if (!name || trimUnicode(*name).isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> ChatListItem::threadString(std::string_view key) const
{
    if (kind != ChatKind::thread)
        return std::nullopt;
    auto value = lenientString(json, key);
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

std::optional<Instant> ChatListItem::threadLastReplyAt() const
{
    const auto text = threadString("lastReplyAt");
    return text ? parseIso8601(*text) : std::nullopt;
}

bool ChatListItem::threadJoined() const
{
    return kind == ChatKind::thread && lenientBool(json, "joined") == true;
}

qint64 ChatListItem::threadReplyCount() const
{
    return kind == ChatKind::thread ? counter(json, "replyCount") : 0;
}

QString ChatListItem::threadNotify() const
{
    const auto notify = lenientString(json, "notify");
    return notify && !notify->isEmpty() ? *notify : QStringLiteral("all");
}

bool ChatListItem::mutedAt(Instant time) const
{
    // The end is exclusive: with muteUntil at 12:00 the chat is muted at 11:59 and no longer at
    // 12:00. While `muted` is false, muteUntil plays no part.
    return muted && (!muteUntil || time < *muteUntil);
}

ChatListItem ChatListItem::copyWith(const Changes &changes) const
{
    ChatListItem next = *this;
    next.pinned = changes.pinned.value_or(pinned);
    next.muted = changes.muted.value_or(muted);
    next.unreadCount = std::max<qint64>(0, changes.unreadCount.value_or(unreadCount));
    next.mentionCount = std::max<qint64>(0, changes.mentionCount.value_or(mentionCount));
    // None means no change, so a known read position can be replaced here but not cleared.
    if (changes.lastReadSequence)
        next.lastReadSequence = changes.lastReadSequence;
    next.draftRevision = changes.draftRevision.value_or(draftRevision);
    if (changes.clearDraft)
        next.draft.reset();
    else if (changes.draft)
        next.draft = changes.draft;
    if (changes.clearMuteUntil)
        next.muteUntil.reset();
    // Must follow the draft steps above, because it passes on their result. A given map is taken
    // as it is; typed fields are not read from it again.
    next.json = changes.json ? *changes.json : jsonWithDraft(next.draft, next.draftRevision);
    return next;
}

// Compares against this row's own draft and revision, so it has to be called on the row before the
// change. An empty map stays empty instead of gaining only draft members, and a removed draft is
// written as null.
Json ChatListItem::jsonWithDraft(const std::optional<ChatDraft> &nextDraft, qint64 revision) const
{
    // An unchanged draft (equal in value) keeps the raw map as it was read.
    if (json.empty() || (revision == draftRevision && nextDraft == draft))
        return json;
    Json copy = json;
    copy["draftRevision"] = revision;
    copy["draft"] = nextDraft ? nextDraft->toJson() : Json(nullptr);
    return copy;
}

int ChatListItem::compare(const ChatListItem &a, const ChatListItem &b)
{
    // Pinning outweighs time: a pinned chat last active yesterday comes before an unpinned one
    // active today.
    if (a.pinned != b.pinned)
        return a.pinned ? -1 : 1;
    if (const int byActivity = compareActivity(a, b))
        return byActivity;
    return compareIds(a, b);
}

int ChatListItem::compareThreads(const ChatListItem &a, const ChatListItem &b)
{
    if (const int byActivity = compareActivity(a, b))
        return byActivity;
    return compareIds(a, b);
}

QString ChatListItem::toString() const
{
    return QStringLiteral("ChatListItem(%1, %2)").arg(id, title);
}

} // namespace quillora
