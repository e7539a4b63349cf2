/*
 * Reads a ticket endpoint's JSON reply into a GazeboTicket, checking the fields in a fixed order,
 * so the first bad one decides which exception is thrown.
 */
#include "features/gazebos/domain/gazebo_ticket.h"

#include "core/json/json.h"
#include "features/gazebos/domain/gazebo_reading.h"
#include "features/gazebos/domain/gazebo_reply_shape_exception.h"

namespace quillora {

GazeboTicket GazeboTicket::fromJson(const Json &json)
{
    using namespace gazebo_reading;
    const auto url = text(findMember(json, "url"));
    if (!url || url->isEmpty())
        throw GazeboReplyShapeException("gazebo ticket reply: url");
    const auto token = text(findMember(json, "token"));
    if (!token || token->isEmpty())
        throw GazeboReplyShapeException("gazebo ticket reply: token");
    const auto expiresAt = anyTime(findMember(json, "expiresAt"));
    if (!expiresAt)
        throw GazeboReplyShapeException("gazebo ticket reply: expiresAt");
    const Json *gazebo = findMember(json, "gazebo");
    // A missing gazebo and one of another JSON type get the same refusal. The check comes before
    // the dereference below, which needs a non-null pointer.
    if (!gazebo || !gazebo->is_object())
        throw FormatException("object expected");
    return GazeboTicket{*url, *token, *expiresAt, Gazebo::fromJson(*gazebo)};
}

} // namespace quillora
