#pragma once
// UsersApi over the HTTP transport. Requests carry the contract header, the bearer token and
// "Accept: application/json", in that order (the workspace header is the HTTP client's job),
// and are bounded to 20 s. Only HTTP 200 is success. The person's id is one percent-encoded
// path segment; failure details name the path, the status and the server's error code, never
// the reply body.

#include "core/net/api_conventions.h"
#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/users/data/users_api.h"

#include <QUrl>

namespace quillora {

class HttpUsersApi final : public UsersApi {
public:
    HttpUsersApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    QCoro::Task<WorkspaceUserPage> list(QString token, std::optional<QString> query = std::nullopt,
                                        std::optional<QString> cursor = std::nullopt) override;
    QCoro::Task<std::optional<WorkspaceUser>> byId(QString token, QString id) override;

private:
    QCoro::Task<HttpResponse> get(QString path, QueryItems query, QString token);

    QUrl m_baseUrl;
    HttpClient &m_client;
    Clock &m_clock;
};

} // namespace quillora
