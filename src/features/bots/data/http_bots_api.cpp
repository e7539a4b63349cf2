/*
 * Sends the bot operations as JSON requests and turns the replies into records and keys. The
 * public operations build a path and a body, await the static request(), and parse the object it
 * returns; request() alone deals with headers, the repeat with a new token and the wording of
 * refusals. It works on its own shared pointer to the context, and the operations use no member
 * after their co_await, which is what lets a reply arrive after this object is gone. Keep it so
 * when adding code behind a wait.
 */
#include "features/bots/data/http_bots_api.h"

#include "core/net/api_conventions.h"
#include "core/net/send_request.h"

namespace quillora {

namespace {

const QString kBotsPath = QStringLiteral("/v1/bots");
const QString kSessionExpired = QStringLiteral("Сессия истекла. Войдите снова.");
const QString kForbidden =
    QStringLiteral("Управлять ботами могут только владелец или администратор воркспейса");

// A reply body that gives no code matches nothing, so the HTTP status alone decides then.
bool isCode(const std::optional<QString> &code, QLatin1StringView wanted)
{
    return code && *code == wanted;
}

Json commandBody(const QString &commandId)
{
    return Json{{"commandId", toStd(commandId)}};
}

// The "token" text of the reply's "credential" object.
QString credentialToken(const Json &reply)
{
    return typeErrorsAsFormat([&] {
        const QString missing = QStringLiteral("reply without a credential token");
        const Json &credential = requiredObject(reply, "credential", missing);
        return requiredString(credential, "token", missing);
    });
}

} // namespace

HttpBotsApi::HttpBotsApi(QUrl baseUrl, HttpClient &client, Clock &clock, TokenReader tokenReader,
                         Revalidate revalidate)
    : m_context(std::make_shared<const Context>(Context{std::move(baseUrl), &client, &clock,
                                                        std::move(tokenReader),
                                                        std::move(revalidate)}))
{
}

// The tail is added after the id is encoded, so its slash stays a separator: id "b1" with
// "/rotate" gives "/v1/bots/b1/rotate". An id that can't be a path segment is reported as a
// BotsApiException, the same type as a refusal by the server, so callers need no extra handler.
QString HttpBotsApi::botPath(const QString &botId, const QString &tail)
{
    try {
        return apiPath(u"/v1/bots/{}", {botId}) + tail;
    } catch (const InvalidPathSegmentException &) {
        throw BotsApiException(QStringLiteral("Запрос ботов отклонён"));
    }
}

// Parameters are taken by value because the coroutine goes on using them after its waits, when a
// caller's originals may be gone.
QCoro::Task<Json> HttpBotsApi::request(std::shared_ptr<const Context> context,
                                       QByteArray method, QString path, QString token,
                                       std::optional<Json> body, bool retried)
{
    HttpRequest http;
    http.method = method;
    http.url = apiUrl(context->baseUrl, path);
    http.headers = apiHeaders(ApiHeaderOptions{.bearerToken = token});
    if (method == "GET") {
        addAcceptJson(http.headers);
    } else {
        addJsonContentType(http.headers);
        // A non-GET call without a body still sends an empty JSON object, matching the content
        // type set above.
        http.body = writeCompactBytes(body.value_or(Json::object()));
    }

    const HttpResponse response =
        co_await sendRequest(*context->client, std::move(http), *context->clock);
    if (response.isSuccess())
        co_return decodeJsonObject(response.body);

    const std::optional<QString> code = errorCodeOf(response.body);
    // The session check comes before the permission check: a 403 with the code "invalid_session"
    // is handled as an expired session.
    if (response.status == 401 || isCode(code, QLatin1StringView("invalid_session"))) {
        const std::optional<QString> current =
            context->tokenReader ? context->tokenReader() : std::nullopt;
        // Repeating pays off when the token has changed since sending. Sent with "A" while the
        // reader now yields "B", the request goes out again with "B" and retried set; a second
        // refusal skips this branch, so there is one repeat at the most. An unchanged, empty or
        // absent token goes straight to revalidation.
        if (!retried && current && !current->isEmpty() && *current != token)
            co_return co_await request(context, method, path, *current, body, true);
        if (context->revalidate) {
            try {
                co_await context->revalidate();
            } catch (const std::runtime_error &) {
                // The session failure below is what the caller needs to hear either way.
            }
        }
        throw BotsApiException(kSessionExpired);
    }
    if (response.status == 403 || isCode(code, QLatin1StringView("bot_forbidden")))
        throw BotsApiException(kForbidden);
    throw BotsApiException(QStringLiteral("Запрос ботов отклонён (HTTP %1)").arg(response.status));
}

QCoro::Task<std::vector<BotRecord>> HttpBotsApi::list(QString token)
{
    const Json reply = co_await request(m_context, "GET", kBotsPath, token, std::nullopt);
    co_return typeErrorsAsFormat([&] {
        std::vector<BotRecord> bots;
        for (const Json &element :
             requiredArray(reply, "bots", QStringLiteral("bot list without bots"))) {
            // One bad element fails the whole call; no shortened list is returned.
            if (!element.is_object())
                throw FormatException(QStringLiteral("bot list element is not a bot"));
            bots.push_back(BotRecord::fromJson(element));
        }
        return bots;
    });
}

QCoro::Task<CreatedBot> HttpBotsApi::create(QString commandId, QString name, QString token)
{
    Json body = commandBody(commandId);
    body["name"] = toStd(name);
    Json scopes = Json::array();
    for (const QString &scope : kBotScopes)
        scopes.push_back(toStd(scope));
    body["scopes"] = std::move(scopes);
    const Json reply = co_await request(m_context, "POST", kBotsPath, token, std::move(body));
    co_return typeErrorsAsFormat([&] {
        const Json &bot = requiredObject(reply, "bot", QStringLiteral("create reply without a bot"));
        // The record and the key are read together: a reply lacking either raises a failure and
        // the caller gets neither.
        return CreatedBot{BotRecord::fromJson(bot), credentialToken(reply)};
    });
}

QCoro::Task<QString> HttpBotsApi::rotate(QString botId, QString commandId, QString token)
{
    // The path is built before sending, so an unusable id fails with no request made.
    const QString path = botPath(botId, QStringLiteral("/rotate"));
    const Json reply = co_await request(m_context, "POST", path, token, commandBody(commandId));
    co_return credentialToken(reply);
}

QCoro::Task<> HttpBotsApi::revoke(QString botId, QString commandId, QString token)
{
    const QString path = botPath(botId, QString());
    co_await request(m_context, "DELETE", path, token, commandBody(commandId));
}

void HttpBotsApi::close()
{
    m_context->client->close();
}

} // namespace quillora
