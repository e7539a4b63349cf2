#pragma once
// REST client of the workspace server's message endpoints. It holds no state beyond the server
// origin and the shared HTTP client, never retries, and turns every failure into a
// MessagesApiException (or one of its subclasses); a reply with a missing member or a value of
// the wrong JSON type is the server's incomplete reply. Each call is bounded to 20 s on the
// given clock.
//
// Identifiers go into paths percent-encoded, each as one segment. Requests carry the contract
// header, the bearer token, "application/json; charset=utf-8" when they have a body, and
// "Accept: application/json", in that order; the workspace header is the HTTP client's job.
//
// Operations ending in `Canonical` carry the durable outbox's client-chosen id as "messageId";
// sendText, sendAttachment and forward carry it as "clientId" (direct sends and forwards).

#include "core/json/json.h"
#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/chats/domain/read_state.h"
#include "features/messages/domain/chat_recovery_page.h"
#include "features/messages/domain/message_search_page.h"
#include "features/messages/data/messages_api_exception.h"
#include "features/messages/domain/code_snippet.h"
#include "features/messages/domain/forward_mode.h"
#include "features/messages/domain/link_preview.h"
#include "features/messages/domain/message.h"
#include "features/messages/domain/message_page.h"
#include "features/messages/domain/message_reactions.h"
#include "features/messages/domain/pinned_message.h"
#include "features/messages/domain/receipt_summary.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

inline constexpr int kHistoryPageLimit = 50;
inline constexpr int kSyncPageLimit = 200;
inline constexpr int kPinnedPageLimit = 50;
inline constexpr int kSearchPageLimit = 30;

class MessagesApi {
public:
    MessagesApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    // Parameters are taken by value: each call is a coroutine that outlives its caller's
    // temporaries. (No aggregate parameters: GCC 12 may destroy a braced temporary that a
    // co_await expression passes to a coroutine twice.)

    // GET /v1/chats/{chatId}/messages?limit[&cursor][&around]. `around` is a message id: the
    // page centred on it.
    QCoro::Task<MessagePage> history(QString chatId, QString token,
                                     std::optional<QString> around = std::nullopt,
                                     std::optional<QString> cursor = std::nullopt,
                                     int limit = kHistoryPageLimit);
    // GET /v1/chats/{chatId}/sync?cursor&limit=200. HTTP 400: MessagesRecoveryImpossibleException.
    QCoro::Task<ChatRecoveryPage> sync(QString chatId, QString cursor, QString token);
    QCoro::Task<ReceiptSummary> receiptSummary(QString chatId, QString messageId, QString token);
    QCoro::Task<PinnedMessagePage> pinnedMessages(QString chatId, std::optional<QString> cursor,
                                                  QString token);
    // Without a chat id: all chats of the workspace.
    QCoro::Task<MessageSearchPage> search(std::optional<QString> chatId, QString query,
                                          QString token,
                                          std::optional<QString> cursor = std::nullopt);

    QCoro::Task<Message> sendTextCanonical(QString chatId, QString messageId, QString text,
                                           std::optional<Json> annotations,
                                           std::optional<QString> replyToMessageId,
                                           QString token);
    QCoro::Task<Message> sendText(QString chatId, QString clientId, QString text,
                                  std::optional<Json> annotations,
                                  std::optional<QString> replyToMessageId, QString token);
    QCoro::Task<Message> sendGifCanonical(QString chatId, QString messageId, QString provider,
                                          QString assetId, std::optional<QString> replyToMessageId,
                                          QString token);
    QCoro::Task<Message> sendSnippetCanonical(QString chatId, QString messageId,
                                              CodeSnippet snippet,
                                              std::optional<QString> replyToMessageId,
                                              QString token);
    // `contentType` is the attachment's kind: "image", "video" or "file". The caption is sent
    // trimmed; a blank one counts as none (then no caption annotations either, version 1).
    QCoro::Task<Message> sendAttachmentCanonical(QString chatId, QString messageId,
                                                 QString attachmentId, QString contentType,
                                                 std::optional<QString> groupId,
                                                 std::optional<QString> caption,
                                                 std::optional<Json> captionAnnotations,
                                                 std::optional<QString> replyToMessageId,
                                                 QString token);
    QCoro::Task<Message> sendAttachment(QString chatId, QString clientId, QString attachmentId,
                                        QString contentType, std::optional<QString> groupId,
                                        std::optional<QString> caption,
                                        std::optional<Json> captionAnnotations,
                                        std::optional<QString> replyToMessageId, QString token);
    QCoro::Task<Message> forwardCanonical(QString destinationChatId, QString messageId,
                                          ForwardMode mode, QString sourceMessageId,
                                          QString token);
    QCoro::Task<Message> forward(QString clientId, QString destinationChatId, ForwardMode mode,
                                 QString token, QString sourceMessageId);

    // HTTP 409 with an integer "availableSequence": MessagesReadAheadException; 404 without an
    // error code: MessagesReadUnsupportedException.
    QCoro::Task<ReadState> markRead(QString chatId, qint64 sequence, QString token);
    // The server's last delivered sequence.
    QCoro::Task<qint64> markDelivered(QString chatId, qint64 sequence, QString token);

    QCoro::Task<Message> edit(QString chatId, QString messageId, QString editId,
                              qint64 expectedRevision, QString text,
                              std::optional<Json> annotations, QString token);
    // The message as deleted. (`delete` is a C++ keyword.)
    QCoro::Task<Message> deleteMessage(QString chatId, QString messageId, QString token);
    QCoro::Task<MessageReactions> setReaction(QString chatId, QString messageId, QString emoji,
                                              QString token);
    QCoro::Task<MessageReactions> clearReaction(QString chatId, QString messageId, QString token);
    // The pin as the server recorded it, or none when the reply carries no readable pin.
    QCoro::Task<std::optional<PinnedMessage>> pin(QString chatId, QString commandId,
                                                  QString messageId, QString token);
    // A DELETE with a JSON body. Any 2xx completes it; nothing is read from the reply.
    QCoro::Task<> unpin(QString chatId, QString commandId, QString messageId, QString token);
    // Never fails: any failure, session and transport ones included, gives none.
    QCoro::Task<std::optional<LinkPreviewMetadata>> previewLink(QUrl url, QString token);

    const QUrl &baseUrl() const { return m_baseUrl; }

private:
    QCoro::Task<HttpResponse> send(MessagesOperation operation, HttpRequest request);
    HttpRequest buildRequest(const QByteArray &method, const QString &path, const QString &token,
                             const std::optional<Json> &body = std::nullopt,
                             const QList<std::pair<QString, QString>> &query = {}) const;
    QCoro::Task<Message> postMessage(MessagesOperation operation, QString chatId, Json body,
                                     QString token, QString incompleteDetail);
    QCoro::Task<Message> postForward(MessagesOperation operation, QString chatId, Json body,
                                     QString token, QString incompleteDetail);
    QCoro::Task<Json> postMarker(MessagesOperation operation, QString chatId, QString marker,
                                 qint64 sequence, QString token);
    QCoro::Task<MessageReactions> changeReaction(MessagesOperation operation, QByteArray method,
                                                 QString chatId, QString messageId,
                                                 std::optional<QString> emoji, QString token);

    QUrl m_baseUrl;
    HttpClient &m_client;
    Clock &m_clock;
};

} // namespace quillora
