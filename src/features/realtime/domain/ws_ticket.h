#pragma once
// A one-use socket ticket. Its text form shows the expiry only, never the ticket.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"

#include <QString>

namespace quillora {

struct WsTicket {
    QString ticket;
    Instant expiresAt;

    // {"ticket": non-empty text, "expiresAt": ISO-8601 text}; anything else is a
    // FormatException ("ticket response without ticket/expiresAt").
    static WsTicket fromJson(const Json &object);

    // "WsTicket(expiresAt: <expiry>)".
    QString toString() const;
};

} // namespace quillora
