#pragma once
// What the message calls of MessagesApi send, one small struct per call with more than a chat
// and a message id, built with designated initialisers:
//
//     co_await api.sendText({.chatId = chatId, .id = clientId, .text = text}, token);
//
// `id` is the message's client-chosen id: the durable outbox's canonical id ("messageId") for
// the calls ending in `Canonical`, a direct send's or forward's "clientId" otherwise.

#include "core/json/json.h"
#include "features/messages/domain/code_snippet.h"
#include "features/messages/domain/forward_mode.h"

#include <QString>

#include <optional>

namespace quillora {

inline constexpr int kHistoryPageLimit = 50;
inline constexpr int kSyncPageLimit = 200;
inline constexpr int kPinnedPageLimit = 50;
inline constexpr int kSearchPageLimit = 30;

struct HistoryRequest {
    QString chatId;
    std::optional<QString> around; // a message id: the page centred on it
    std::optional<QString> cursor;
    int limit = kHistoryPageLimit;
};

struct SearchRequest {
    std::optional<QString> chatId; // none: all chats of the workspace
    QString query;
    std::optional<QString> cursor;
};

struct TextMessage {
    QString chatId;
    QString id;
    QString text;
    std::optional<Json> annotations;
    std::optional<QString> replyToMessageId;
};

struct GifMessage {
    QString chatId;
    QString id;
    QString provider;
    QString assetId;
    std::optional<QString> replyToMessageId;
};

struct SnippetMessage {
    QString chatId;
    QString id;
    CodeSnippet snippet;
    std::optional<QString> replyToMessageId;
};

struct AttachmentMessage {
    QString chatId;
    QString id;
    QString attachmentId;
    QString contentType; // the attachment's kind: "image", "video" or "file"
    std::optional<QString> groupId;
    // Sent trimmed; a blank one counts as none (then no caption annotations either).
    std::optional<QString> caption;
    std::optional<Json> captionAnnotations;
    std::optional<QString> replyToMessageId;
};

struct ForwardRequest {
    QString destinationChatId;
    QString id;
    ForwardMode mode = ForwardMode::Attributed;
    QString sourceMessageId;
};

struct EditRequest {
    QString chatId;
    QString messageId;
    QString editId;
    qint64 expectedRevision = 0;
    QString text;
    std::optional<Json> annotations;
};

// Pinning and unpinning a message; `commandId` makes a repeated command harmless.
struct PinCommand {
    QString chatId;
    QString messageId;
    QString commandId;
};

} // namespace quillora
