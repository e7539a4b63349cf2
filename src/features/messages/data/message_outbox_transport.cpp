/*
 * Carries out a queued message operation through the messages client and expresses the outcome as
 * an outbox result. execute checks the kind and the token, decodes the payload and hands it to
 * send, which picks one client call by command and by whether the row has a legacy identity.
 * Expected failures come back as OutboxFailed through failure or failureOf, while a StateError
 * from a missing chat or resource id leaves execute as an exception. A server message is first
 * emitted through commits and then reported as OutboxSucceeded, so listeners have it before the
 * caller has the result.
 */
#include "features/messages/data/message_outbox_transport.h"

#include "core/util/errors.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/domain/message_outbox_payload.h"

#include <QPointer>

namespace quillora {

namespace {

OutboxFailed failure(const char *code, const char *message, bool retryable)
{
    return {QString::fromLatin1(code), QString::fromLatin1(message), retryable, std::nullopt};
}

// The failure of a request as the outbox records it.
OutboxFailed failureOf(const MessagesApiException &error)
{
    // A failure without a status, such as a broken connection, counts as 0 here, which matches
    // none of the status tests below and leaves the retry decision to error.retryable().
    const int status = error.status().value_or(0);
    QString code;
    // The server's own code wins over the status. A 503 without a code becomes "http_503" and is
    // retryable; a 404 with the code reply_not_found keeps that code and is retryable only if the
    // client says so.
    if (error.code())
        code = *error.code();
    else if (error.status())
        code = QStringLiteral("http_%1").arg(status);
    else
        code = QStringLiteral("http_transport");
    const bool retryable = error.retryable() || status == 408 || status == 429 || status >= 500;
    return {code, error.message(), retryable, std::nullopt};
}

// The client operation a command uses: its text names a malformed reply.
MessagesOperation operationOf(MessageOutboxCommand command, bool legacy)
{
    // There is no default label, so a compiler with switch warnings can point at a command added
    // without a mapping. Snippets and GIFs have one operation each, whatever the legacy flag says.
    switch (command) {
    case MessageOutboxCommand::Forward:
        return legacy ? MessagesOperation::Forward : MessagesOperation::ForwardCanonical;
    case MessageOutboxCommand::Attachment:
        return legacy ? MessagesOperation::SendAttachment
                      : MessagesOperation::SendAttachmentCanonical;
    case MessageOutboxCommand::Snippet:
        return MessagesOperation::SendSnippetCanonical;
    case MessageOutboxCommand::Gif:
        return MessagesOperation::SendGifCanonical;
    case MessageOutboxCommand::Create:
        break;
    }
    return legacy ? MessagesOperation::SendText : MessagesOperation::SendTextCanonical;
}

QString resourceIdOf(const DurableOutboxOperation &operation)
{
    if (!operation.resourceId)
        throw StateError("message operation without a resource id");
    return *operation.resourceId;
}

// The request of one command. A legacy row sends its legacy identity as the client id.
QCoro::Task<Message> send(MessagesApi &api, DurableOutboxOperation operation,
                          MessageOutboxPayload payload, QString token)
{
    if (!operation.chatId)
        throw StateError("message operation without a chat");
    const QString chatId = *operation.chatId;
    const std::optional<QString> legacy = operation.legacyIdentity;
    // A legacy row needs no resource id at this point: resourceIdOf runs only when there is no
    // legacy identity.
    const QString id = legacy ? *legacy : resourceIdOf(operation);
    // The members a command needs are dereferenced without a test, so the decoded payload must
    // already hold them, for example mode and sourceMessageId for a forward.
    switch (payload.command) {
    case MessageOutboxCommand::Forward: {
        ForwardRequest request{.destinationChatId = chatId,
                               .id = id,
                               .mode = *payload.mode,
                               .sourceMessageId = *payload.sourceMessageId};
        if (legacy)
            co_return co_await api.forward(std::move(request), token);
        co_return co_await api.forwardCanonical(std::move(request), token);
    }
    case MessageOutboxCommand::Attachment: {
        AttachmentMessage message{.chatId = chatId,
                                  .id = id,
                                  .attachmentId = *payload.attachmentId,
                                  .contentType = *payload.contentType,
                                  .groupId = payload.groupId,
                                  .caption = payload.caption,
                                  .captionAnnotations = payload.captionAnnotations,
                                  .replyToMessageId = payload.replyToMessageId};
        if (legacy)
            co_return co_await api.sendAttachment(std::move(message), token);
        co_return co_await api.sendAttachmentCanonical(std::move(message), token);
    }
    case MessageOutboxCommand::Snippet:
        // Snippets and GIFs have no legacy request, so both take the resource id even when the row
        // has a legacy identity, and throw when it is missing.
        co_return co_await api.sendSnippetCanonical({.chatId = chatId,
                                                     .id = resourceIdOf(operation),
                                                     .snippet = *payload.snippet,
                                                     .replyToMessageId = payload.replyToMessageId},
                                                    token);
    case MessageOutboxCommand::Gif:
        // The fallback stays local: the server names the GIF itself.
        co_return co_await api.sendGifCanonical({.chatId = chatId,
                                                 .id = resourceIdOf(operation),
                                                 .provider = *payload.provider,
                                                 .assetId = *payload.assetId,
                                                 .replyToMessageId = payload.replyToMessageId},
                                                token);
    case MessageOutboxCommand::Create:
        break;
    }
    TextMessage message{.chatId = chatId,
                        .id = id,
                        .text = *payload.text,
                        .annotations = payload.annotations,
                        .replyToMessageId = payload.replyToMessageId};
    if (legacy)
        co_return co_await api.sendText(std::move(message), token);
    co_return co_await api.sendTextCanonical(std::move(message), token);
}

} // namespace

MessageOutboxTransport::MessageOutboxTransport(MessagesApi &messages, TokenProvider sessionToken,
                                               QObject *parent)
    : QObject(parent), m_messages(messages), m_sessionToken(std::move(sessionToken))
{
}

QCoro::Task<OutboxTransportResult> MessageOutboxTransport::execute(
    DurableOutboxOperation operation)
{
    if (operation.kind != OutboxKind::Message)
        co_return failure("unsupported_operation", "No attachment executor is registered", false);
    const std::optional<QString> token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token)
        co_return failure("session_invalid", "Session is unavailable", true);

    const bool legacy = operation.legacyIdentity.has_value();
    std::optional<MessageOutboxPayload> payload;
    try {
        payload = MessageOutboxPayload::decode(operation.payload, legacy);
    } catch (const FormatException &) {
        co_return failure("invalid_local_payload", "The persisted message command is unreadable",
                          false);
    }

    // The transport may be destroyed while the request is suspended; after the co_await, self
    // tells whether its members can still be used.
    QPointer<MessageOutboxTransport> self(this);
    // Copied out now, because operation and payload are moved into send, while the commit and a
    // malformed reply need these values afterwards.
    const QString operationId = operation.operationId;
    const MessagesOperation clientOperation = operationOf(payload->command, legacy);
    std::optional<Message> message;
    try {
        message = co_await send(m_messages, std::move(operation), std::move(*payload), *token);
    } catch (const MessagesSessionInvalidException &) {
        co_return failure("session_invalid", "Session renewal is required", true);
    } catch (const MessagesApiException &error) {
        co_return failureOf(error);
    } catch (const TypeError &error) {
        // A member of the wrong JSON type in the server's reply: a malformed reply.
        co_return failureOf(messagesMalformedReply(clientOperation, error.message()));
    }
    // A closed or destroyed transport only skips the announcement: the server has answered with
    // the message by now, so the operation still counts as succeeded.
    if (self && !self->m_closed)
        emit self->commits(MessageOutboxCommit{operationId, *message});
    co_return OutboxSucceeded{};
}

} // namespace quillora

#include "moc_message_outbox_transport.cpp"
