/*
 * Fetches the server configuration with one GET and reports the outcome as a variant: unchanged,
 * fetched, or unavailable with a reason. Transport and format exceptions are turned into the
 * unavailable result here, so a caller reads those failures from the value it awaits.
 */
#include "features/config/data/server_config_api.h"

#include "core/net/api_conventions.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"

namespace quillora {

// The client and the clock are held by reference and must outlive this object and any fetch still
// suspended.
ServerConfigApi::ServerConfigApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : m_baseUrl(std::move(baseUrl)), m_client(client), m_clock(clock)
{
}

QCoro::Task<ServerConfigResult> ServerConfigApi::fetch(std::optional<QString> etag, QString token)
{
    HttpRequest request;
    request.method = "GET";
    request.url = apiUrl(m_baseUrl, QStringLiteral("/v1/config"));
    request.headers = apiHeaders({.bearerToken = token, .acceptJson = true});
    // A known etag makes the request conditional: a server whose configuration still matches it
    // can answer 304 without a body.
    if (etag)
        request.headers.set("If-None-Match", etag->toUtf8());

    HttpResponse response;
    try {
        response = co_await sendRequest(m_client, std::move(request), m_clock);
    } catch (const TransportException &error) {
        co_return ServerConfigUnavailable{error.message()};
    }
    // This has to come before the test for 200, which would report an unchanged configuration as
    // unavailable.
    if (response.status == 304)
        co_return ServerConfigUnchanged{};
    if (response.status != 200)
        co_return ServerConfigUnavailable{QStringLiteral("HTTP %1").arg(response.status)};

    std::optional<ServerConfig> config;
    try {
        config = readOutsideInput([&] { return ServerConfig::tryFrom(decodeJsonObject(response)); },
                                  [](const QString &detail) { return FormatException(detail); });
    } catch (const FormatException &error) {
        co_return ServerConfigUnavailable{error.message()};
    }
    if (!config)
        co_return ServerConfigUnavailable{QStringLiteral("not an object")};
    // Stays empty when the reply has no ETag header; the etag that was sent is not carried over.
    std::optional<QString> replyEtag;
    if (const auto header = response.headers.value("etag"))
        replyEtag = QString::fromUtf8(*header);
    co_return ServerConfigFetched{std::move(*config), replyEtag};
}

} // namespace quillora
