#pragma once
// POST /v1/ws/ticket: a one-use socket ticket for the signed-in session. The request goes
// through the shared workspace-scoped client, which adds the workspace header.

#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/realtime/data/ws_ticket_source.h"

#include <QUrl>

namespace quillora {

class WsTicketApi final : public WsTicketSource {
public:
    WsTicketApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    // 401 -> RealtimeSessionInvalidException; a failed request, another status or a malformed
    // reply -> RealtimeException("Не удалось подключиться", <what went wrong>).
    QCoro::Task<WsTicket> issue(QString token) override;

private:
    QUrl m_baseUrl;
    HttpClient &m_client;
    Clock &m_clock;
};

} // namespace quillora
