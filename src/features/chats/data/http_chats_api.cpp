/*
 * Implements the chats API over HTTP: each method builds a path, a query or JSON body, and hands
 * them to call(), which sends the request and sorts the answer by status and kind of call. Success
 * yields the reply object, from which the method reads a record, a chat row or nothing more.
 * Failures surface as ChatsApiException with a text to show and a technical detail, or as
 * ChatsSessionInvalidException on 401. accessTo() stands apart: it goes to send() directly and
 * answers with a state where the others throw.
 */
#include "features/chats/data/http_chats_api.h"

#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "core/util/trim_unicode.h"
#include "features/chats/data/group_invites_api.h"

namespace quillora {

namespace {

const QString kIncompleteReply = QStringLiteral("Сервер вернул неполный ответ");
const QString kWithoutChat = QStringLiteral("create response without a chat");

// The path of `pattern` with each identifier as one segment; an identifier that cannot be one
// fails the call with its text.
QString pathOf(const QString &text, QStringView pattern, std::initializer_list<QString> ids)
{
    try {
        return apiPath(pattern, ids);
    } catch (const InvalidPathSegmentException &error) {
        // The detail names the pattern, since no finished path exists. Methods build the path
        // before they call the server, so a bad identifier fails without any request being made.
        throw ChatsApiException(text, QStringLiteral("%1: %2").arg(pattern.toString(),
                                                                   QString::fromUtf8(error.what())));
    }
}

// Runs a record reader; its format failure (or a member of the wrong JSON type) is the
// server's incomplete reply.
template<typename Read>
auto readRecord(Read read)
{
    try {
        return typeErrorsAsFormat(read);
    } catch (const FormatException &error) {
        // Only format failures are translated here; any other exception passes through unchanged.
        throw ChatsApiException(kIncompleteReply, error.message());
    }
}

// The reply's "chat" object as a chat row.
ChatListItem chatOf(const Json &reply)
{
    return readRecord([&] {
        const Json *chat = findMember(reply, "chat");
        // Thrown inside readRecord(), so callers see kIncompleteReply as the text and kWithoutChat
        // as the detail. A "chat" that is null or an array is treated like a missing one.
        if (!chat || !chat->is_object())
            throw FormatException(kWithoutChat);
        return ChatListItem::fromJson(*chat);
    });
}

// None becomes an explicit JSON null, so the key stays in the body. Where the key must be absent,
// as for the avatar in updateGroup(), the caller has to skip the assignment itself.
Json jsonText(const std::optional<QString> &text)
{
    return text ? Json(toStd(*text)) : Json(nullptr);
}

Json jsonTexts(const QStringList &texts)
{
    // Starting from an explicit array makes an empty list go out as [] and not as null. Order and
    // repeats are kept.
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(toStd(text));
    return list;
}

} // namespace

HttpChatsApi::HttpChatsApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : m_baseUrl(std::move(baseUrl)), m_client(client), m_clock(clock)
{
}

// None means the code has no text of its own; call() then falls back to the text of the operation
// that failed.
std::optional<QString> HttpChatsApi::createMessageFor(const QString &code)
{
    if (code == u"self_chat_not_allowed")
        return QStringLiteral("Нельзя создать чат с самим собой");
    if (code == u"member_not_found")
        return QStringLiteral("Этот коллега больше не участник workspace");
    if (code == u"invalid_request")
        return QStringLiteral("Проверьте название и участников");
    return std::nullopt;
}

// Looks in the command table first and then in the creation texts. "invalid_request", for example,
// is not in the table and gets its text from createMessageFor(), while "draft_conflict" is found
// here. A code unknown to both yields none.
std::optional<QString> HttpChatsApi::commandMessageFor(const QString &code)
{
    struct Text {
        const char16_t *code;
        const char16_t *message;
    };
    static constexpr Text texts[] = {
        {u"group_action_forbidden", u"У вас нет прав на это действие"},
        {u"group_command_not_allowed", u"Это действие доступно только в группах"},
        {u"member_already_active", u"Этот коллега уже в чате"},
        {u"group_member_limit_exceeded", u"В группе больше нельзя добавлять людей"},
        {u"member_not_found", u"Этот коллега больше не участник workspace"},
        {u"bot_not_found", u"Этот бот недоступен в workspace"},
        {u"bot_already_active", u"Этот бот уже добавлен в группу"},
        {u"bot_already_member", u"Этот бот уже добавлен в группу"},
        {u"last_owner_required", u"Вы единственный владелец — сначала назначьте другого"},
        {u"last_administrator_required",
         u"Это последний администратор — сначала назначьте другого"},
        {u"last_member_required", u"Вы последний участник группы"},
        {u"command_id_conflict", u"Повторите попытку"},
        {u"preference_conflict", u"Настройки изменились на другом устройстве"},
        {u"draft_conflict", u"Черновик изменился на другом устройстве"},
        {u"chat_not_found", u"Этот чат больше недоступен"},
        {u"thread_root_not_allowed", u"От этого сообщения ветку не начать"},
        {u"thread_archive_forbidden", u"Закрыть ветку может её автор или администратор группы"},
        {u"thread_rename_forbidden",
         u"Переименовать ветку может её автор или администратор группы"},
        {u"thread_command_conflict", u"Повторите попытку"},
    };
    // The first match wins, so a code listed twice would show only its earlier text.
    for (const Text &text : texts) {
        if (code == QStringView(text.code))
            return QString::fromUtf16(text.message);
    }
    return createMessageFor(code);
}

// --- transport and status rules

QCoro::Task<HttpResponse> HttpChatsApi::send(QByteArray method, QString path, QueryItems query,
                                             std::optional<Json> body, QString token)
{
    // Returns the response whatever its status; judging it is left to call() and accessTo(). The
    // arguments are taken by value because a coroutine outlives the caller's temporaries, and
    // `path` is still needed after the wait, in the handler below.
    HttpRequest request;
    request.method = method;
    request.url = apiUrl(m_baseUrl, path, query);
    request.headers = apiHeaders(ApiHeaderOptions{.bearerToken = token});
    // The content type is added only together with a body, so a GET carries neither. An empty
    // object still counts as a body and goes out as {}.
    if (body) {
        addJsonContentType(request.headers);
        request.body = writeCompactBytes(*body);
    }
    addAcceptJson(request.headers);
    try {
        // Awaited inside the try block on purpose: returning the task without waiting would let
        // its failure escape the handler.
        co_return co_await sendRequest(m_client, std::move(request), m_clock);
    } catch (const TransportException &error) {
        throw ChatsApiException(QStringLiteral("Нет соединения"),
                                path + QStringLiteral(" did not reach the server: ")
                                    + error.message());
    }
}

// The common route of all requests except accessTo(). `text` is what the user sees when no better
// message is known, and `kind` decides which statuses count as success and which table translates
// the server's error code.
QCoro::Task<Json> HttpChatsApi::call(Kind kind, QString text, QByteArray method, QString path,
                                     QueryItems query, std::optional<Json> body, QString token)
{
    const HttpResponse response =
        co_await send(method, path, std::move(query), std::move(body), std::move(token));
    // A read must answer 200, while commands and creations may also answer 201. A read answered
    // with 201 therefore ends in the failure branch below, as does a 204 for any kind.
    const bool succeeded = response.status == 200
                           || (kind != Kind::Read && response.status == 201);
    if (succeeded) {
        try {
            co_return decodeReplyObject(response.body);
        } catch (const FormatException &error) {
            // The server has already reported success here, so a command that fails this way may
            // still have taken effect.
            throw ChatsApiException(text, QStringLiteral("malformed response: ") + error.message());
        }
    }
    // Checked before the error code is read, so a lost session keeps its own exception type
    // whatever code the body carries, and callers can tell it from an ordinary refusal.
    if (response.status == 401)
        throw ChatsSessionInvalidException();

    const std::optional<QString> code = errorCodeOf(response.body);
    std::optional<QString> message;
    // Reads match neither branch: they show the operation's text even when the server sent a known
    // code.
    if (code && kind == Kind::Create)
        message = createMessageFor(*code);
    if (code && kind == Kind::Command)
        message = commandMessageFor(*code);
    // Commands share paths and differ by method, so the detail names both: "PUT
    // /v1/chats/42/draft" saves a draft and "DELETE /v1/chats/42/draft" clears it. Other kinds
    // give the path alone.
    const QString where =
        kind == Kind::Command ? QString::fromLatin1(method) + u' ' + path : path;
    // The code travels along even when it has no text, so a caller can still act on it.
    throw ChatsApiException(message.value_or(text),
                            httpFailureDetail(where, response.status, code), code);
}

// Not a coroutine itself: it moves the arguments into call() and hands back that task.
QCoro::Task<Json> HttpChatsApi::get(QString text, QString path, QueryItems query, QString token)
{
    return call(Kind::Read, std::move(text), "GET", std::move(path), std::move(query),
                std::nullopt, std::move(token));
}

// Commands carry their data in the body, so the query is left empty. The reply object is returned
// unread; commandChat() is the variant that takes a chat row out of it.
QCoro::Task<Json> HttpChatsApi::command(QString text, QByteArray method, QString path, Json body,
                                        QString token)
{
    return call(Kind::Command, std::move(text), std::move(method), std::move(path), {},
                std::move(body), std::move(token));
}

// For commands whose reply must hold the resulting chat under "chat". A success without it fails
// as an incomplete reply, although the server has accepted the command.
QCoro::Task<ChatListItem> HttpChatsApi::commandChat(QString text, QByteArray method,
                                                    QString path, Json body, QString token)
{
    const Json reply = co_await command(std::move(text), std::move(method), std::move(path),
                                        std::move(body), std::move(token));
    co_return chatOf(reply);
}

// --- reading

QCoro::Task<ChatListPage> HttpChatsApi::list(QString token, bool archived,
                                             std::optional<QString> cursor)
{
    QueryItems query{{QStringLiteral("limit"), QString::number(kChatListPageLimit)}};
    // The first page is asked for without a cursor; later ones pass back the cursor of the page
    // before.
    if (cursor)
        query.append({QStringLiteral("cursor"), *cursor});
    // Sent only for the archive. The ordinary list leaves the key out instead of sending "false".
    if (archived)
        query.append({QStringLiteral("archived"), QStringLiteral("true")});
    const Json reply = co_await get(QStringLiteral("Не удалось загрузить чаты"),
                                    QStringLiteral("/v1/chats"), query, token);
    // The reader refers to the local `reply`, which is fine because it runs to completion before
    // the method returns.
    co_return readRecord([&] { return ChatListPage::fromJson(reply); });
}

QCoro::Task<ChatSyncPage> HttpChatsApi::sync(QString cursor, QString token)
{
    // The cursor is mandatory here, unlike in the lists: a sync continues from a known point and
    // has no first page of its own.
    const QueryItems query{{QStringLiteral("cursor"), cursor},
                           {QStringLiteral("limit"), QString::number(kChatSyncPageLimit)}};
    const Json reply = co_await get(QStringLiteral("Не удалось синхронизировать чаты"),
                                    QStringLiteral("/v1/chats/sync"), query, token);
    co_return readRecord([&] { return ChatSyncPage::fromJson(reply); });
}

QCoro::Task<ThreadPage> HttpChatsApi::myThreads(std::optional<QString> cursor, QString token)
{
    QueryItems query{{QStringLiteral("limit"), QString::number(kMyThreadsPageLimit)}};
    if (cursor)
        query.append({QStringLiteral("cursor"), *cursor});
    const Json reply = co_await get(QStringLiteral("Не удалось загрузить ветки"),
                                    QStringLiteral("/v1/threads/mine"), query, token);
    co_return readRecord([&] { return ThreadPage::fromJson(reply); });
}

QCoro::Task<ThreadPage> HttpChatsApi::threads(bool archived, std::optional<QString> cursor,
                                              QString chatId, QString token)
{
    const QString text = QStringLiteral("Не удалось загрузить ветки");
    // Both states are named explicitly, "archived" or "active", whereas list() mentions only the
    // archived one.
    QueryItems query{
        {QStringLiteral("state"), archived ? QStringLiteral("archived") : QStringLiteral("active")},
        {QStringLiteral("limit"), QString::number(kGroupThreadsPageLimit)}};
    if (cursor)
        query.append({QStringLiteral("cursor"), *cursor});
    const Json reply =
        co_await get(text, pathOf(text, u"/v1/chats/{}/threads", {chatId}), query, token);
    co_return readRecord([&] { return ThreadPage::fromJson(reply); });
}

QCoro::Task<ChatListItem> HttpChatsApi::thread(QString token, QString threadId)
{
    const QString text = QStringLiteral("Не удалось открыть ветку");
    // A thread is addressed through the same path as a chat, with its own id in the chat's place,
    // and its row arrives under "chat" too.
    const Json reply = co_await get(text, pathOf(text, u"/v1/chats/{}", {threadId}), {}, token);
    co_return chatOf(reply);
}

QCoro::Task<std::optional<QString>> HttpChatsApi::groupTitle(QString chatId, QString token)
{
    const QString text = QStringLiteral("Не удалось прочитать группу");
    const Json reply = co_await get(text, pathOf(text, u"/v1/chats/{}", {chatId}), {}, token);
    // Tolerant on purpose where groupDetails() is strict: a reply without a chat object or without
    // a title gives none instead of a failure. Connection and status failures still throw.
    const Json *chat = findMember(reply, "chat");
    const auto title = chat && chat->is_object() ? lenientString(*chat, "title") : std::nullopt;
    // Trimming serves only the blank test. A title of three spaces gives none, while " Team " is
    // returned with its spaces.
    if (!title || trimUnicode(*title).isEmpty())
        co_return std::nullopt;
    co_return title;
}

QCoro::Task<GroupChatDetails> HttpChatsApi::groupDetails(QString chatId, QString token)
{
    const QString text = QStringLiteral("Не удалось прочитать настройки чата");
    const Json reply = co_await get(text, pathOf(text, u"/v1/chats/{}", {chatId}), {}, token);
    const Json *chat = findMember(reply, "chat");
    // The check stands outside readRecord() to give this call its own detail; the text shown is
    // the same kIncompleteReply as for a malformed record.
    if (!chat || !chat->is_object())
        throw ChatsApiException(kIncompleteReply, QStringLiteral("chat details response without a chat"));
    co_return readRecord([&] { return GroupChatDetails::fromJson(*chat); });
}

QCoro::Task<ChatMemberPage> HttpChatsApi::members(QString chatId, std::optional<QString> cursor,
                                                  QString token)
{
    const QString text = QStringLiteral("Не удалось загрузить участников");
    QueryItems query{{QStringLiteral("limit"), QString::number(kMembersPageLimit)}};
    if (cursor)
        query.append({QStringLiteral("cursor"), *cursor});
    const Json reply =
        co_await get(text, pathOf(text, u"/v1/chats/{}/members", {chatId}), query, token);
    co_return readRecord([&] { return ChatMemberPage::fromJson(reply); });
}

QCoro::Task<ChatAttachmentPage> HttpChatsApi::attachments(ChatAttachmentCategory category,
                                                          QString chatId,
                                                          std::optional<QString> cursor,
                                                          QString token)
{
    const QString text = QStringLiteral("Не удалось загрузить вложения");
    // Category and limit go with every page, so a caller following a cursor must pass the same
    // category it started with.
    QueryItems query{{QStringLiteral("category"), toName(category)},
                     {QStringLiteral("limit"), QString::number(kAttachmentsPageLimit)}};
    if (cursor)
        query.append({QStringLiteral("cursor"), *cursor});
    const Json reply =
        co_await get(text, pathOf(text, u"/v1/chats/{}/attachments", {chatId}), query, token);
    co_return readRecord([&] { return ChatAttachmentPage::fromJson(reply); });
}

// Never turns a connection or path failure into an exception but into `unknown`, so that only a
// clear answer from the server can make a chat count as gone.
QCoro::Task<ChatAccess> HttpChatsApi::accessTo(QString chatId, QString token)
{
    QString path;
    try {
        path = apiPath(u"/v1/chats/{}", {chatId});
    } catch (const InvalidPathSegmentException &) {
        co_return ChatAccess::unknown;
    }
    try {
        // Uses send() and not call(), because call() would throw for the very statuses that are
        // told apart here.
        const HttpResponse response = co_await send("GET", path, {}, std::nullopt, token);
        // A 409 counts as present just like 200. Only 404 means gone; a 401, 403 or 500 falls
        // through to `unknown`.
        if (response.status == 200 || response.status == 409)
            co_return ChatAccess::present;
        if (response.status == 404)
            co_return ChatAccess::gone;
    } catch (const ChatsApiException &) {
    }
    co_return ChatAccess::unknown;
}

// --- creating

QCoro::Task<ChatListItem> HttpChatsApi::createDirect(QString colleagueId, QString token)
{
    // Creation uses its own kind, so refusals are worded by createMessageFor() alone; a code known
    // only to the command table shows the general text.
    Json body = Json::object();
    body["colleagueId"] = toStd(colleagueId);
    const Json reply = co_await call(Kind::Create, QStringLiteral("Не удалось создать чат"), "POST",
                                     QStringLiteral("/v1/chats/direct"), {}, std::move(body),
                                     token);
    co_return chatOf(reply);
}

QCoro::Task<ChatListItem> HttpChatsApi::createGroup(QString accessType, QStringList memberIds,
                                                    QString token, QString title)
{
    Json body = Json::object();
    // The title goes out exactly as passed; any trimming is up to the caller.
    body["title"] = toStd(title);
    body["memberIds"] = jsonTexts(memberIds);
    body["accessType"] = toStd(accessType);
    const Json reply = co_await call(Kind::Create, QStringLiteral("Не удалось создать канал"),
                                     "POST", QStringLiteral("/v1/chats/group"), {},
                                     std::move(body), token);
    co_return chatOf(reply);
}

// --- commands

QCoro::Task<> HttpChatsApi::updateGroup(std::optional<QString> avatarAttachmentId, QString chatId,
                                        bool removeAvatar, bool clearDescription,
                                        QString commandId, std::optional<QString> description,
                                        QString token, QString title)
{
    const QString text = QStringLiteral("Не удалось сохранить настройки");
    Json body = Json::object();
    body["commandId"] = toStd(commandId);
    body["title"] = toStd(title);
    // The key is in every request. `clearDescription` wins over a text passed with it, and a
    // missing description also goes out as null, so both give the same body.
    body["description"] = clearDescription ? Json(nullptr) : jsonText(description);
    // Three cases: removal sends null, a new avatar sends its id, and neither leaves the key out.
    // Removal wins when both are given.
    if (removeAvatar)
        body["avatarAttachmentId"] = nullptr;
    else if (avatarAttachmentId)
        body["avatarAttachmentId"] = toStd(*avatarAttachmentId);
    // The reply's content is dropped, but call() still requires it to be a valid object, so an
    // empty body on 200 fails the save.
    co_await command(text, "PATCH", pathOf(text, u"/v1/chats/{}", {chatId}), std::move(body),
                     token);
}

QCoro::Task<Json> HttpChatsApi::setArchived(bool archived, QString chatId, QString token)
{
    // One endpoint serves both directions. The flag picks the failure text and is also the value
    // sent.
    const QString text = archived ? QStringLiteral("Не удалось убрать чат в архив")
                                  : QStringLiteral("Не удалось вернуть чат из архива");
    co_return co_await command(text, "PUT", pathOf(text, u"/v1/chats/{}/archive", {chatId}),
                               Json{{"archived", archived}}, token);
}

QCoro::Task<ChatListItem> HttpChatsApi::setMuted(QString chatId, QString commandId,
                                                 qint64 expectedVersion, bool muted,
                                                 QString token)
{
    const QString text = muted ? QStringLiteral("Не удалось отключить уведомления")
                               : QStringLiteral("Не удалось включить уведомления");
    Json body = Json::object();
    body["commandId"] = toStd(commandId);
    // The version the caller's change is based on. A "preference_conflict" refusal has its own
    // text in commandMessageFor(), about settings changed on another device.
    body["expectedVersion"] = expectedVersion;
    body["muted"] = muted;
    co_return co_await commandChat(text, "PUT", pathOf(text, u"/v1/chats/{}/mute", {chatId}),
                                   std::move(body), token);
}

QCoro::Task<ChatListItem> HttpChatsApi::setPinned(QString chatId, QString commandId,
                                                  qint64 expectedVersion, bool pinned,
                                                  QString token)
{
    const QString text = pinned ? QStringLiteral("Не удалось закрепить чат")
                                : QStringLiteral("Не удалось открепить чат");
    Json body = Json::object();
    // Same scheme as setMuted(): a command id, the expected version and the wanted state, not a
    // toggle.
    body["commandId"] = toStd(commandId);
    body["expectedVersion"] = expectedVersion;
    body["pinned"] = pinned;
    co_return co_await commandChat(text, "PUT", pathOf(text, u"/v1/chats/{}/pin", {chatId}),
                                   std::move(body), token);
}

QCoro::Task<ChatListItem> HttpChatsApi::saveDraft(QString chatId, QString commandId,
                                                  qint64 expectedRevision,
                                                  std::optional<QString> replyToMessageId,
                                                  QString token, QString text)
{
    // Named differently from its siblings' `text` because that name is taken by the draft itself.
    const QString callText = QStringLiteral("Не удалось сохранить черновик");
    Json body = Json::object();
    body["commandId"] = toStd(commandId);
    body["expectedRevision"] = expectedRevision;
    body["version"] = 1;
    body["text"] = toStd(text);
    // Without a reply target the key is sent as null, not left out.
    body["replyToMessageId"] = jsonText(replyToMessageId);
    co_return co_await commandChat(callText, "PUT",
                                   pathOf(callText, u"/v1/chats/{}/draft", {chatId}),
                                   std::move(body), token);
}

QCoro::Task<ChatListItem> HttpChatsApi::clearDraft(QString chatId, QString commandId,
                                                   qint64 expectedRevision, QString token)
{
    const QString text = QStringLiteral("Не удалось убрать черновик");
    // This DELETE carries a body: send() attaches one for any method, and the command id and
    // expected revision travel there, not in the query.
    Json body = Json::object();
    body["commandId"] = toStd(commandId);
    body["expectedRevision"] = expectedRevision;
    co_return co_await commandChat(text, "DELETE", pathOf(text, u"/v1/chats/{}/draft", {chatId}),
                                   std::move(body), token);
}

QCoro::Task<Json> HttpChatsApi::deleteChat(QString chatId, QString token)
{
    const QString text = QStringLiteral("Не удалось удалить чат");
    // The empty object makes the request carry the body {} with a JSON content type.
    co_return co_await command(text, "DELETE", pathOf(text, u"/v1/chats/{}", {chatId}),
                               Json::object(), token);
}

QCoro::Task<Json> HttpChatsApi::leaveChat(QString chatId, QString token)
{
    const QString text = QStringLiteral("Не удалось выйти из чата");
    // Shares its path with the leaving half of joinThread() but returns the raw reply, so no chat
    // row is required in it.
    co_return co_await command(text, "POST", pathOf(text, u"/v1/chats/{}/leave", {chatId}),
                               Json::object(), token);
}

QCoro::Task<Json> HttpChatsApi::addMembers(QString chatId, QString commandId,
                                           QStringList memberIds, QString token)
{
    const QString text = QStringLiteral("Не удалось добавить участников");
    Json body = Json::object();
    body["commandId"] = toStd(commandId);
    // All people go in one request under one command id, whereas addBot() takes a single bot per
    // call.
    body["memberIds"] = jsonTexts(memberIds);
    co_return co_await command(text, "POST", pathOf(text, u"/v1/chats/{}/members", {chatId}),
                               std::move(body), token);
}

QCoro::Task<Json> HttpChatsApi::addBot(QString chatId, QString botId, QString commandId,
                                       QString token)
{
    const QString text = QStringLiteral("Не удалось добавить бота");
    co_return co_await command(text, "POST",
                               pathOf(text, u"/v1/chats/{}/bots/{}", {chatId, botId}),
                               Json{{"commandId", toStd(commandId)}}, token);
}

QCoro::Task<Json> HttpChatsApi::removeMember(QString chatId, QString commandId, QString userId,
                                             QString token)
{
    const QString text = QStringLiteral("Не удалось исключить участника");
    co_return co_await command(text, "DELETE",
                               pathOf(text, u"/v1/chats/{}/members/{}", {chatId, userId}),
                               Json{{"commandId", toStd(commandId)}}, token);
}

QCoro::Task<Json> HttpChatsApi::setMemberRole(QString chatId, QString commandId, QString userId,
                                              QString role, QString token)
{
    const QString text = QStringLiteral("Не удалось изменить роль");
    Json body = Json::object();
    body["commandId"] = toStd(commandId);
    body["role"] = toStd(role);
    co_return co_await command(text, "PUT",
                               pathOf(text, u"/v1/chats/{}/members/{}/role", {chatId, userId}),
                               std::move(body), token);
}

// The token comes before `userId` here but last in setMemberRole() and removeMember(). All of
// these are plain strings, so the compiler accepts swapped arguments and the token would end up in
// the body.
QCoro::Task<Json> HttpChatsApi::transferOwnership(QString chatId, QString commandId,
                                                  QString token, QString userId)
{
    const QString text = QStringLiteral("Не удалось передать владение");
    Json body = Json::object();
    body["commandId"] = toStd(commandId);
    body["userId"] = toStd(userId);
    co_return co_await command(text, "POST", pathOf(text, u"/v1/chats/{}/owner", {chatId}),
                               std::move(body), token);
}

QCoro::Task<ChatListItem> HttpChatsApi::createThread(QString commandId, QString chatId,
                                                     QString rootMessageId, QString token,
                                                     std::optional<QString> title)
{
    const QString text = QStringLiteral("Не удалось начать ветку");
    Json body = Json::object();
    body["rootMessageId"] = toStd(rootMessageId);
    body["commandId"] = toStd(commandId);
    // A title is optional: " Plan " is sent as "Plan", while a blank one is treated like none and
    // the key is left out.
    if (title) {
        const QString trimmed = trimUnicode(*title);
        if (!trimmed.isEmpty())
            body["title"] = toStd(trimmed);
    }
    co_return co_await commandChat(text, "POST", pathOf(text, u"/v1/chats/{}/threads", {chatId}),
                                   std::move(body), token);
}

QCoro::Task<ChatListItem> HttpChatsApi::joinThread(bool join, QString token, QString threadId)
{
    const QString text = join ? QStringLiteral("Не удалось подписаться на ветку")
                              : QStringLiteral("Не удалось покинуть ветку");
    // Only the chosen branch builds its path, and both report a bad id with the text picked above.
    const QString path = join ? pathOf(text, u"/v1/chats/{}/join", {threadId})
                              : pathOf(text, u"/v1/chats/{}/leave", {threadId});
    co_return co_await commandChat(text, "POST", path, Json::object(), token);
}

QCoro::Task<ChatListItem> HttpChatsApi::setThreadNotify(QString level, QString token,
                                                        QString threadId)
{
    const QString text = QStringLiteral("Не удалось изменить уведомления ветки");
    co_return co_await commandChat(text, "PATCH",
                                   pathOf(text, u"/v1/chats/{}/notify", {threadId}),
                                   Json{{"notify", toStd(level)}}, token);
}

QCoro::Task<ChatListItem> HttpChatsApi::renameThread(QString commandId, QString token,
                                                     QString threadId, QString title)
{
    const QString text = QStringLiteral("Не удалось переименовать ветку");
    Json body = Json::object();
    // Trimmed as in createThread(), but the key is kept in every case: a blank title goes out as
    // an empty string, and judging it is left to the server.
    body["title"] = toStd(trimUnicode(title));
    body["commandId"] = toStd(commandId);
    // The same method and path as updateGroup(), with a thread's id; no description or avatar key
    // is sent.
    co_return co_await commandChat(text, "PATCH", pathOf(text, u"/v1/chats/{}", {threadId}),
                                   std::move(body), token);
}

std::unique_ptr<InviteListing> HttpChatsApi::invitesOf(QString chatId)
{
    // Each call builds a separate listing bound to one chat, and the caller owns it.
    return std::make_unique<GroupInvitesApi>(m_baseUrl, m_client, m_clock, std::move(chatId));
}

} // namespace quillora
