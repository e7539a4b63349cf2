/*
 * Translates message operations into REST requests, and their replies into domain values or typed
 * exceptions. A public method chooses the path and JSON body, buildRequest adds token and headers,
 * and send runs the request, turning a connection failure into the client's own exception. Known
 * refusals are matched by status or error code before decodeReply, which accepts 200 and 201 and
 * throws for the rest. Readers then report members of the wrong shape as an incomplete reply.
 * Creates, forwards, markers and reactions each share a private method; previewLink answers an
 * ordinary failure with an empty result instead.
 */
#include "features/messages/data/messages_api.h"

#include "core/net/api_conventions.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "core/util/trim_unicode.h"

#include <QStringDecoder>

namespace quillora {

namespace {

constexpr qsizetype kExcerptLength = 300;

// Details for a reply that lacks its message. Requests keyed by messageId, forwardCanonical
// included, share the create text; those keyed by clientId say send or forward.
const QString kCreateWithoutMessage = QStringLiteral("create response without a message");
const QString kSendWithoutMessage = QStringLiteral("send response without a message");
const QString kForwardWithoutMessage = QStringLiteral("forward response without a message");
const QString kEditWithoutMessage = QStringLiteral("edit response without a message");
const QString kDeleteWithoutMessage = QStringLiteral("delete response without a message");

using Code = std::optional<QString>;

bool isCode(const Code &code, const char *wanted)
{
    return code && *code == QLatin1String(wanted);
}

// The reply body as strict UTF-8; none when the bytes are not valid UTF-8.
std::optional<QString> utf8Text(const QByteArray &body)
{
    // Stateless makes a sequence cut off at the end of the body an error; otherwise the decoder
    // would hold it back for a next chunk that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode returns a lazy object and the conversion happens on assignment to QString, so with
    // auto here hasError would be asked before a byte was decoded.
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// What a failure's detail quotes of a reply body: trimmed, at most 300 characters and "…".
QString excerptOf(const QByteArray &body)
{
    // Bytes that are not UTF-8 are summed up by their number, so a binary body of 12 bytes gives
    // "<12 bytes>" and no garbled text.
    const auto text = utf8Text(body);
    if (!text)
        return QStringLiteral("<%1 bytes>").arg(body.size());
    const QString trimmed = trimUnicode(*text);
    if (trimmed.isEmpty())
        return QStringLiteral("<empty>");
    // The mark comes on top of the limit: 300 characters pass unchanged, while 400 are cut to the
    // first 300 plus "…", 301 in all.
    if (trimmed.size() <= kExcerptLength)
        return trimmed;
    return trimmed.left(kExcerptLength) + QChar(0x2026);
}

// The reply's "error"."code" as text, whatever the status; none for any other body.
Code codeOf(const HttpResponse &response)
{
    return errorCodeOf(response.body);
}

// The "error" object of the reply, or none.
std::optional<Json> errorObjectOf(const HttpResponse &response)
{
    // A body that does not decode is treated like one without an error object, so callers carry on
    // with what the status or the code tells them.
    try {
        const Json body = decodeJsonObject(response.body);
        if (const Json *error = findMember(body, "error"); error && error->is_object())
            return *error;
    } catch (const FormatException &) {
    }
    return std::nullopt;
}

// The common decoding: 200 and 201 give the reply object, 401 the session failure, any other
// status the operation's HTTP failure.
Json decodeReply(MessagesOperation operation, const HttpResponse &response)
{
    // Other success statuses are not accepted: a 204 ends as an HTTP failure, which is why unpin
    // does not come through here.
    if (response.status == 200 || response.status == 201) {
        try {
            return decodeReplyObject(response.body);
        } catch (const FormatException &error) {
            throw messagesMalformedReply(operation, error.message());
        }
    }
    // Tested ahead of the general failure so that callers can catch an expired session by its
    // type.
    if (response.status == 401)
        throw MessagesSessionInvalidException();
    throw messagesHttpFailure(operation, response.status, excerptOf(response.body),
                              codeOf(response));
}

// Runs a reader; a reply it finds malformed (a missing member, a value of the wrong JSON type)
// is the server's incomplete reply.
template<typename Read>
auto readOrIncomplete(Read read)
{
    // messagesIncompleteReply is passed as the function that makes the exception, so the readers
    // wrapped here all report a malformed value in the same way.
    return readOutsideInput(read, messagesIncompleteReply);
}

// A member that must be an object; otherwise the incomplete reply with the fixed detail.
const Json &objectMember(const Json &body, std::string_view key, const QString &detail)
{
    // The result refers into body, so body has to be an object that outlives it; callers keep the
    // decoded reply in a local for this.
    const Json *member = findMember(body, key);
    if (!member || !member->is_object())
        throw messagesIncompleteReply(detail);
    return *member;
}

Message messageOf(const Json &body, const QString &detail)
{
    // A reply without the message gives the caller's detail, while a fault inside the message is
    // reported by readOrIncomplete.
    const Json &message = objectMember(body, "message", detail);
    return readOrIncomplete([&] { return Message::fromJson(message); });
}

// Content for new and edited text alike, so a change of shape or version here reaches both.
// Without annotations the key is left out, not sent as null.
Json textContent(const QString &text, const std::optional<Json> &annotations)
{
    Json data = Json::object();
    data["text"] = toStd(text);
    if (annotations)
        data["annotations"] = *annotations;
    return Json{{"type", "text"}, {"version", 1}, {"data", std::move(data)}};
}

// idKey decides how the server gets the id: "messageId" for the canonical requests, "clientId" for
// the legacy ones. The reply key is absent when the message answers no other.
Json createBody(const char *idKey, const QString &id, const std::optional<QString> &replyTo,
                Json content)
{
    Json body = Json::object();
    body[idKey] = toStd(id);
    if (replyTo)
        body["replyToMessageId"] = toStd(*replyTo);
    body["content"] = std::move(content);
    return body;
}

Json attachmentContent(const AttachmentMessage &message)
{
    // A caption of spaces alone counts as none. Its annotations are then dropped as well, and the
    // content goes out as version 1.
    std::optional<QString> captionText;
    if (message.caption) {
        const QString trimmed = trimUnicode(*message.caption);
        if (!trimmed.isEmpty())
            captionText = trimmed;
    }
    Json data = Json::object();
    data["attachmentId"] = toStd(message.attachmentId);
    if (message.groupId)
        data["groupId"] = toStd(*message.groupId);
    if (captionText) {
        Json captionJson = Json::object();
        captionJson["text"] = toStd(*captionText);
        if (message.captionAnnotations)
            captionJson["annotations"] = *message.captionAnnotations;
        data["caption"] = std::move(captionJson);
    }
    // The version follows the caption: 2 with a caption text, 1 without, so a caption " Hi " goes
    // out as "Hi" in version 2. The type is the message's own contentType, not a fixed word.
    return Json{{"type", toStd(message.contentType)},
                {"version", captionText ? 2 : 1},
                {"data", std::move(data)}};
}

} // namespace

MessagesApi::MessagesApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : m_baseUrl(std::move(baseUrl)), m_client(client), m_clock(clock)
{
}

// Without a body the request gets neither a content type nor a payload, as for the GET calls; an
// empty JSON object would still count as a body and be sent.
HttpRequest MessagesApi::buildRequest(const QByteArray &method, const QString &path,
                                      const QString &token, const std::optional<Json> &body,
                                      const QList<std::pair<QString, QString>> &query) const
{
    HttpRequest request;
    request.method = method;
    request.url = apiUrl(m_baseUrl, path, query);
    request.headers = apiHeaders(ApiHeaderOptions{.bearerToken = token});
    if (body) {
        addJsonContentType(request.headers, JsonContentType::Utf8);
        request.body = writeCompactBytes(*body);
    }
    addAcceptJson(request.headers);
    return request;
}

// An HTTP error status is no exception at this level: the response comes back as it is, so that
// callers can look at its status and code before decodeReply does.
QCoro::Task<HttpResponse> MessagesApi::send(MessagesOperation operation, HttpRequest request)
{
    try {
        co_return co_await sendRequest(m_client, std::move(request), m_clock);
    } catch (const TransportException &error) {
        throw messagesTransportFailure(operation, error.message());
    }
}

// --- reading

QCoro::Task<MessagePage> MessagesApi::history(HistoryRequest page, QString token)
{
    QueryItems query{{QStringLiteral("limit"), QString::number(page.limit)}};
    if (page.cursor)
        query.append({QStringLiteral("cursor"), *page.cursor});
    if (page.around)
        query.append({QStringLiteral("around"), *page.around});
    HttpRequest request = buildRequest("GET", apiPath(u"/v1/chats/{}/messages", {page.chatId}),
                                       token, std::nullopt, query);
    const auto response = co_await send(MessagesOperation::History, std::move(request));
    // A reply that is a JSON object within the limit is read straight from its text; any other
    // goes the common way, which reports it.
    if ((response.status == 200 || response.status == 201) && !response.body.isEmpty()
        && static_cast<std::size_t>(response.body.size()) <= kMaxJsonObjectBytes) {
        // A view without a copy; it stays valid because response lives in this coroutine until the
        // return.
        const std::string_view text(response.body.constData(),
                                    static_cast<std::size_t>(response.body.size()));
        // An empty result means the text was not taken, and control goes on to decodeReply below.
        // A malformed page throws at once instead, without a second attempt. The inner page hides
        // the request parameter of the same name.
        if (auto page = readOrIncomplete([&] { return MessagePage::fromObjectText(text); }))
            co_return std::move(*page);
    }
    // Receives error statuses, empty and oversized bodies, and text the direct read gave up on;
    // the status handling for history happens here.
    Json body = decodeReply(MessagesOperation::History, response);
    co_return readOrIncomplete([&] { return MessagePage::fromJson(std::move(body)); });
}

QCoro::Task<ChatRecoveryPage> MessagesApi::sync(QString chatId, QString cursor, QString token)
{
    const QueryItems query{{QStringLiteral("cursor"), cursor},
                           {QStringLiteral("limit"), QString::number(kSyncPageLimit)}};
    HttpRequest request
        = buildRequest("GET", apiPath(u"/v1/chats/{}/sync", {chatId}), token, std::nullopt, query);
    const auto response = co_await send(MessagesOperation::Sync, std::move(request));
    // Every 400 ends here, whatever its code. Left to decodeReply it would be an ordinary HTTP
    // failure, and the caller could not tell by type that recovery is out of reach.
    if (response.status == 400)
        throw MessagesRecoveryImpossibleException(excerptOf(response.body));
    const Json body = decodeReply(MessagesOperation::Sync, response);
    co_return readOrIncomplete([&] { return ChatRecoveryPage::fromJson(body); });
}

QCoro::Task<ReceiptSummary> MessagesApi::receiptSummary(QString chatId, QString messageId,
                                                        QString token)
{
    HttpRequest request = buildRequest(
        "GET", apiPath(u"/v1/chats/{}/messages/{}/receipts", {chatId, messageId}), token);
    const auto response = co_await send(MessagesOperation::ReceiptSummary, std::move(request));
    // The code is read whatever the status, and the known refusals are picked out before
    // decodeReply, which would report them as plain HTTP failures. search, edit, deleteMessage and
    // changeReaction keep the same order.
    const Code code = codeOf(response);
    if (isCode(code, "message_not_found") || isCode(code, "chat_not_found"))
        throw MessagesGoneException();
    if (isCode(code, "receipt_summary_forbidden"))
        throw messagesReceiptSummaryForbidden();
    const Json body = decodeReply(MessagesOperation::ReceiptSummary, response);
    const Json &summary = objectMember(
        body, "receiptSummary", QStringLiteral("receipts response without a receiptSummary"));
    co_return readOrIncomplete([&] { return ReceiptSummary::fromJson(summary); });
}

QCoro::Task<PinnedMessagePage> MessagesApi::pinnedMessages(QString chatId,
                                                           std::optional<QString> cursor,
                                                           QString token)
{
    // The page size is fixed here, so callers steer by the cursor alone; without one the query
    // holds just the limit.
    QueryItems query{{QStringLiteral("limit"), QString::number(kPinnedPageLimit)}};
    if (cursor)
        query.append({QStringLiteral("cursor"), *cursor});
    HttpRequest request = buildRequest("GET", apiPath(u"/v1/chats/{}/pinned-messages", {chatId}),
                                       token, std::nullopt, query);
    const auto response = co_await send(MessagesOperation::PinnedMessages, std::move(request));
    const Json body = decodeReply(MessagesOperation::PinnedMessages, response);
    co_return readOrIncomplete([&] { return PinnedMessagePage::fromJson(body); });
}

QCoro::Task<MessageSearchPage> MessagesApi::search(SearchRequest search, QString token)
{
    QueryItems items{{QStringLiteral("q"), search.query},
                     {QStringLiteral("limit"), QString::number(kSearchPageLimit)}};
    if (search.cursor)
        items.append({QStringLiteral("cursor"), *search.cursor});
    // Without a chat the search goes to the path for all chats, which has no placeholder to fill.
    const QString path = search.chatId
                             ? apiPath(u"/v1/chats/{}/messages/search", {*search.chatId})
                             : QStringLiteral("/v1/messages/search");
    HttpRequest request = buildRequest("GET", path, token, std::nullopt, items);
    const auto response = co_await send(MessagesOperation::Search, std::move(request));
    const Code code = codeOf(response);
    if (isCode(code, "chat_not_found"))
        throw MessagesGoneException();
    // A cursor the server no longer takes gets its own type, by which MessageSearchStore tells it
    // from failures where the same cursor can be tried again.
    if (isCode(code, "invalid_cursor"))
        throw MessagesSearchCursorException();
    // Recognized by code and not by status: a 429 without this code goes to decodeReply as a
    // general failure.
    if (isCode(code, "rate_limited"))
        throw MessagesSearchTooOftenException();
    const Json body = decodeReply(MessagesOperation::Search, response);
    co_return readOrIncomplete([&] { return MessageSearchPage::fromJson(body); });
}

// --- creating

QCoro::Task<Message> MessagesApi::postMessage(MessagesOperation operation, QString chatId,
                                              Json body, QString incompleteDetail, QString token)
{
    // The arguments of this coroutine come by value, since it may still be suspended after the
    // caller's own objects are gone.
    HttpRequest request
        = buildRequest("POST", apiPath(u"/v1/chats/{}/messages", {chatId}), token, body);
    const auto response = co_await send(operation, std::move(request));
    const Code code = codeOf(response);
    const bool attachment = operation == MessagesOperation::SendAttachmentCanonical
                            || operation == MessagesOperation::SendAttachment;
    // Status and code both have to match, and for operations other than the two attachment sends
    // the same code stays a general failure.
    if (attachment && response.status == 404 && isCode(code, "attachment_not_found"))
        throw MessagesAttachmentGoneException();
    if (response.status == 404 && isCode(code, "reply_not_found"))
        throw MessagesReplyGoneException();
    // Tied to the snippet operation but not to a fixed status; the status actually received is
    // passed on to the exception.
    if (operation == MessagesOperation::SendSnippetCanonical
        && isCode(code, "snippet_source_too_large"))
        throw messagesSnippetTooLarge(response.status);
    const Json reply = decodeReply(operation, response);
    co_return messageOf(reply, incompleteDetail);
}

QCoro::Task<Message> MessagesApi::sendTextCanonical(TextMessage message, QString token)
{
    // Differs from sendText in the id key, the operation and the detail of an incomplete reply;
    // the content is built the same way.
    Json body = createBody("messageId", message.id, message.replyToMessageId,
                           textContent(message.text, message.annotations));
    co_return co_await postMessage(MessagesOperation::SendTextCanonical, message.chatId,
                                   std::move(body), kCreateWithoutMessage, token);
}

QCoro::Task<Message> MessagesApi::sendText(TextMessage message, QString token)
{
    Json body = createBody("clientId", message.id, message.replyToMessageId,
                           textContent(message.text, message.annotations));
    co_return co_await postMessage(MessagesOperation::SendText, message.chatId, std::move(body),
                                   kSendWithoutMessage, token);
}

QCoro::Task<Message> MessagesApi::sendGifCanonical(GifMessage message, QString token)
{
    Json data = Json::object();
    data["provider"] = toStd(message.provider);
    data["assetId"] = toStd(message.assetId);
    Json body = createBody("messageId", message.id, message.replyToMessageId,
                           Json{{"type", "gif"}, {"version", 1}, {"data", std::move(data)}});
    co_return co_await postMessage(MessagesOperation::SendGifCanonical, message.chatId,
                                   std::move(body), kCreateWithoutMessage, token);
}

QCoro::Task<Message> MessagesApi::sendSnippetCanonical(SnippetMessage message, QString token)
{
    Json body = createBody(
        "messageId", message.id, message.replyToMessageId,
        Json{{"type", "snippet"}, {"version", 1}, {"data", message.snippet.toJson()}});
    co_return co_await postMessage(MessagesOperation::SendSnippetCanonical, message.chatId,
                                   std::move(body), kCreateWithoutMessage, token);
}

QCoro::Task<Message> MessagesApi::sendAttachmentCanonical(AttachmentMessage message,
                                                          QString token)
{
    // The caption rules of attachmentContent hold for sendAttachment too; the two requests differ
    // in id key, operation and detail.
    Json body = createBody("messageId", message.id, message.replyToMessageId,
                           attachmentContent(message));
    co_return co_await postMessage(MessagesOperation::SendAttachmentCanonical, message.chatId,
                                   std::move(body), kCreateWithoutMessage, token);
}

QCoro::Task<Message> MessagesApi::sendAttachment(AttachmentMessage message, QString token)
{
    Json body = createBody("clientId", message.id, message.replyToMessageId,
                           attachmentContent(message));
    co_return co_await postMessage(MessagesOperation::SendAttachment, message.chatId,
                                   std::move(body), kSendWithoutMessage, token);
}

QCoro::Task<Message> MessagesApi::postForward(MessagesOperation operation, QString chatId,
                                              Json body, QString incompleteDetail, QString token)
{
    HttpRequest request
        = buildRequest("POST", apiPath(u"/v1/chats/{}/messages/forward", {chatId}), token, body);
    const auto response = co_await send(operation, std::move(request));
    const Code code = codeOf(response);
    // These refusals are matched by code at any status, unlike the missing attachment or reply in
    // postMessage, which also need a 404.
    if (isCode(code, "source_message_not_found"))
        throw MessagesForwardSourceGoneException();
    if (isCode(code, "forward_mode_not_allowed"))
        throw MessagesForwardModeRefusedException();
    if (isCode(code, "message_not_forwardable"))
        throw MessagesNotForwardableException();
    const Json reply = decodeReply(operation, response);
    co_return messageOf(reply, incompleteDetail);
}

QCoro::Task<Message> MessagesApi::forwardCanonical(ForwardRequest request, QString token)
{
    // The destination chat goes into the path, not the body; the source is named by its message id
    // alone, without its chat.
    Json body = Json::object();
    body["messageId"] = toStd(request.id);
    body["sourceMessageId"] = toStd(request.sourceMessageId);
    // The name registered for the mode is what the server receives, so renaming it changes the
    // request.
    body["mode"] = std::string(enumName(request.mode));
    co_return co_await postForward(MessagesOperation::ForwardCanonical, request.destinationChatId,
                                   std::move(body), kCreateWithoutMessage, token);
}

QCoro::Task<Message> MessagesApi::forward(ForwardRequest request, QString token)
{
    Json body = Json::object();
    body["clientId"] = toStd(request.id);
    body["sourceMessageId"] = toStd(request.sourceMessageId);
    body["mode"] = std::string(enumName(request.mode));
    co_return co_await postForward(MessagesOperation::Forward, request.destinationChatId,
                                   std::move(body), kForwardWithoutMessage, token);
}

// --- markers

QCoro::Task<Json> MessagesApi::postMarker(MessagesOperation operation, QString chatId,
                                          QString marker, qint64 sequence, QString token)
{
    const Json body{{"sequence", sequence}};
    // marker becomes the last path segment as it stands, for example /v1/chats/c1/read for chat
    // c1, so it has to be fit for a path already.
    HttpRequest request
        = buildRequest("POST", apiPath(u"/v1/chats/{}/", {chatId}) + marker, token, body);
    const auto response = co_await send(operation, std::move(request));
    // The exception carries the sequence the server says is available. A 409 without an integer
    // availableSequence falls through to decodeReply and stays a general failure.
    if (response.status == 409) {
        if (const auto error = errorObjectOf(response)) {
            if (const Json *available = findMember(*error, "availableSequence");
                available && available->is_number_integer())
                throw MessagesReadAheadException(available->get<qint64>());
        }
    }
    // The code tells two kinds of 404 apart: with one, the reply goes on to decodeReply as a
    // general failure; without one, the marker request itself is taken as unsupported.
    if (response.status == 404 && !codeOf(response))
        throw MessagesReadUnsupportedException();
    co_return decodeReply(operation, response);
}

QCoro::Task<ReadState> MessagesApi::markRead(QString chatId, qint64 sequence, QString token)
{
    const Json body = co_await postMarker(MessagesOperation::MarkRead, chatId,
                                          QStringLiteral("read"), sequence, token);
    const Json &state =
        objectMember(body, "readState", QStringLiteral("read response without a readState"));
    co_return readOrIncomplete([&] { return ReadState::fromJson(state); });
}

QCoro::Task<qint64> MessagesApi::markDelivered(QString chatId, qint64 sequence, QString token)
{
    const Json body = co_await postMarker(MessagesOperation::MarkDelivered, chatId,
                                          QStringLiteral("delivered"), sequence, token);
    // Walks down by hand because a single number is wanted. A missing deliveryState, one that is
    // no object, and a value like 7.5 all end in the same exception.
    const Json *state = findMember(body, "deliveryState");
    const Json *last = state && state->is_object() ? findMember(*state, "lastDeliveredSequence")
                                                   : nullptr;
    if (!last || !last->is_number_integer())
        throw messagesIncompleteReply(
            QStringLiteral("delivered response without a lastDeliveredSequence"));
    co_return last->get<qint64>();
}

// --- changing a message

QCoro::Task<Message> MessagesApi::edit(EditRequest edit, QString token)
{
    Json body = Json::object();
    body["editId"] = toStd(edit.editId);
    // The revision the edit is based on lets the server notice that the message has changed
    // meanwhile, which it answers with message_edit_conflict.
    body["expectedRevision"] = edit.expectedRevision;
    body["content"] = textContent(edit.text, edit.annotations);
    HttpRequest request = buildRequest(
        "PATCH", apiPath(u"/v1/chats/{}/messages/{}", {edit.chatId, edit.messageId}), token, body);
    const auto response = co_await send(MessagesOperation::Edit, std::move(request));
    const Code code = codeOf(response);
    if (isCode(code, "message_not_found") || isCode(code, "chat_not_found")
        || isCode(code, "message_deleted"))
        throw MessagesGoneException();
    if (isCode(code, "message_edit_conflict")) {
        // Left empty when the reply has no error object; the conflict is thrown all the same, so
        // its receiver has to cope without a revision.
        std::optional<qint64> currentRevision;
        if (const auto error = errorObjectOf(response))
            currentRevision = lenientInt(*error, "currentRevision");
        throw MessagesEditConflictException(currentRevision);
    }
    if (isCode(code, "message_edit_window_expired"))
        throw MessagesEditWindowExpiredException();
    if (isCode(code, "message_not_editable") || isCode(code, "message_edit_forbidden"))
        throw MessagesEditRefusedException();
    const Json reply = decodeReply(MessagesOperation::Edit, response);
    co_return messageOf(reply, kEditWithoutMessage);
}

QCoro::Task<Message> MessagesApi::deleteMessage(QString chatId, QString messageId, QString token)
{
    HttpRequest request
        = buildRequest("DELETE", apiPath(u"/v1/chats/{}/messages/{}", {chatId, messageId}), token);
    const auto response = co_await send(MessagesOperation::Delete, std::move(request));
    const Code code = codeOf(response);
    // message_deleted is not among the codes here, unlike in edit and changeReaction; a reply with
    // it goes on to decodeReply.
    if (isCode(code, "message_not_found") || isCode(code, "chat_not_found"))
        throw MessagesGoneException();
    if (isCode(code, "message_delete_forbidden"))
        throw MessagesDeleteForbiddenException();
    const Json reply = decodeReply(MessagesOperation::Delete, response);
    co_return messageOf(reply, kDeleteWithoutMessage);
}

QCoro::Task<MessageReactions> MessagesApi::changeReaction(MessagesOperation operation,
                                                          QByteArray method, QString chatId,
                                                          QString messageId,
                                                          std::optional<QString> emoji,
                                                          QString token)
{
    // The emoji decides on the body: clearReaction passes none and so sends its DELETE without
    // content.
    std::optional<Json> body;
    if (emoji)
        body = Json{{"emoji", toStd(*emoji)}};
    HttpRequest request = buildRequest(
        method, apiPath(u"/v1/chats/{}/messages/{}/reaction", {chatId, messageId}), token, body);
    const auto response = co_await send(operation, std::move(request));
    const Code code = codeOf(response);
    if (isCode(code, "message_not_found") || isCode(code, "chat_not_found")
        || isCode(code, "message_deleted"))
        throw MessagesGoneException();
    if (isCode(code, "message_not_reactable") || isCode(code, "reaction_not_allowed")
        || isCode(code, "invalid_reaction"))
        throw MessagesReactionRefusedException();
    const Json reply = decodeReply(operation, response);
    // A missing member and one that tryFrom does not accept both leave this empty and lead to the
    // one exception below.
    std::optional<MessageReactions> reactions;
    if (const Json *member = findMember(reply, "reaction"))
        reactions = readOrIncomplete([&] { return MessageReactions::tryFrom(*member); });
    if (!reactions)
        throw messagesIncompleteReply(QStringLiteral("reaction response without a reaction"));
    co_return std::move(*reactions);
}

QCoro::Task<MessageReactions> MessagesApi::setReaction(QString chatId, QString messageId,
                                                       QString emoji, QString token)
{
    co_return co_await changeReaction(MessagesOperation::SetReaction, "PUT", chatId, messageId,
                                      emoji, token);
}

QCoro::Task<MessageReactions> MessagesApi::clearReaction(QString chatId, QString messageId,
                                                         QString token)
{
    co_return co_await changeReaction(MessagesOperation::ClearReaction, "DELETE", chatId,
                                      messageId, std::nullopt, token);
}

QCoro::Task<std::optional<PinnedMessage>> MessagesApi::pin(PinCommand command, QString token)
{
    const Json body{{"commandId", toStd(command.commandId)}};
    HttpRequest request = buildRequest(
        "PUT", apiPath(u"/v1/chats/{}/messages/{}/pin", {command.chatId, command.messageId}),
        token, body);
    const auto response = co_await send(MessagesOperation::Pin, std::move(request));
    const Json reply = decodeReply(MessagesOperation::Pin, response);
    // A successful reply without a pin gives an empty result, not an error, in contrast to the
    // message and reaction replies.
    const Json *member = findMember(reply, "pin");
    if (!member)
        co_return std::nullopt;
    co_return readOrIncomplete([&] { return PinnedMessage::tryFrom(*member); });
}

QCoro::Task<> MessagesApi::unpin(PinCommand command, QString token)
{
    // As in pin, the command id travels in the body, here that of a DELETE.
    const Json body{{"commandId", toStd(command.commandId)}};
    HttpRequest request = buildRequest(
        "DELETE", apiPath(u"/v1/chats/{}/messages/{}/pin", {command.chatId, command.messageId}),
        token, body);
    const auto response = co_await send(MessagesOperation::Unpin, std::move(request));
    // Every success status completes the operation; nothing is read from the reply.
    if (response.isSuccess())
        co_return;
    // Repeats the failure half of decodeReply, which does not fit here because it demands 200 or
    // 201 and a JSON object, while a bodiless 204 completes an unpin.
    if (response.status == 401)
        throw MessagesSessionInvalidException();
    throw messagesHttpFailure(MessagesOperation::Unpin, response.status,
                              excerptOf(response.body), codeOf(response));
}

QCoro::Task<std::optional<LinkPreviewMetadata>> MessagesApi::previewLink(QUrl url, QString token)
{
    // Characters such as spaces are percent-encoded, so the text sent is a well-formed URL and not
    // the readable form.
    const Json body{{"url", toStd(url.toString(QUrl::FullyEncoded))}};
    // The order of the handlers matters: logic_error derives from std::exception, so placed second
    // it would be swallowed as "no preview".
    try {
        HttpRequest request
            = buildRequest("POST", QStringLiteral("/v1/link-previews"), token, body);
        const auto response = co_await send(MessagesOperation::PreviewLink, std::move(request));
        const Json reply = decodeReply(MessagesOperation::PreviewLink, response);
        const Json *preview = findMember(reply, "preview");
        if (!preview)
            co_return std::nullopt;
        co_return LinkPreviewMetadata::fromData(*preview);
    } catch (const std::logic_error &) {
        throw; // a programming error is not a missing preview
    } catch (const std::exception &) {
        // A preview is a nicety: no connection, an expired session or an odd reply all mean
        // "no preview".
        co_return std::nullopt;
    }
}

} // namespace quillora
