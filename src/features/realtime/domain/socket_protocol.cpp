/*
 * Builds the JSON text of the client's socket commands and measures UTF-8 length without encoding.
 * The chat commands share one helper, which alone decides their members; ping needs no variable
 * part and is a constant.
 */
#include "features/realtime/domain/socket_protocol.h"

#include "core/json/json.h"

namespace quillora {

namespace {

QString chatCommand(const char *type, const QString &chatId, bool versioned)
{
    Json frame = Json::object();
    frame["type"] = type;
    if (versioned)
        frame["version"] = 1;
    // Stored as a JSON string, so quotes or backslashes in the id are escaped by the writer.
    frame["chatId"] = toStd(chatId);
    return toQString(writeCompact(frame));
}

} // namespace

QString SocketProtocol::ping()
{
    return QStringLiteral(R"({"type":"ping"})");
}

QString SocketProtocol::subscribeChat(const QString &chatId)
{
    return chatCommand("chat.subscribe", chatId, false);
}

QString SocketProtocol::unsubscribeChat(const QString &chatId)
{
    return chatCommand("chat.unsubscribe", chatId, false);
}

QString SocketProtocol::typingStart(const QString &chatId)
{
    return chatCommand("typing.start", chatId, true);
}

QString SocketProtocol::typingStop(const QString &chatId)
{
    return chatCommand("typing.stop", chatId, true);
}

qsizetype utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < length
                   && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A valid pair is one code point of four bytes, and the extra increment skips its low
            // half, which would otherwise count again as unpaired. For example, "aя😀" gives 1 + 2
            // + 4 = 7.
            bytes += 4;
            ++i;
        } else if (QChar::isSurrogate(c)) {
            bytes += 1; // written as '?'
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

} // namespace quillora
