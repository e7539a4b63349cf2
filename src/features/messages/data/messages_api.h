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
#include "features/messages/data/messages_api_requests.h"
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

class MessagesApi {
public:
    MessagesApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    // The session token is the last parameter of every call.

    // GET /v1/chats/{chatId}/messages?limit[&cursor][&around].
    QCoro::Task<MessagePage> history(HistoryRequest request, QString token);
    // GET /v1/chats/{chatId}/sync?cursor&limit=200. HTTP 400: MessagesRecoveryImpossibleException.
    QCoro::Task<ChatRecoveryPage> sync(QString chatId, QString cursor, QString token);
    QCoro::Task<ReceiptSummary> receiptSummary(QString chatId, QString messageId, QString token);
    QCoro::Task<PinnedMessagePage> pinnedMessages(QString chatId, std::optional<QString> cursor,
                                                  QString token);
    QCoro::Task<MessageSearchPage> search(SearchRequest request, QString token);

    QCoro::Task<Message> sendTextCanonical(TextMessage message, QString token);
    QCoro::Task<Message> sendText(TextMessage message, QString token);
    QCoro::Task<Message> sendGifCanonical(GifMessage message, QString token);
    QCoro::Task<Message> sendSnippetCanonical(SnippetMessage message, QString token);
    QCoro::Task<Message> sendAttachmentCanonical(AttachmentMessage message, QString token);
    QCoro::Task<Message> sendAttachment(AttachmentMessage message, QString token);
    QCoro::Task<Message> forwardCanonical(ForwardRequest request, QString token);
    QCoro::Task<Message> forward(ForwardRequest request, QString token);

    // HTTP 409 with an integer "availableSequence": MessagesReadAheadException; 404 without an
    // error code: MessagesReadUnsupportedException.
    QCoro::Task<ReadState> markRead(QString chatId, qint64 sequence, QString token);
    // The server's last delivered sequence.
    QCoro::Task<qint64> markDelivered(QString chatId, qint64 sequence, QString token);

    QCoro::Task<Message> edit(EditRequest request, QString token);
    // The message as deleted. (`delete` is a C++ keyword.)
    QCoro::Task<Message> deleteMessage(QString chatId, QString messageId, QString token);
    QCoro::Task<MessageReactions> setReaction(QString chatId, QString messageId, QString emoji,
                                              QString token);
    QCoro::Task<MessageReactions> clearReaction(QString chatId, QString messageId, QString token);
    // The pin as the server recorded it, or none when the reply carries no readable pin.
    QCoro::Task<std::optional<PinnedMessage>> pin(PinCommand command, QString token);
    // A DELETE with a JSON body. Any 2xx completes it; nothing is read from the reply.
    QCoro::Task<> unpin(PinCommand command, QString token);
    // Never fails: any failure, session and transport ones included, gives none.
    QCoro::Task<std::optional<LinkPreviewMetadata>> previewLink(QUrl url, QString token);

    const QUrl &baseUrl() const { return m_baseUrl; }

private:
    QCoro::Task<HttpResponse> send(MessagesOperation operation, HttpRequest request);
    HttpRequest buildRequest(const QByteArray &method, const QString &path, const QString &token,
                             const std::optional<Json> &body = std::nullopt,
                             const QList<std::pair<QString, QString>> &query = {}) const;
    QCoro::Task<Message> postMessage(MessagesOperation operation, QString chatId, Json body,
                                     QString incompleteDetail, QString token);
    QCoro::Task<Message> postForward(MessagesOperation operation, QString chatId, Json body,
                                     QString incompleteDetail, QString token);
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
