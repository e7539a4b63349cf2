/*
 * Reads one feed item in two stages: the outer members are checked strictly, while the data is
 * taken leniently and interpreted only when message() is called. An event of an unfamiliar type or
 * version therefore still reads, with its id and sequence, and just gives no message.
 */
#include "features/messages/domain/chat_event.h"

namespace quillora {

ChatEvent ChatEvent::fromJson(const Json &json)
{
    const Json *id = findMember(json, "id");
    const Json *type = findMember(json, "type");
    const Json *version = findMember(json, "version");
    const Json *sequence = findMember(json, "sequence");
    if (!id || !id->is_string() || !type || !type->is_string()
        || (version && !version->is_null() && !version->is_number_integer()) || !sequence
        || !sequence->is_number_integer())
        throw FormatException("chat event without an id, type or sequence");

    ChatEvent event;
    event.id = toQString(id->get_ref<const std::string &>());
    event.type = toQString(type->get_ref<const std::string &>());
    // A missing or null version counts as 1, the version that message() accepts.
    event.version = optionalInt(json, "version").value_or(1);
    event.sequence = optionalInt(json, "sequence").value_or(0);
    // Data that is missing or not an object leaves the empty object in place.
    if (const Json *data = lenientObject(json, "data"))
        event.data = *data;
    return event;
}

std::optional<ChatEvent> ChatEvent::tryFrom(const Json &json)
{
    try {
        return fromJson(json);
    } catch (const FormatException &) {
        return std::nullopt;
    }
}

std::optional<Message> ChatEvent::message() const
{
    // An event of version 2 gives none even if its type matches.
    if (version != 1
        || (type != QLatin1String("message.created") && type != QLatin1String("message.updated")))
        return std::nullopt;
    const Json *message = lenientObject(data, "message");
    if (!message)
        return std::nullopt;
    return Message::tryFrom(*message);
}

} // namespace quillora
