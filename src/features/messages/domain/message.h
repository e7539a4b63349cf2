#pragma once
// The one record of a chat message in the whole system.
//
// A message read from the server keeps the JSON object it was read from (`json`): the timeline
// cache stores exactly that object and reads it back, so local copies (which have none) are never
// cached. The object is shared between copies and never changed in place. A message read from
// text keeps that text and reads it into the object only when someone asks for it.

#include "core/json/json.h"
#include "core/time/instant.h"
#include "features/messages/domain/message_content.h"
#include "features/messages/domain/message_delivery.h"
#include "features/messages/domain/message_forward.h"
#include "features/messages/domain/message_reactions.h"
#include "features/messages/domain/message_reply.h"
#include "features/messages/domain/message_sender.h"
#include "features/messages/domain/message_thread.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// The server's object a message was read from: the object itself, or its compact JSON text,
// read (with parseJson) the first time the object is asked for, from any thread.
class MessageJson {
public:
    explicit MessageJson(Json object);
    explicit MessageJson(std::string compactText);
    MessageJson(const MessageJson &) = delete;
    MessageJson &operator=(const MessageJson &) = delete;

    const Json &object() const;

private:
    mutable std::once_flag m_read;
    mutable Json m_object;
    mutable std::string m_text; // given up once read
};

struct Message {
    QString id; // non-empty; the client-chosen id for a local copy
    std::optional<QString> clientId;
    QString chatId;
    QString senderId; // empty for a message of the system
    std::optional<MessageSender> sender;
    Instant createdAt;
    MessageContent content;
    std::optional<qint64> sequence;
    qint64 revision = 0;
    std::optional<Instant> editedAt;
    std::optional<Instant> deletedAt;
    std::optional<MessageReply> replyTo;
    std::optional<MessageForward> forward;
    std::optional<MessageReactions> reactions;
    std::optional<MessageThread> thread;
    MessageDelivery delivery = MessageDelivery::Stored;
    std::shared_ptr<const MessageJson> json; // the source object; null for local copies

    // Defined in message.cpp: copying, moving and destroying a message goes through every
    // optional part and string of it, which the files that handle messages (lists of them,
    // most of all) would otherwise each compile again.
    Message();
    Message(const Message &other);
    Message(Message &&other) noexcept;
    Message &operator=(const Message &other);
    Message &operator=(Message &&other) noexcept;
    ~Message();

    // Reads one message object. Format errors: "message without an id or chatId",
    // "message without content", "message content without a type", and an unreadable
    // "createdAt", "editedAt" or "deletedAt". A present optional member of the wrong JSON type
    // is a TypeError.
    static Message fromJson(const Json &json);
    // The same, keeping `json` itself without a copy.
    static Message fromJson(Json &&json);
    // None where fromJson fails with a format error; a TypeError passes through.
    static std::optional<Message> tryFrom(const Json &json);

    // The source object, or none for a local copy. This is what the cache stores.
    const Json *source() const { return json ? &json->object() : nullptr; }

    // Sequenced messages first, by sequence; then unsequenced ones by creation time.
    // Negative, zero or positive.
    static int compare(const Message &a, const Message &b);

    // The local copy of a legacy send: id and clientId are both `clientId`.
    static Message pending(const std::optional<Json> &annotations, const QString &chatId,
                           const QString &clientId, Instant createdAt,
                           const std::optional<MessageReply> &replyTo,
                           const std::optional<MessageSender> &sender, const QString &senderId,
                           const QString &text,
                           const std::optional<Attachment> &attachment = {},
                           const std::optional<QString> &groupId = {});

    struct CanonicalParts {
        std::optional<Json> annotations;
        std::optional<Attachment> attachment;
        std::optional<MessageContent> content;
        std::optional<QString> groupId;
        std::optional<CodeSnippet> snippet;
        std::optional<QString> text;
    };
    // The local copy of a send through the durable outbox: `id` is the client-chosen id and
    // clientId stays none. Content: the given content, else the snippet's, else the
    // attachment's, else plain text (then `text` is required: ArgumentError without it).
    static Message pendingCanonical(const QString &chatId, Instant createdAt, const QString &id,
                                    const std::optional<MessageReply> &replyTo,
                                    const std::optional<MessageSender> &sender,
                                    const QString &senderId, const CanonicalParts &parts);

    Message copyWith(MessageDelivery delivery,
                     const std::optional<MessageContent> &content = {}) const;
    Message withReactions(const std::optional<MessageReactions> &reactions) const;
    // The source object, when present, gets the new "thread" too so the cache keeps it.
    Message withThread(const std::optional<MessageThread> &thread) const;
    Message withDeletedReply() const;
    Message withoutReply() const;

    bool isSystem() const;
    bool isDeleted() const;
    // How long after it was written the author may edit a message.
    static constexpr Duration kEditWindow = std::chrono::hours(48);
    bool canBeEditedBy(const QString &userId, Instant now) const;

    // "Message(<id>, seq: <sequence>, <delivery>)", for diagnostics only.
    QString toString() const;
};

} // namespace quillora
