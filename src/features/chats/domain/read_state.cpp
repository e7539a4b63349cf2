/*
 * Reads a chat's read position from JSON and prints it in short form. The chat id is checked
 * before the numbers, so an answer without one fails first.
 */
#include "features/chats/domain/read_state.h"

#include "core/json/json.h"

namespace quillora {

ReadState ReadState::fromJson(const Json &json)
{
    const auto chatId = lenientString(json, "chatId");
    if (!chatId || chatId->isEmpty())
        throw FormatException("read state without a chatId");
    ReadState state;
    state.chatId = *chatId;
    state.lastReadSequence = optionalInt(json, "lastReadSequence").value_or(0);
    state.unreadCount = optionalInt(json, "unreadCount").value_or(0);
    state.mentionCount = optionalInt(json, "mentionCount").value_or(0);
    return state;
}

// mentionCount is left out, so two states that differ only there print alike though they compare
// unequal.
QString ReadState::toString() const
{
    return QStringLiteral("ReadState(%1, read to %2, %3 unread)")
        .arg(chatId, QString::number(lastReadSequence), QString::number(unreadCount));
}

} // namespace quillora
