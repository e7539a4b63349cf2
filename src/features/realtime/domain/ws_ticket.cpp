/*
 * Turns a ticket response into a value or throws FormatException, so a ticket returned here is
 * non-empty and its expiry was parsed.
 */
#include "features/realtime/domain/ws_ticket.h"

#include "core/json/json.h"

namespace quillora {

WsTicket WsTicket::fromJson(const Json &object)
{
    const Json *ticket = findMember(object, "ticket");
    const Json *expiresAt = findMember(object, "expiresAt");
    // The null and type checks must precede get_ref, which needs a present member of string kind.
    if (!ticket || !ticket->is_string() || ticket->get_ref<const std::string &>().empty()
        || !expiresAt || !expiresAt->is_string())
        throw FormatException("ticket response without ticket/expiresAt");
    // Only readability is checked: an expiry already past is accepted.
    const auto expiry = parseIso8601(toQString(expiresAt->get_ref<const std::string &>()));
    if (!expiry)
        throw FormatException("ticket response with an unreadable expiresAt");
    return WsTicket{toQString(ticket->get_ref<const std::string &>()), *expiry};
}

QString WsTicket::toString() const
{
    return QStringLiteral("WsTicket(expiresAt: ") + formatIso8601(expiresAt) + QLatin1Char(')');
}

} // namespace quillora
