// The message routes of the fake workspace server.

#include "fake_server_auth.h"
#include "fake_server_caller.h"
#include "fake_server_messages.h"

#include <algorithm>
#include <variant>

namespace quillora::test {

namespace {

using Response = FakeResponse;

Response error(int status, const char *code)
{
    return Response::error(status, QString::fromLatin1(code));
}

Response badRequest()
{
    return error(400, "invalid_request");
}

Json snippetOf(const QString &messageText, const QString &needle)
{
    Json highlights = Json::array();
    const QString lowerText = messageText.toLower();
    const QString lowerNeedle = needle.toLower();
    for (qsizetype from = lowerText.indexOf(lowerNeedle); from >= 0 && !lowerNeedle.isEmpty();
         from = lowerText.indexOf(lowerNeedle, from + lowerNeedle.size())) {
        highlights.push_back(Json{{"start", from}, {"end", from + lowerNeedle.size()}});
    }
    return Json{{"text", toStd(messageText)}, {"highlights", highlights}};
}

// What the routes know about the caller.
struct Caller {
    QString userId;
};

class MessageRoutes {
public:
    MessageRoutes(FakeWorkspaceServer &server, FakeMessagesState &state) : m_server(server), m_state(state)
    {
    }

    void install()
    {
        route("GET", "/v1/chats/:chatId/messages", &MessageRoutes::history);
        route("POST", "/v1/chats/:chatId/messages", &MessageRoutes::create);
        route("GET", "/v1/chats/:chatId/sync", &MessageRoutes::sync);
        route("GET", "/v1/chats/:chatId/messages/:messageId/receipts", &MessageRoutes::receipts);
        route("GET", "/v1/chats/:chatId/pinned-messages", &MessageRoutes::pinned);
        route("GET", "/v1/messages/search", &MessageRoutes::search);
        route("GET", "/v1/chats/:chatId/messages/search", &MessageRoutes::search);
        route("POST", "/v1/chats/:chatId/messages/forward", &MessageRoutes::forward);
        route("POST", "/v1/chats/:chatId/read", &MessageRoutes::read);
        route("POST", "/v1/chats/:chatId/delivered", &MessageRoutes::delivered);
        route("PATCH", "/v1/chats/:chatId/messages/:messageId", &MessageRoutes::edit);
        route("DELETE", "/v1/chats/:chatId/messages/:messageId", &MessageRoutes::remove);
        route("PUT", "/v1/chats/:chatId/messages/:messageId/reaction", &MessageRoutes::setReaction);
        route("DELETE", "/v1/chats/:chatId/messages/:messageId/reaction", &MessageRoutes::clearReaction);
        route("PUT", "/v1/chats/:chatId/messages/:messageId/pin", &MessageRoutes::pin);
        route("DELETE", "/v1/chats/:chatId/messages/:messageId/pin", &MessageRoutes::unpin);
        route("POST", "/v1/link-previews", &MessageRoutes::linkPreview);
    }

private:
    using Handler = Response (MessageRoutes::*)(const FakeRequest &, const Caller &);

    void route(const QByteArray &method, const char *pattern, Handler handler)
    {
        // The state outlives the server's routes (both live as long as the server).
        FakeMessagesState *state = &m_state;
        FakeWorkspaceServer *server = &m_server;
        m_server.on(method, QString::fromLatin1(pattern),
                    [state, server, handler](const FakeRequest &request) {
                        MessageRoutes routes(*server, *state);
                        const QByteArray bearer = request.header("Authorization");
                        const QString token = bearer.startsWith("Bearer ")
                                                  ? QString::fromUtf8(bearer.mid(7))
                                                  : QString();
                        std::optional<QString> userId;
                        if (const auto user = state->sessions.constFind(token);
                            user != state->sessions.cend()) {
                            userId = *user;
                        } else if (FakeAuthState &auth = server->stateOf<FakeAuthState>();
                                   auth.clock && !token.isEmpty()) {
                            // A session of the sign-in routes works here too.
                            if (const FakeSession *session = auth.validSession(token))
                                userId = session->userId;
                        }
                        if (token.isEmpty() || !userId)
                            return error(401, "invalid_session");
                        return (routes.*handler)(request, Caller{*userId});
                    });
    }

    // The chat when the caller is one of its members.
    FakeChat *memberChat(const FakeRequest &request, const Caller &caller)
    {
        FakeChat *chat = m_state.chat(request.param(QStringLiteral("chatId")));
        return chat && chat->hasMember(caller.userId) ? chat : nullptr;
    }

    Json messageJson(const FakeMessage &message, const Caller &caller) const
    {
        return m_state.messageJson(message, caller.userId);
    }

    Response history(const FakeRequest &request, const Caller &caller)
    {
        FakeChat *chat = memberChat(request, caller);
        if (!chat)
            return error(404, "chat_not_found");
        const int limit = limitOf(request, 50);
        const auto &all = chat->messages;
        const qsizetype size = all.size();
        qsizetype begin = std::max<qsizetype>(0, size - limit);
        qsizetype end = size;

        if (const auto cursor = request.queryValue(QStringLiteral("cursor"))) {
            const auto older = cursorNumber(*cursor, QLatin1StringView("older:"));
            const auto newer = cursorNumber(*cursor, QLatin1StringView("newer:"));
            if (older) {
                end = std::count_if(all.cbegin(), all.cend(),
                                    [&](const FakeMessage &m) { return m.sequence < *older; });
                begin = std::max<qsizetype>(0, end - limit);
            } else if (newer) {
                begin = std::count_if(all.cbegin(), all.cend(),
                                      [&](const FakeMessage &m) { return m.sequence <= *newer; });
                end = std::min(size, begin + limit);
            } else {
                return error(400, "invalid_cursor");
            }
        } else if (const auto around = request.queryValue(QStringLiteral("around"))) {
            qsizetype index = -1;
            for (qsizetype i = 0; i < size; ++i) {
                if (all.at(i).id == *around)
                    index = i;
            }
            if (index < 0)
                return error(404, "message_not_found");
            begin = std::max<qsizetype>(0, index - limit / 2);
            end = std::min(size, begin + limit);
            begin = std::max<qsizetype>(0, std::min(begin, end - limit));
        }

        Json messages = Json::array();
        for (qsizetype i = begin; i < end; ++i)
            messages.push_back(messageJson(all.at(i), caller));
        Json reply = Json::object();
        reply["messages"] = messages;
        reply["olderCursor"] = begin > 0 && begin < size
            ? fakeString(QStringLiteral("older:%1").arg(all.at(begin).sequence))
            : Json(nullptr);
        reply["newerCursor"] = end < size && end > 0
            ? fakeString(QStringLiteral("newer:%1").arg(all.at(end - 1).sequence))
            : Json(nullptr);
        reply["chatCursor"] = toStd(QStringLiteral("ev:%1").arg(chat->events.size()));
        reply["chatSequence"] = chat->lastSequence;
        return Response::json(reply);
    }

    Response sync(const FakeRequest &request, const Caller &caller)
    {
        FakeChat *chat = memberChat(request, caller);
        if (!chat)
            return error(404, "chat_not_found");
        const auto from = cursorNumber(request.queryValue(QStringLiteral("cursor")).value_or(""),
                                       QLatin1StringView("ev:"));
        if (!from || *from > chat->events.size())
            return error(400, "invalid_cursor");
        const qsizetype total = chat->events.size();
        Json reply = Json::object();
        if (*from < chat->eventsRetainedFrom) {
            reply["resetRequired"] = true;
            reply["resetReason"] = "cursor_expired";
            reply["events"] = Json::array();
            reply["nextCursor"] = toStd(QStringLiteral("ev:%1").arg(total));
            reply["sequence"] = chat->lastSequence;
            reply["hasMore"] = false;
            return Response::json(reply);
        }
        const qsizetype end = std::min<qsizetype>(total, *from + limitOf(request, 200));
        Json events = Json::array();
        for (qsizetype i = *from; i < end; ++i)
            events.push_back(chat->events.at(i));
        reply["resetRequired"] = false;
        reply["events"] = events;
        reply["nextCursor"] = toStd(QStringLiteral("ev:%1").arg(end));
        // The chat's sequence where the page ends, not where the chat ends.
        reply["sequence"] = end > 0 ? chat->events.at(end - 1)["sequence"] : Json(0);
        reply["hasMore"] = end < total;
        return Response::json(reply);
    }

    Response receipts(const FakeRequest &request, const Caller &caller)
    {
        FakeChat *chat = memberChat(request, caller);
        if (!chat)
            return error(404, "chat_not_found");
        FakeMessage *message = chat->message(request.param(QStringLiteral("messageId")));
        if (!message)
            return error(404, "message_not_found");
        if (message->senderId != caller.userId)
            return error(403, "receipt_summary_forbidden");
        qint64 eligible = 0, delivered = 0, read = 0;
        Json details = Json::array();
        for (const QString &member : std::as_const(chat->members)) {
            if (member == message->senderId)
                continue;
            const bool hasRead = chat->readSequence.value(member, 0) >= message->sequence;
            const bool hasDelivered =
                hasRead || chat->deliveredSequence.value(member, 0) >= message->sequence;
            ++eligible;
            delivered += hasDelivered ? 1 : 0;
            read += hasRead ? 1 : 0;
            details.push_back(Json{{"userId", toStd(member)},
                                   {"delivered", hasDelivered},
                                   {"read", hasRead}});
        }
        Json recipients{{"eligibleCount", eligible},
                        {"deliveredCount", delivered},
                        {"readCount", read},
                        {"details", details}};
        return Response::json(Json{{"receiptSummary",
                                    Json{{"messageId", toStd(message->id)},
                                         {"recipients", recipients}}}});
    }

    Json pinJson(const FakeChat &chat, const FakePin &pin)
    {
        const FakeMessage *message = const_cast<FakeChat &>(chat).message(pin.messageId);
        Json json = Json::object();
        json["messageId"] = toStd(pin.messageId);
        json["chatId"] = toStd(chat.id);
        json["sequence"] = message ? message->sequence : 0;
        json["pinnedAt"] = toStd(formatIso8601(pin.pinnedAt));
        json["pinnedBy"] = Json{{"userId", toStd(pin.pinnedBy)},
                                {"displayName",
                                 toStd(m_state.displayNames.value(pin.pinnedBy, pin.pinnedBy))}};
        json["contentType"] = message ? fakeString(message->contentType()) : Json(nullptr);
        json["preview"] = message ? fakeString(message->plainText()) : Json(nullptr);
        return json;
    }

    Response pinned(const FakeRequest &request, const Caller &caller)
    {
        FakeChat *chat = memberChat(request, caller);
        if (!chat)
            return error(404, "chat_not_found");
        qint64 offset = 0;
        if (const auto cursor = request.queryValue(QStringLiteral("cursor"))) {
            const auto value = cursorNumber(*cursor, QLatin1StringView("p:"));
            if (!value)
                return error(400, "invalid_cursor");
            offset = *value;
        }
        const qsizetype end = std::min<qsizetype>(chat->pins.size(), offset + limitOf(request, 50));
        Json items = Json::array();
        for (qsizetype i = offset; i < end; ++i)
            items.push_back(pinJson(*chat, chat->pins.at(i)));
        return Response::json(Json{
            {"items", items},
            {"nextCursor", end < chat->pins.size() ? fakeString(QStringLiteral("p:%1").arg(end))
                                                   : Json(nullptr)}});
    }

    Response search(const FakeRequest &request, const Caller &caller)
    {
        QList<FakeChat *> scope;
        if (request.params.contains(QStringLiteral("chatId"))) {
            FakeChat *chat = memberChat(request, caller);
            if (!chat)
                return error(404, "chat_not_found");
            scope.append(chat);
        } else {
            for (auto &chat : m_state.chats) {
                if (chat.hasMember(caller.userId))
                    scope.append(&chat);
            }
        }
        const QString needle = request.queryValue(QStringLiteral("q")).value_or(QString());
        if (needle.trimmed().isEmpty())
            return badRequest();
        qint64 offset = 0;
        if (const auto cursor = request.queryValue(QStringLiteral("cursor"))) {
            const QString prefix = QStringLiteral("s%1.").arg(m_state.searchEpoch);
            const auto value = cursorNumber(*cursor, QLatin1StringView(prefix.toLatin1()));
            if (!value)
                return error(400, "invalid_cursor");
            offset = *value;
        }
        // Newest first.
        QList<const FakeMessage *> hits;
        for (const FakeChat *chat : std::as_const(scope)) {
            for (const auto &message : chat->messages) {
                if (!message.deletedAt && message.contentType() == QLatin1String("text")
                    && message.plainText().contains(needle, Qt::CaseInsensitive))
                    hits.append(&message);
            }
        }
        std::stable_sort(hits.begin(), hits.end(), [](const FakeMessage *a, const FakeMessage *b) {
            return a->createdAt > b->createdAt
                || (a->createdAt == b->createdAt && a->sequence > b->sequence);
        });
        const qsizetype end = std::min<qsizetype>(hits.size(), offset + limitOf(request, 30));
        Json results = Json::array();
        for (qsizetype i = offset; i < end; ++i) {
            const FakeMessage &hit = *hits.at(i);
            Json result = Json::object();
            result["messageId"] = toStd(hit.id);
            result["chatId"] = toStd(hit.chatId);
            result["snippet"] = snippetOf(hit.plainText(), needle);
            result["createdAt"] = toStd(formatIso8601(hit.createdAt));
            result["senderId"] = toStd(hit.senderId);
            result["sequence"] = hit.sequence;
            result["revision"] = hit.revision;
            result["contentType"] = "text";
            results.push_back(result);
        }
        Json reply = Json::object();
        reply["query"] = toStd(needle);
        reply["results"] = results;
        reply["nextCursor"] = end < hits.size()
            ? fakeString(QStringLiteral("s%1.%2").arg(m_state.searchEpoch).arg(end))
            : Json(nullptr);
        return Response::json(reply);
    }

    // The id a create or forward request names: "messageId" or "clientId", exactly one.
    std::optional<std::pair<QString, bool>> requestedId(const FakeRequest &request)
    {
        const auto messageId = jsonBodyText(request, "messageId");
        const auto clientId = jsonBodyText(request, "clientId");
        if (messageId.has_value() == clientId.has_value())
            return std::nullopt;
        if (messageId)
            return std::pair(*messageId, false);
        return std::pair(*clientId, true);
    }

    // An earlier message made by the same request (a repeated send): answered again.
    FakeMessage *existingSend(FakeChat &chat, const QString &id, bool isClientId,
                              const Caller &caller)
    {
        return chat.sentBy(caller.userId, id, isClientId);
    }

    Response create(const FakeRequest &request, const Caller &caller)
    {
        FakeChat *chat = memberChat(request, caller);
        if (!chat)
            return error(404, "chat_not_found");
        const auto id = requestedId(request);
        const Json *content = findMember(request.jsonBody(), "content");
        if (!id || id->first.isEmpty() || !content || !content->is_object())
            return badRequest();
        if (FakeMessage *earlier = existingSend(*chat, id->first, id->second, caller))
            return Response::json(Json{{"message", messageJson(*earlier, caller)}}, 200);

        const auto replyTo = jsonBodyText(request, "replyToMessageId");
        if (replyTo && !chat->message(*replyTo))
            return error(404, "reply_not_found");

        const QString type = lenientString(*content, "type").value_or(QString());
        const Json *dataMember = lenientObject(*content, "data");
        const Json data = dataMember ? *dataMember : Json::object();
        Json stored = Json::object();
        stored["type"] = toStd(type);
        stored["version"] = lenientInt(*content, "version").value_or(1);
        if (type == QLatin1String("text")) {
            const QString body = lenientString(data, "text").value_or(QString());
            if (body.isEmpty())
                return badRequest();
            stored["data"] = data;
            stored["fallback"] = toStd(body);
        } else if (type == QLatin1String("gif")) {
            if (!lenientString(data, "provider") || !lenientString(data, "assetId"))
                return badRequest();
            stored["data"] = data;
            stored["fallback"] = "GIF";
        } else if (type == QLatin1String("snippet")) {
            const QString source = lenientString(data, "source").value_or(QString());
            if (source.toUtf8().size() > m_state.snippetSourceLimit)
                return error(413, "snippet_source_too_large");
            stored["data"] = data;
            stored["fallback"] = toStd(lenientString(data, "title").value_or(QString()));
        } else if (type == QLatin1String("image") || type == QLatin1String("video")
                   || type == QLatin1String("file")) {
            const QString attachmentId = lenientString(data, "attachmentId").value_or(QString());
            const auto attachment = m_state.attachments.constFind(attachmentId);
            if (attachment == m_state.attachments.cend())
                return error(404, "attachment_not_found");
            Json full = *attachment;
            for (const auto &[key, value] : data.items())
                full[key] = value;
            stored["data"] = full;
            stored["fallback"] = (*attachment)["fileName"];
        } else {
            return error(422, "unsupported_content");
        }

        FakeMessage message;
        message.id = id->second ? m_state.newId(QStringLiteral("m")) : id->first;
        if (id->second)
            message.clientId = id->first;
        message.senderId = caller.userId;
        message.content = stored;
        message.replyToMessageId = replyTo;
        FakeMessage &made = m_state.appendMessage(*chat, std::move(message));
        return Response::json(Json{{"message", messageJson(made, caller)}}, 201);
    }

    Response forward(const FakeRequest &request, const Caller &caller)
    {
        FakeChat *chat = memberChat(request, caller);
        if (!chat)
            return error(404, "chat_not_found");
        const auto id = requestedId(request);
        const auto sourceId = jsonBodyText(request, "sourceMessageId");
        const auto mode = jsonBodyText(request, "mode");
        if (!id || !sourceId || !mode)
            return badRequest();
        if (FakeMessage *earlier = existingSend(*chat, id->first, id->second, caller))
            return Response::json(Json{{"message", messageJson(*earlier, caller)}}, 200);

        const FakeMessage *source = nullptr;
        for (const auto &candidate : m_state.chats) {
            if (!candidate.hasMember(caller.userId))
                continue;
            for (const auto &message : candidate.messages) {
                if (message.id == *sourceId)
                    source = &message;
            }
        }
        if (!source)
            return error(404, "source_message_not_found");
        if (chat->refusedForwardModes.contains(*mode))
            return error(403, "forward_mode_not_allowed");
        if (source->deletedAt || source->senderId.isEmpty())
            return error(409, "message_not_forwardable");

        FakeMessage message;
        message.id = id->second ? m_state.newId(QStringLiteral("m")) : id->first;
        if (id->second)
            message.clientId = id->first;
        message.senderId = caller.userId;
        message.content = source->content;
        if (*mode != QLatin1String("copy")) {
            Json original = Json::object();
            original["id"] = *mode == QLatin1String("attributed") ? fakeString(source->senderId)
                                                                  : Json(nullptr);
            original["displayName"] = *mode == QLatin1String("attributed")
                ? fakeString(m_state.displayNames.value(source->senderId, source->senderId))
                : Json(nullptr);
            message.forward = Json{{"sourceMessageId", toStd(source->id)},
                                   {"mode", toStd(*mode)},
                                   {"originalSender", original}};
        }
        FakeMessage &made = m_state.appendMessage(*chat, std::move(message));
        return Response::json(Json{{"message", messageJson(made, caller)}}, 201);
    }

    // A marker's sequence, or the failure that answers it.
    std::variant<qint64, Response> markerSequence(const FakeRequest &request, const FakeChat &chat)
    {
        const Json *sequence = findMember(request.jsonBody(), "sequence");
        if (!sequence || !sequence->is_number_integer() || sequence->get<qint64>() < 0)
            return badRequest();
        if (sequence->get<qint64>() > chat.lastSequence) {
            return Response::errorJson(409, Json{{"code", "sequence_ahead"},
                                                 {"availableSequence", chat.lastSequence}});
        }
        return sequence->get<qint64>();
    }

    Response read(const FakeRequest &request, const Caller &caller)
    {
        FakeChat *chat = memberChat(request, caller);
        if (!chat)
            return error(404, "chat_not_found");
        const auto sequence = markerSequence(request, *chat);
        if (const auto *failure = std::get_if<Response>(&sequence))
            return *failure;
        qint64 &readTo = chat->readSequence[caller.userId];
        readTo = std::max(readTo, std::get<qint64>(sequence));
        qint64 &deliveredTo = chat->deliveredSequence[caller.userId];
        deliveredTo = std::max(deliveredTo, readTo);
        qint64 unread = 0;
        for (const auto &message : chat->messages) {
            if (message.sequence > readTo && message.senderId != caller.userId)
                ++unread;
        }
        return Response::json(Json{{"readState", Json{{"chatId", toStd(chat->id)},
                                                      {"lastReadSequence", readTo},
                                                      {"unreadCount", unread},
                                                      {"mentionCount", 0}}}});
    }

    Response delivered(const FakeRequest &request, const Caller &caller)
    {
        FakeChat *chat = memberChat(request, caller);
        if (!chat)
            return error(404, "chat_not_found");
        const auto sequence = markerSequence(request, *chat);
        if (const auto *failure = std::get_if<Response>(&sequence))
            return *failure;
        qint64 &deliveredTo = chat->deliveredSequence[caller.userId];
        deliveredTo = std::max(deliveredTo, std::get<qint64>(sequence));
        return Response::json(Json{{"deliveryState", Json{{"chatId", toStd(chat->id)},
                                                          {"lastDeliveredSequence",
                                                           deliveredTo}}}});
    }

    // The addressed message, or the failure that answers the request.
    std::variant<std::pair<FakeChat *, FakeMessage *>, Response>
    target(const FakeRequest &request, const Caller &caller)
    {
        FakeChat *chat = memberChat(request, caller);
        if (!chat)
            return error(404, "chat_not_found");
        FakeMessage *message = chat->message(request.param(QStringLiteral("messageId")));
        if (!message)
            return error(404, "message_not_found");
        return std::pair(chat, message);
    }

    Response edit(const FakeRequest &request, const Caller &caller)
    {
        auto found = target(request, caller);
        if (auto *failure = std::get_if<Response>(&found))
            return *failure;
        auto [chat, message] = std::get<0>(found);
        const auto editId = jsonBodyText(request, "editId");
        const Json *expected = findMember(request.jsonBody(), "expectedRevision");
        const Json *content = findMember(request.jsonBody(), "content");
        if (!editId || !expected || !expected->is_number_integer() || !content
            || !content->is_object())
            return badRequest();
        if (message->appliedEditIds.contains(*editId))
            return Response::json(Json{{"message", messageJson(*message, caller)}});
        if (message->deletedAt)
            return error(409, "message_deleted");
        if (message->senderId != caller.userId)
            return error(403, "message_edit_forbidden");
        if (message->contentType() != QLatin1String("text"))
            return error(409, "message_not_editable");
        if (expected->get<qint64>() != message->revision) {
            return Response::errorJson(409, Json{{"code", "message_edit_conflict"},
                                                 {"currentRevision", message->revision}});
        }
        if (m_state.now() >= message->createdAt + m_state.editWindow)
            return error(409, "message_edit_window_expired");

        Json stored = *content;
        const Json *data = lenientObject(*content, "data");
        stored["fallback"] = toStd(data ? lenientString(*data, "text").value_or(QString()) : QString());
        message->content = stored;
        message->revision += 1;
        message->editedAt = m_state.now();
        message->appliedEditIds.append(*editId);
        m_state.appendEvent(*chat, "message.updated", *message);
        return Response::json(Json{{"message", messageJson(*message, caller)}});
    }

    Response remove(const FakeRequest &request, const Caller &caller)
    {
        auto found = target(request, caller);
        if (auto *failure = std::get_if<Response>(&found))
            return *failure;
        auto [chat, message] = std::get<0>(found);
        if (message->senderId != caller.userId)
            return error(403, "message_delete_forbidden");
        if (!message->deletedAt) {
            message->deletedAt = m_state.now();
            message->content = Json{{"type", "tombstone"},
                                    {"version", 1},
                                    {"data", Json::object()},
                                    {"fallback", "Сообщение удалено"}};
            message->revision += 1;
            message->reactions.clear();
            m_state.appendEvent(*chat, "message.updated", *message);
        }
        return Response::json(Json{{"message", messageJson(*message, caller)}});
    }

    Response reactionReply(const FakeMessage &message, const Caller &caller)
    {
        const Json json = messageJson(message, caller);
        return Response::json(Json{{"reaction", json["reactions"]}});
    }

    std::optional<Response> refuseReaction(const FakeMessage &message)
    {
        if (message.deletedAt)
            return error(409, "message_deleted");
        if (message.senderId.isEmpty())
            return error(409, "message_not_reactable");
        return std::nullopt;
    }

    Response setReaction(const FakeRequest &request, const Caller &caller)
    {
        auto found = target(request, caller);
        if (auto *failure = std::get_if<Response>(&found))
            return *failure;
        auto [chat, message] = std::get<0>(found);
        if (auto refused = refuseReaction(*message))
            return *refused;
        const auto emoji = jsonBodyText(request, "emoji");
        if (!emoji || emoji->isEmpty())
            return error(422, "invalid_reaction");
        if (!m_state.allowedReactions.contains(*emoji))
            return error(422, "reaction_not_allowed");
        auto &reactions = message->reactions;
        const auto own = std::find_if(reactions.begin(), reactions.end(),
                                      [&](const auto &entry) { return entry.first == caller.userId; });
        if (own != reactions.end())
            own->second = *emoji;
        else
            reactions.append({caller.userId, *emoji});
        m_state.appendEvent(*chat, "message.updated", *message);
        return reactionReply(*message, caller);
    }

    Response clearReaction(const FakeRequest &request, const Caller &caller)
    {
        auto found = target(request, caller);
        if (auto *failure = std::get_if<Response>(&found))
            return *failure;
        auto [chat, message] = std::get<0>(found);
        if (auto refused = refuseReaction(*message))
            return *refused;
        message->reactions.removeIf(
            [&](const auto &entry) { return entry.first == caller.userId; });
        m_state.appendEvent(*chat, "message.updated", *message);
        return reactionReply(*message, caller);
    }

    Response pin(const FakeRequest &request, const Caller &caller)
    {
        auto found = target(request, caller);
        if (auto *failure = std::get_if<Response>(&found))
            return *failure;
        auto [chat, message] = std::get<0>(found);
        if (!jsonBodyText(request, "commandId"))
            return badRequest();
        if (message->deletedAt)
            return error(409, "message_deleted");
        for (const auto &pin : std::as_const(chat->pins)) {
            if (pin.messageId == message->id)
                return Response::json(Json{{"pin", pinJson(*chat, pin)}});
        }
        chat->pins.prepend(FakePin{message->id, caller.userId, m_state.now()});
        return Response::json(Json{{"pin", pinJson(*chat, chat->pins.first())}});
    }

    Response unpin(const FakeRequest &request, const Caller &caller)
    {
        auto found = target(request, caller);
        if (auto *failure = std::get_if<Response>(&found))
            return *failure;
        auto [chat, message] = std::get<0>(found);
        if (!jsonBodyText(request, "commandId"))
            return badRequest();
        chat->pins.removeIf([&](const FakePin &pin) { return pin.messageId == message->id; });
        return Response::noContent();
    }

    Response linkPreview(const FakeRequest &request, const Caller &)
    {
        const auto url = jsonBodyText(request, "url");
        if (!url)
            return badRequest();
        const auto preview = m_state.linkPreviews.constFind(*url);
        if (preview == m_state.linkPreviews.cend())
            return error(404, "preview_not_found");
        return Response::json(Json{{"preview", *preview}});
    }

    FakeWorkspaceServer &m_server;
    FakeMessagesState &m_state;
};

} // namespace

FakeMessagesState &installMessagesRoutes(FakeWorkspaceServer &server, Clock &clock)
{
    FakeMessagesState &state = server.stateOf<FakeMessagesState>();
    state.clock = &clock;
    state.server = &server;
    MessageRoutes(server, state).install();
    return state;
}

} // namespace quillora::test
