#include "features/push/data/http_push_device_api.h"

#include "core/json/json.h"
#include "core/net/api_conventions.h"
#include "core/net/send_request.h"

namespace quillora {

namespace {

PushDeviceApiException refused(const QString &operation, int status)
{
    return PushDeviceApiException(QStringLiteral("%1 failed with HTTP %2").arg(operation).arg(status));
}

} // namespace

HttpPushDeviceApi::HttpPushDeviceApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : m_baseUrl(std::move(baseUrl)), m_client(client), m_clock(clock)
{
}

HttpRequest HttpPushDeviceApi::request(const QByteArray &method, const QString &operation,
                                       const QString &deviceId, const QString &accessToken,
                                       const QString &workspaceId) const
{
    QString path;
    try {
        path = apiPath(u"/v1/devices/{}", {deviceId});
    } catch (const InvalidPathSegmentException &) {
        throw PushDeviceApiException(QStringLiteral("%1 failed: invalid device id").arg(operation));
    }
    HttpRequest http;
    http.method = method;
    http.url = apiUrl(m_baseUrl, path);
    http.headers = apiHeaders(ApiHeaderOptions{.bearerToken = accessToken});
    http.headers.set(kWorkspaceIdHeader, workspaceId.toUtf8());
    addAcceptJson(http.headers);
    return http;
}

QCoro::Task<> HttpPushDeviceApi::registerDevice(QString deviceId, QString accessToken,
                                                QString pushToken, QString workspaceId)
{
    const QString operation = QStringLiteral("register");
    HttpRequest http = request("PUT", operation, deviceId, accessToken, workspaceId);
    addJsonContentType(http.headers);
    Json body = Json::object();
    body["platform"] = "fcm";
    body["token"] = toStd(pushToken);
    body["notificationsEnabled"] = true;
    body["previewsEnabled"] = false;
    http.body = writeCompactBytes(body);
    const HttpResponse response = co_await sendRequest(m_client, std::move(http), m_clock);
    if (response.status != 204)
        throw refused(operation, response.status);
}

QCoro::Task<> HttpPushDeviceApi::unregisterDevice(QString deviceId, QString accessToken,
                                                  QString workspaceId)
{
    const QString operation = QStringLiteral("unregister");
    HttpRequest http = request("DELETE", operation, deviceId, accessToken, workspaceId);
    const HttpResponse response = co_await sendRequest(m_client, std::move(http), m_clock);
    if (response.status != 204 && response.status != 401)
        throw refused(operation, response.status);
}

} // namespace quillora
