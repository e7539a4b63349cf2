#pragma once
// One chat as the chat list shows it: a direct chat, group, channel or thread.
//
// Beside its typed fields a row keeps the JSON object it was read from (`json`, the raw map).
// Members only some chats carry (thread data, the host workspace of an external chat) are read
// from it on demand, and it is what the cache stores, so members this client does not model
// survive a round trip through the cache.

#include "core/json/json.h"
#include "core/time/instant.h"
#include "features/chats/domain/chat_draft.h"
#include "features/chats/domain/chat_enums.h"
#include "features/chats/domain/chat_last_message.h"
#include "features/gazebos/domain/gazebo.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace quillora {

struct ChatListItem {
    QString id; // never empty
    ChatKind kind = ChatKind::unknown;
    std::optional<QString> accessType; // "public" or "private" for groups and channels
    QString title;
    bool pinned = false;
    bool muted = false;
    bool archived = false;
    Instant lastActivityAt; // the epoch when unknown
    qint64 unreadCount = 0; // never negative
    qint64 mentionCount = 0; // never negative
    std::optional<QString> avatarUrl;
    std::optional<ChatLastMessage> lastMessage;
    std::optional<Gazebo> gazebo;
    std::optional<qint64> lastSequence;
    std::optional<qint64> lastReadSequence;
    std::optional<Instant> muteUntil;
    QString notificationPreference = QStringLiteral("all");
    qint64 preferencesVersion = 0; // expected version of pin and mute commands
    qint64 draftRevision = 0;      // expected revision of draft commands
    std::optional<ChatDraft> draft;
    Json json = Json::object();    // the raw map

    // Throws FormatException("chat list item without an id") for a missing, empty or non-text
    // "id", FormatException for an unreadable time text, TypeError for a present value of the
    // wrong type where the member's type matters. A malformed "gazebo" only leaves it out.
    static ChatListItem fromJson(const Json &json);
    // The object elements of a JSON list, each read by `fromJson` (other elements skipped).
    static std::vector<ChatListItem> listFromJson(const Json &items);

    // What the cache stores: the raw map.
    const Json &toJson() const { return json; }

    // --- read from the raw map on each call
    // A chat hosted by another workspace: "external" is the boolean true.
    bool external() const;
    // For an external chat, the host workspace's name unless it is blank.
    std::optional<QString> hostWorkspaceName() const;
    // For a thread row, the raw map's non-empty text under `key`; none for every other kind.
    std::optional<QString> threadString(std::string_view key) const;
    std::optional<QString> parentChatId() const { return threadString("parentChatId"); }
    std::optional<QString> rootMessageId() const { return threadString("rootMessageId"); }
    std::optional<QString> threadCreatedBy() const { return threadString("createdBy"); }
    // "lastReplyAt" read leniently; none when it is no valid time.
    std::optional<Instant> threadLastReplyAt() const;
    bool threadJoined() const;
    qint64 threadReplyCount() const;
    // "notify" when it is a non-empty text (for any kind of row), else "all".
    QString threadNotify() const;

    // Muted at `time`: muted without an end, or before the end of a timed mute.
    bool mutedAt(Instant time) const;

    struct Changes {
        std::optional<bool> pinned;
        std::optional<bool> muted;
        std::optional<qint64> unreadCount;
        std::optional<qint64> mentionCount;
        std::optional<qint64> lastReadSequence;
        std::optional<qint64> draftRevision;
        std::optional<ChatDraft> draft;
        bool clearDraft = false;     // the new row has no draft
        bool clearMuteUntil = false; // the new row has no `muteUntil`
        std::optional<Json> json;    // a replacement raw map
    };
    // A copy with the given values; counters below 0 become 0. Unless `json` is given, a changed
    // draft or draft revision is written into the raw map; the other changes are not.
    ChatListItem copyWith(const Changes &changes) const;

    // The order of the chat list: pinned first, then the latest activity, then the id (by
    // UTF-16 code units). Negative, zero or positive.
    static int compare(const ChatListItem &a, const ChatListItem &b);
    // The order of the user's threads: the latest activity, then the id; pinning plays no part.
    static int compareThreads(const ChatListItem &a, const ChatListItem &b);

    // "ChatListItem(<id>, <title>)".
    QString toString() const;

    bool operator==(const ChatListItem &) const = default;

private:
    Json jsonWithDraft(const std::optional<ChatDraft> &nextDraft, qint64 revision) const;
};

} // namespace quillora
