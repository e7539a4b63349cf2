#pragma once
// The chats client: the chat list and its catch-up feed, threads, group details and rosters,
// a chat's attachment catalogue, chat creation, preferences (pin, mute, archive), drafts,
// leaving and deleting, member and bot administration, and the thread commands. It holds no
// state, never retries, and turns every failure into a ChatsApiException (or, for HTTP 401,
// ChatsSessionInvalidException) whose message is ready to be shown; `accessTo` never fails.
//
// Identifiers are opaque server strings, each sent as one path segment. Command ids, expected
// versions and revisions come from the caller and are sent unchanged.

#include "core/json/json.h"
#include "features/chats/data/chats_api_exception.h"
#include "features/chats/domain/chat_attachment_entry.h"
#include "features/chats/domain/chat_enums.h"
#include "features/chats/domain/chat_list_item.h"
#include "features/chats/domain/chat_list_page.h"
#include "features/chats/domain/chat_member_page.h"
#include "features/chats/domain/chat_sync_page.h"
#include "features/chats/domain/group_chat_details.h"
#include "features/chats/domain/thread_page.h"
#include "features/workspace/data/invite_listing.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quillora {

// What GET /v1/chats/{id} says of the caller's access, from the status alone.
enum class ChatAccess {
    present, // 200 or 409
    gone,    // 404
    unknown, // any other status, 401 included, or no connection
};
QUILLORA_ENUM_NAMES(ChatAccess,
                    {ChatAccess::present, "present"},
                    {ChatAccess::gone, "gone"},
                    {ChatAccess::unknown, "unknown"});

inline constexpr int kChatListPageLimit = 30;
inline constexpr int kChatSyncPageLimit = 100;
inline constexpr int kMyThreadsPageLimit = 100;
inline constexpr int kGroupThreadsPageLimit = 30;
inline constexpr int kMembersPageLimit = 50;
inline constexpr int kAttachmentsPageLimit = 30;

class ChatsApi {
public:
    virtual ~ChatsApi() = default;

    // --- reading (GET; only 200 succeeds; a refusal keeps the call's own text)
    // /v1/chats?limit=30[&cursor][&archived=true]
    virtual QCoro::Task<ChatListPage> list(QString token, bool archived = false,
                                           std::optional<QString> cursor = std::nullopt) = 0;
    // /v1/chats/sync?cursor&limit=100
    virtual QCoro::Task<ChatSyncPage> sync(QString cursor, QString token) = 0;
    // /v1/threads/mine?limit=100[&cursor]
    virtual QCoro::Task<ThreadPage> myThreads(std::optional<QString> cursor, QString token) = 0;
    // /v1/chats/{chatId}/threads?state=archived|active&limit=30[&cursor]
    virtual QCoro::Task<ThreadPage> threads(bool archived, std::optional<QString> cursor,
                                            QString chatId, QString token) = 0;
    // /v1/chats/{threadId}: the reply's "chat".
    virtual QCoro::Task<ChatListItem> thread(QString token, QString threadId) = 0;
    // /v1/chats/{chatId}: "chat.title" unless blank (returned untrimmed); none otherwise.
    virtual QCoro::Task<std::optional<QString>> groupTitle(QString chatId, QString token) = 0;
    // /v1/chats/{chatId}: the reply's "chat" as group details.
    virtual QCoro::Task<GroupChatDetails> groupDetails(QString chatId, QString token) = 0;
    // /v1/chats/{chatId}/members?limit=50[&cursor]
    virtual QCoro::Task<ChatMemberPage> members(QString chatId, std::optional<QString> cursor,
                                                QString token) = 0;
    // /v1/chats/{chatId}/attachments?category=media|files&limit=30[&cursor]
    virtual QCoro::Task<ChatAttachmentPage> attachments(ChatAttachmentCategory category,
                                                        QString chatId,
                                                        std::optional<QString> cursor,
                                                        QString token) = 0;
    // GET /v1/chats/{chatId}, read by status only; never fails.
    virtual QCoro::Task<ChatAccess> accessTo(QString chatId, QString token) = 0;

    // --- creating (POST; 200 or 201 succeed): the reply's "chat"
    // /v1/chats/direct {"colleagueId"}
    virtual QCoro::Task<ChatListItem> createDirect(QString colleagueId, QString token) = 0;
    // /v1/chats/group {"title", "memberIds", "accessType"}; `accessType` "public" or "private".
    virtual QCoro::Task<ChatListItem> createGroup(QString accessType, QStringList memberIds,
                                                  QString token, QString title) = 0;

    // --- commands (JSON body, DELETE included; 200 or 201 succeed)
    // PATCH /v1/chats/{chatId} {"commandId", "title", "description", "avatarAttachmentId"?}:
    // "description" is null with `clearDescription`; "avatarAttachmentId" is null with
    // `removeAvatar`, the given id otherwise, and left out when neither applies.
    virtual QCoro::Task<> updateGroup(std::optional<QString> avatarAttachmentId, QString chatId,
                                      bool removeAvatar, bool clearDescription, QString commandId,
                                      std::optional<QString> description, QString token,
                                      QString title) = 0;
    // PUT /v1/chats/{chatId}/archive {"archived"}: the reply object.
    virtual QCoro::Task<Json> setArchived(bool archived, QString chatId, QString token) = 0;
    // PUT /v1/chats/{chatId}/mute {"commandId", "expectedVersion", "muted"}: the reply's "chat".
    virtual QCoro::Task<ChatListItem> setMuted(QString chatId, QString commandId,
                                               qint64 expectedVersion, bool muted,
                                               QString token) = 0;
    // PUT /v1/chats/{chatId}/pin {"commandId", "expectedVersion", "pinned"}.
    virtual QCoro::Task<ChatListItem> setPinned(QString chatId, QString commandId,
                                                qint64 expectedVersion, bool pinned,
                                                QString token) = 0;
    // PUT /v1/chats/{chatId}/draft {"commandId", "expectedRevision", "version": 1, "text",
    // "replyToMessageId" (null when none)}.
    virtual QCoro::Task<ChatListItem> saveDraft(QString chatId, QString commandId,
                                                qint64 expectedRevision,
                                                std::optional<QString> replyToMessageId,
                                                QString token, QString text) = 0;
    // DELETE /v1/chats/{chatId}/draft {"commandId", "expectedRevision"}.
    virtual QCoro::Task<ChatListItem> clearDraft(QString chatId, QString commandId,
                                                 qint64 expectedRevision, QString token) = 0;
    // DELETE /v1/chats/{chatId} {}: the reply object.
    virtual QCoro::Task<Json> deleteChat(QString chatId, QString token) = 0;
    // POST /v1/chats/{chatId}/leave {}: the reply object.
    virtual QCoro::Task<Json> leaveChat(QString chatId, QString token) = 0;
    // POST /v1/chats/{chatId}/members {"commandId", "memberIds"}.
    virtual QCoro::Task<Json> addMembers(QString chatId, QString commandId, QStringList memberIds,
                                         QString token) = 0;
    // POST /v1/chats/{chatId}/bots/{botId} {"commandId"}.
    virtual QCoro::Task<Json> addBot(QString chatId, QString botId, QString commandId,
                                     QString token) = 0;
    // DELETE /v1/chats/{chatId}/members/{userId} {"commandId"}.
    virtual QCoro::Task<Json> removeMember(QString chatId, QString commandId, QString userId,
                                           QString token) = 0;
    // PUT /v1/chats/{chatId}/members/{userId}/role {"commandId", "role"}; "admin" or "member".
    virtual QCoro::Task<Json> setMemberRole(QString chatId, QString commandId, QString userId,
                                            QString role, QString token) = 0;
    // POST /v1/chats/{chatId}/owner {"commandId", "userId"}.
    virtual QCoro::Task<Json> transferOwnership(QString chatId, QString commandId, QString token,
                                                QString userId) = 0;
    // POST /v1/chats/{chatId}/threads {"rootMessageId", "commandId", "title"?}: the title
    // trimmed, only when not blank.
    virtual QCoro::Task<ChatListItem> createThread(QString commandId, QString chatId,
                                                   QString rootMessageId, QString token,
                                                   std::optional<QString> title) = 0;
    // POST /v1/chats/{threadId}/join or /leave {}.
    virtual QCoro::Task<ChatListItem> joinThread(bool join, QString token, QString threadId) = 0;
    // PATCH /v1/chats/{threadId}/notify {"notify"}: "all", "mentions" or "none".
    virtual QCoro::Task<ChatListItem> setThreadNotify(QString level, QString token,
                                                      QString threadId) = 0;
    // PATCH /v1/chats/{threadId} {"title" (trimmed), "commandId"}.
    virtual QCoro::Task<ChatListItem> renameThread(QString commandId, QString token,
                                                   QString threadId, QString title) = 0;

    // The guest invites of a group, over the same server and HTTP client; sends nothing. The
    // caller owns it.
    virtual std::unique_ptr<InviteListing> invitesOf(QString chatId) = 0;
};

} // namespace quillora
