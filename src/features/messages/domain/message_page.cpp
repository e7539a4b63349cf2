/*
 * Builds a history page from a parsed JSON tree. The copying overload hands a private copy to the
 * moving one, which consumes the message objects and then has readCursors take the other members
 * from the same tree.
 */
#include "features/messages/domain/message_page.h"

namespace quillora {

std::optional<PeerReceipt> PeerReceipt::tryFrom(const Json &value)
{
    const auto delivered = lenientInt(value, "lastDeliveredSequence");
    const auto read = lenientInt(value, "lastReadSequence");
    if (!delivered || !read)
        return std::nullopt;
    return PeerReceipt{*delivered, *read};
}

MessagePage MessagePage::fromJson(const Json &json)
{
    return fromJson(Json(json));
}

MessagePage MessagePage::fromJson(Json &&json)
{
    // On a mutable object, operator[] inserts a null for a missing "messages", which the array
    // check below then refuses.
    Json *messages = json.is_object() ? &json["messages"] : nullptr;
    if (!messages || !messages->is_array())
        throw FormatException("history response without messages");
    MessagePage page;
    page.messages.reserve(static_cast<qsizetype>(messages->size()));
    for (Json &item : *messages) {
        if (item.is_object())
            page.messages.append(Message::fromJson(std::move(item)));
    }
    page.readCursors(json);
    return page;
}

void MessagePage::readCursors(const Json &json)
{
    olderCursor = optionalString(json, "olderCursor");
    newerCursor = optionalString(json, "newerCursor");
    chatCursor = optionalString(json, "chatCursor");
    chatSequence = optionalInt(json, "chatSequence");
    // An absent or malformed receipt leaves peerReceipt empty and does not fail the page.
    if (const Json *receipt = findMember(json, "peerReceipt"))
        peerReceipt = PeerReceipt::tryFrom(*receipt);
}

} // namespace quillora
