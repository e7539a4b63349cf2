#include "features/auth/data/auth_api.h"

#include "core/net/api_conventions.h"
#include "core/net/clear_text_policy.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "features/auth/data/auth_exception.h"

namespace quillora {

namespace {

const QString kSessionMePath = QStringLiteral("/v1/session/me");
const QString kRenewPath = QStringLiteral("/v1/session/renew");
const QString kLogoutPath = QStringLiteral("/v1/session/logout");

HttpHeaders sessionHeaders(const QString &token)
{
    return apiHeaders(ApiHeaderOptions{token, true, std::nullopt});
}

// A body that is not a JSON object reads as an empty one, so the status decides.
Json bodyOf(const HttpResponse &response)
{
    try {
        return decodeJsonObject(response);
    } catch (const FormatException &) {
        return Json::object();
    }
}

// 401 ends the session; any other status than 200 is a refusal with `text`.
void checkStatus(const HttpResponse &response, const Json &body, const QString &text)
{
    if (response.status == 401)
        throw AuthSessionExpiredException();
    if (response.status != 200) {
        QString detail = QStringLiteral("HTTP %1").arg(response.status);
        if (const auto code = errorCodeOf(body))
            detail += QStringLiteral(" (%1)").arg(*code);
        throw AuthException(text, detail);
    }
}

// Reads a reply with `read`; a reply of the wrong shape (missing parts or a member of the wrong
// type) is the server's fault and becomes an AuthException with `text`.
template<typename Read>
auto readReply(const QString &text, Read read)
{
    return readOutsideInput(read, [&text](const QString &detail) {
        return AuthException(text, detail);
    });
}

} // namespace

AuthApi::AuthApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : m_baseUrl(std::move(baseUrl)), m_client(client), m_clock(clock)
{
}

QCoro::Task<HttpResponse> AuthApi::send(HttpRequest request)
{
    try {
        co_return co_await sendRequest(m_client, std::move(request), m_clock);
    } catch (const TransportException &error) {
        throw AuthException(error.kind() == TransportFailureKind::Insecure
                                ? kClearTextServerRefused
                                : QStringLiteral("Не удалось связаться с сервером"),
                            QStringLiteral("auth request %1: %2")
                                .arg(toName(error.kind()), error.message()));
    }
}

QCoro::Task<HttpResponse> AuthApi::post(QString path, QString token)
{
    HttpRequest request;
    request.method = "POST";
    request.url = apiUrl(m_baseUrl, path);
    request.headers = sessionHeaders(token);
    co_return co_await send(std::move(request));
}

QCoro::Task<std::optional<SessionContext>> AuthApi::sessionContext(
    std::optional<QString> preferred, QString token)
{
    HttpRequest request;
    request.method = "GET";
    request.url = apiUrl(m_baseUrl, kSessionMePath);
    request.headers = sessionHeaders(token);
    const HttpResponse response = co_await send(std::move(request));
    const Json body = bodyOf(response);
    checkStatus(response, body, QStringLiteral("Не удалось получить профиль"));
    co_return readReply(QStringLiteral("Сервер вернул неполный профиль"),
                        [&] { return SessionContext::maybeFrom(body, preferred); });
}

QCoro::Task<Session> AuthApi::renew(QString token)
{
    Clock &clock = m_clock; // the reply may outlive this client; the clock outlives both
    const HttpResponse response = co_await post(kRenewPath, std::move(token));
    const Json body = bodyOf(response);
    checkStatus(response, body, QStringLiteral("Сессия не продлена"));
    const Instant readAt = clock.now();
    co_return readReply(QStringLiteral("Сервер вернул неполный ответ"),
                        [&] { return Session::fromJson(body, readAt); });
}

QCoro::Task<> AuthApi::logout(QString token)
{
    co_await post(kLogoutPath, std::move(token));
}

} // namespace quillora
