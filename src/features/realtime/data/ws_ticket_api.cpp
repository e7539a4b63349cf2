/*
 * Exchanges the session token for a socket ticket with one POST, and maps transport failures,
 * refusals and malformed replies to realtime exceptions so that callers need not know the HTTP
 * layer.
 */
#include "features/realtime/data/ws_ticket_api.h"

#include "core/net/api_conventions.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "features/realtime/domain/realtime_exception.h"

namespace quillora {

// The client and clock are held by reference and must outlive this object and any pending `issue`.
WsTicketApi::WsTicketApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : m_baseUrl(std::move(baseUrl)), m_client(client), m_clock(clock)
{
}

QCoro::Task<WsTicket> WsTicketApi::issue(QString token)
{
    HttpRequest request;
    request.method = "POST";
    request.url = apiUrl(m_baseUrl, QStringLiteral("/v1/ws/ticket"));
    request.headers = apiHeaders({.bearerToken = token, .acceptJson = true});

    HttpResponse response;
    try {
        response = co_await sendRequest(m_client, std::move(request), m_clock);
    } catch (const TransportException &error) {
        throw RealtimeException(realtimeConnectFailedText(),
                                QStringLiteral("ticket request failed: ") + error.message());
    }
    // Tested before the general status check, or an expired session would look like an ordinary
    // connection failure.
    if (response.status == 401)
        throw RealtimeSessionInvalidException();
    // Exactly 200 is accepted; even a 204 fails here.
    if (response.status != 200)
        throw RealtimeException(realtimeConnectFailedText(),
                                QStringLiteral("ticket request failed with HTTP %1")
                                    .arg(response.status));
    // Decoding and field reading both run inside the first callable, so a failure in either can
    // reach the second, which adds the context.
    co_return readOutsideInput([&] { return WsTicket::fromJson(decodeJsonObject(response)); },
                               [](const QString &detail) {
                                   return RealtimeException(
                                       realtimeConnectFailedText(),
                                       QStringLiteral("malformed ticket response: ") + detail);
                               });
}

} // namespace quillora
