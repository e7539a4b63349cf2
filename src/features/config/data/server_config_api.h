#pragma once
// GET /v1/config with an entity tag. Network and server trouble never raise: they come back as
// ServerConfigUnavailable.

#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/config/data/server_config.h"

#include <QUrl>

namespace quillora {

class ServerConfigApi {
public:
    ServerConfigApi(QUrl baseUrl, HttpClient &client, Clock &clock);
    virtual ~ServerConfigApi() = default;

    virtual QCoro::Task<ServerConfigResult> fetch(std::optional<QString> etag, QString token);

private:
    QUrl m_baseUrl;
    HttpClient &m_client;
    Clock &m_clock;
};

} // namespace quillora
