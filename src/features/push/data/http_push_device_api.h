#pragma once
// PushDeviceApi over the HTTP transport (20 s per request). Each request carries the contract
// header, "Authorization: Bearer <access token>", "X-Workspace-Id: <workspace id>" and
// "Accept: application/json"; the PUT also "Content-Type: application/json". The device id is
// one percent-encoded path segment. Any other status than the expected ones raises
// PushDeviceApiException ("register failed with HTTP <status>"); the reply body is not read.

#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/push/data/push_device_api.h"

#include <QUrl>

namespace quillora {

class HttpPushDeviceApi final : public PushDeviceApi {
public:
    HttpPushDeviceApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    QCoro::Task<> registerDevice(QString deviceId, QString accessToken, QString pushToken,
                                 QString workspaceId) override;
    QCoro::Task<> unregisterDevice(QString deviceId, QString accessToken,
                                   QString workspaceId) override;

private:
    HttpRequest request(const QByteArray &method, const QString &operation,
                        const QString &deviceId, const QString &accessToken,
                        const QString &workspaceId) const;

    QUrl m_baseUrl;
    HttpClient &m_client;
    Clock &m_clock;
};

} // namespace quillora
