#pragma once
// Chat endpoints of the fake workspace server: chats with their members and per-person
// preferences (pin, mute, archive, drafts with versions and revisions), the account feed
// behind the catch-up cursor, threads, attachment catalogues and the guest invites of groups.
//
//     FakeWorkspaceServer server;
//     FakeClock clock;
//     FakeChatsState &chats = installChatsRoutes(server, clock);
//     const QString token = fakeSessions(server).issue("u1");
//     chats.addChat("g1", "group", "Команда", {{"u1", "Анна", "owner"}, {"u2", "Борис"}});
//
// The routes answer as the server does: an unknown token gets 401 "invalid_session"; a chat
// the caller is not a member of is 404 "chat_not_found"; a stale "expectedVersion" is 409
// "preference_conflict", a stale "expectedRevision" 409 "draft_conflict"; administration by a
// plain member is 403 "group_action_forbidden"; and so on. Faults the state cannot produce come
// from the server's failNext and respondNext switches.
//
// Cursors: chat list "c:<offset>", account feed "acc:<events seen>", threads "t:<offset>",
// members "m:<offset>", attachments "a:<offset>", invites "i:<offset>".

#include "core/json/json.h"
#include "core/time/clock.h"
#include "fake_server.h"
#include "fake_server_caller.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quillora::test {

struct FakeChatMember {
    QString userId;
    QString displayName;
    QString role = QStringLiteral("member"); // "owner", "admin", "member"
    bool guest = false;
    bool bot = false;
};

struct FakeChatRecord {
    QString id;
    QString type = QStringLiteral("group"); // "direct", "group", "channel", "thread"
    QString title;
    std::optional<QString> description;
    QString accessType = QStringLiteral("private");
    std::optional<QString> avatarUrl;
    QList<FakeChatMember> members;
    Instant lastActivityAt;
    // Per person.
    QSet<QString> pinnedBy, mutedBy, archivedBy;
    QHash<QString, qint64> preferencesVersion;
    QHash<QString, qint64> draftRevision;
    QHash<QString, Json> drafts; // {"text", "replyToMessageId", "revision"}
    QHash<QString, QString> notify;
    QSet<QString> joined;
    // Threads.
    std::optional<QString> parentChatId;
    std::optional<QString> rootMessageId;
    std::optional<QString> createdBy;
    bool threadArchived = false;
    // Catalogue entries, each with "category" ("media" or "files") beside the entry members.
    QList<Json> attachments;
    QList<Json> invites; // guest invites
    Json extra = Json::object(); // further members of the row, as given

    FakeChatMember *member(const QString &userId);
    bool hasMember(const QString &userId) const;
    QString roleOf(const QString &userId) const;
    // An owner or admin of the chat.
    bool isAdministrator(const QString &userId) const;
};

struct FakeChatsState {
    Clock *clock = nullptr;
    QList<FakeChatRecord> chats;
    QList<Json> accountEvents; // the account feed, oldest first
    QStringList commandIds;    // of every command that carried one, in arrival order
    int nextId = 1;

    // --- seeding (a reference lasts until the next chat is added)
    FakeChatRecord &addChat(const QString &id, const QString &type, const QString &title,
                            const QList<FakeChatMember> &members);
    FakeChatRecord &addThread(const QString &parentId, const QString &threadId,
                              const QString &rootMessageId, const QString &createdBy,
                              const QString &title);
    // An entry of the chat's catalogue; `category` "media" or "files".
    Json &addAttachment(const QString &chatId, const QString &category,
                        const QString &attachmentId, const QString &fileName,
                        const QString &mimeType);
    Json &addInvite(const QString &chatId, const QString &inviteId, const QString &email = {});
    // A "chat.list_item.upserted" event of the chat as `viewerId` sees it.
    void appendUpsert(const QString &chatId, const QString &viewerId);

    // --- inspection
    FakeChatRecord *chat(const QString &id);
    // The chat row as `viewerId` sees it.
    Json rowJson(const FakeChatRecord &chat, const QString &viewerId) const;
    // The row with the group's details (description, role, counts, capabilities).
    Json detailsJson(const FakeChatRecord &chat, const QString &viewerId) const;
    Instant now() const { return clock->now(); }
    QString newId(const QString &prefix) { return prefix + QString::number(nextId++); }
};

// Adds the chat routes and returns their state (kept in the server's typed state).
FakeChatsState &installChatsRoutes(FakeWorkspaceServer &server, Clock &clock);

} // namespace quillora::test
