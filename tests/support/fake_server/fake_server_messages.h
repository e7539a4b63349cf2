#pragma once
// Message endpoints of the fake workspace server, with their state: sessions (bearer tokens),
// chats with members, messages with sequences and revisions, reactions, pins, read and
// delivered markers, the chat event feed behind the sync cursor, search with cursors, uploaded
// attachments and link previews.
//
//     FakeWorkspaceServer server;
//     FakeClock clock;
//     FakeMessagesState &messages = installMessagesRoutes(server, clock);
//     const QString token = messages.issueSession("u1", "Ann");
//     messages.addChat("c1", {"u1", "u2"});
//     const QString id = messages.addText("c1", "u2", "hello").id;
//
// Sessions are the tokens of issueSession, or the valid sessions of the sign-in routes when
// installAuthRoutes was called on the same server.
//
// The routes answer the way the real server does, errors included: an unknown or revoked token
// gets 401 "invalid_session"; a chat the caller is not a member of is 404 "chat_not_found"; a
// read marker ahead of the chat is 409 "sequence_ahead" with "availableSequence"; an edit with a
// stale revision is 409 "message_edit_conflict" with "currentRevision"; and so on. Faults that
// the state cannot produce (rate limits, odd bodies) come from the server's failNext and
// respondNext switches.
//
// History cursors are "older:<sequence>" and "newer:<sequence>", sync cursors "ev:<count>",
// search cursors "s<epoch>.<offset>" (invalidateSearchCursors() makes every one stale), pinned
// cursors "p:<offset>".
//
// Chat events: every change of a chat (a message created, edited, deleted or reacted to through
// the routes or by the seeding calls, and the events scripted with emitChatEvent) is one event of
// the chat's feed with the chat's next sequence; a created message has its event's sequence. The
// feed is what the sync endpoint pages through. With installRealtimeRoutes on the same server,
// each event also goes live to the sockets subscribed to the chat, as a chat-scoped envelope,
// unless `withholdLive` is set (the socket misses it; the feed keeps it). Setting a chat's
// `eventsRetainedFrom` to its feed's size makes every earlier sync cursor demand a reset.

#include "core/json/json.h"
#include "core/time/clock.h"
#include "fake_server.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace quillora::test {

struct FakeMessage {
    QString id;
    std::optional<QString> clientId;
    QString chatId;
    QString senderId; // empty for a message of the system
    Instant createdAt;
    Json content = Json::object(); // {"type", "version", "data", "fallback"}
    qint64 sequence = 0;
    qint64 revision = 1;
    std::optional<Instant> editedAt;
    std::optional<Instant> deletedAt;
    std::optional<QString> replyToMessageId;
    std::optional<Json> forward;
    QList<std::pair<QString, QString>> reactions; // user id -> emoji, in the order given
    std::optional<Json> thread; // the thread that hangs on this message, as the server sends it
    QStringList appliedEditIds;

    // The "text" of the content's data; empty when there is none.
    QString plainText() const;
    QString contentType() const;
};

struct FakePin {
    QString messageId;
    QString pinnedBy;
    Instant pinnedAt;
};

struct FakeChat {
    QString id;
    QStringList members;
    QList<FakeMessage> messages; // ascending by sequence
    qint64 lastSequence = 0;
    QHash<QString, qint64> readSequence;      // by user
    QHash<QString, qint64> deliveredSequence; // by user
    QList<Json> events;                       // the event feed, oldest first
    qsizetype eventsRetainedFrom = 0;         // sync cursors before this need a reset
    QList<FakePin> pins;                      // newest first
    QStringList refusedForwardModes;          // "attributed", "anonymous", "copy"
    // The position in `messages` of each message added through appendMessage, by its sender and
    // its id and by its sender and its client id: a send looks for an earlier one with the same
    // id, and a scan of the chat made a long burst cost the square of its length.
    QHash<QString, qsizetype> sendPositions;

    FakeMessage *message(const QString &messageId);
    // The message `senderId` sent with that id (or client id), as appendMessage added it.
    FakeMessage *sentBy(const QString &senderId, const QString &id, bool isClientId);
    bool hasMember(const QString &userId) const { return members.contains(userId); }
};

struct FakeMessagesState {
    Clock *clock = nullptr;
    FakeWorkspaceServer *server = nullptr;
    // While set, new chat events are kept in the feed but not sent over the socket.
    bool withholdLive = false;
    std::chrono::microseconds editWindow = std::chrono::hours(48);
    QStringList allowedReactions{QStringLiteral("👍"), QStringLiteral("❤️"),
                                 QStringLiteral("😂"), QStringLiteral("🎉"),
                                 QStringLiteral("🔥")};
    qsizetype snippetSourceLimit = 65'536; // bytes of UTF-8

    QHash<QString, QString> sessions;     // token -> user id
    QHash<QString, QString> displayNames; // user id -> name
    QSet<QString> guestSenders;           // their messages' sender records say "guest"
    QList<FakeChat> chats;
    QHash<QString, Json> attachments;     // attachment id -> its data fields
    QHash<QString, Json> linkPreviews;    // URL text -> preview object
    int searchEpoch = 1;
    int nextId = 1;

    // --- seeding
    QString issueSession(const QString &userId, const QString &displayName = {});
    void revokeSession(const QString &token) { sessions.remove(token); }
    // The reference lasts until the next chat is added.
    FakeChat &addChat(const QString &chatId, const QStringList &members);
    // A text message from `senderId` with the chat's next sequence (and its event). An unknown
    // chat is made with the sender as its only member.
    FakeMessage &addText(const QString &chatId, const QString &senderId, const QString &text,
                         const std::optional<QString> &id = std::nullopt);
    // `count` texts "message 1", "message 2", ... from `senderId`.
    void addTexts(const QString &chatId, const QString &senderId, int count);
    void addAttachment(const QString &attachmentId, const QString &fileName,
                       const QString &mimeType, qint64 byteSize = 1024);
    void addLinkPreview(const QString &url, const QString &title,
                        const QString &siteName = {});
    // Adds `message` to the chat with the chat's next sequence and the time now, and records
    // its event.
    FakeMessage &appendMessage(FakeChat &chat, FakeMessage message);
    // Records a "message.created" or "message.updated" event of `message` in the chat's feed.
    void appendEvent(FakeChat &chat, const char *type, const FakeMessage &message);
    // Records an event in the chat's feed with the chat's next sequence and sends it live;
    // returns the envelope.
    Json emitChatEvent(FakeChat &chat, const QString &type, const Json &data);
    Json emitChatEvent(const QString &chatId, const QString &type, const Json &data);

    // --- scripted changes by other people (each is one event of the chat)
    // A new text and revision (and "message.updated").
    FakeMessage &editText(const QString &chatId, const QString &messageId, const QString &text);
    // The message becomes a tombstone with a new revision (and "message.updated").
    FakeMessage &deleteMessage(const QString &chatId, const QString &messageId);
    // `userId` reacts with `emoji` ("reaction.updated" with the message's reactions).
    void react(const QString &chatId, const QString &messageId, const QString &userId,
               const QString &emoji);
    // Every search cursor handed out so far becomes invalid.
    void invalidateSearchCursors() { ++searchEpoch; }

    // --- inspection
    FakeChat *chat(const QString &chatId);
    FakeMessage *message(const QString &chatId, const QString &messageId);
    // The message object as `viewerId` sees it (the viewer's own reaction included).
    Json messageJson(const FakeMessage &message, const std::optional<QString> &viewerId) const;
    Instant now() const { return clock->now(); }
    QString newId(const QString &prefix) { return prefix + QString::number(nextId++); }
};

// Adds the message routes and returns their state (kept in the server's typed state, so later
// calls return the same object).
FakeMessagesState &installMessagesRoutes(FakeWorkspaceServer &server, Clock &clock);

} // namespace quillora::test
