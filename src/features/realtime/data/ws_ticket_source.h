#pragma once
// Where the realtime connection gets its one-use socket tickets. The product source is
// WsTicketApi; timer tests script their own.

#include "features/realtime/domain/ws_ticket.h"

#include <QCoroTask>
#include <QString>

namespace quillora {

class WsTicketSource {
public:
    virtual ~WsTicketSource() = default;

    // A fresh ticket for the session `token`. Raises RealtimeSessionInvalidException when the
    // session is refused, RealtimeException for every other failure.
    virtual QCoro::Task<WsTicket> issue(QString token) = 0;
};

} // namespace quillora
