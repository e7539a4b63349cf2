#pragma once
// REST client of an existing session: its context, its renewal and its logout. Every call is
// bounded to 20 s; failures come back as AuthException (AuthSessionExpiredException for 401).
// The session token is the last parameter of every call.

#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/auth/domain/session.h"
#include "features/auth/domain/session_context.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

class AuthApi {
public:
    AuthApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    // GET /v1/session/me. None for a signed-in person without any workspace; `preferred`
    // picks the active membership when the reply leaves the choice to the client.
    QCoro::Task<std::optional<SessionContext>> sessionContext(std::optional<QString> preferred,
                                                              QString token);
    // POST /v1/session/renew: the new session, issued now.
    QCoro::Task<Session> renew(QString token);
    // POST /v1/session/logout; the reply is not looked at. Raises only when the request could
    // not be made.
    QCoro::Task<> logout(QString token);

private:
    QCoro::Task<HttpResponse> post(QString path, QString token);
    QCoro::Task<HttpResponse> send(HttpRequest request);

    QUrl m_baseUrl;
    HttpClient &m_client;
    Clock &m_clock;
};

} // namespace quillora
