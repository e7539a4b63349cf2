// The realtime socket: server frames through the envelope reader and every lenient accessor the
// stores use, and the client commands built around an outside chat id (which must stay one
// well-formed frame carrying that id, whose size utf8Size predicts).

#include "features/realtime/domain/socket_event.h"
#include "features/realtime/domain/socket_protocol.h"
#include "fuzz_support.h"

#include <QByteArrayView>

using namespace quillora;

namespace {

void readEveryMember(const SocketEvent &event)
{
    fuzz::check(!event.type().isEmpty(), "an event without a type was accepted");
    fuzz::check(event.envelope().is_object(), "an event's envelope is not an object");
    (void)event.id();
    (void)event.sequence();
    (void)event.revision();
    (void)event.version();
    if (const auto at = event.occurredAt())
        (void)formatIso8601(*at);
    (void)event.scopeType();
    (void)event.scopeId();
    fuzz::check(event.data().is_object(), "an event's data is not an object");
    (void)event.code();
    for (const char *key : {"chatId", "messageId", "userId", "text", "id", "reason", "revision"})
        (void)event.dataText(key);
    for (const char *key : {"type", "id", "sequence", "data"})
        (void)event.envelopeText(key);
    (void)event.toString();
    for (const auto &[key, value] : event.envelope().items())
        (void)SocketEvent::readInteger(&value);
}

// A command carries the chat id unchanged and is exactly as long as utf8Size says.
void checkCommand(const QString &command, const QString &chatId, const char *type)
{
    const QByteArray utf8 = command.toUtf8();
    fuzz::check(utf8Size(command) == utf8.size(), "utf8Size differs from the encoded size");
    Json frame = Json::parse(utf8.begin(), utf8.end(), nullptr, false);
    fuzz::check(frame.is_object(), "a client command is not one JSON object");
    fuzz::check(frame.value("type", std::string()) == type, "a client command lost its type");
    // Unpaired surrogates are written as '?': compare with the id's UTF-8 as it is sent.
    fuzz::check(frame.value("chatId", std::string()) == chatId.toStdString(),
                "a client command does not carry its chat id");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t route = data[0];
    ++data;
    --size;
    if (route & 1) {
        // A chat id from elsewhere (a server reply, an invite link) as typed or received.
        const QString chatId = fuzz::textOf(data, size, route & 2);
        fuzz::check(utf8Size(chatId) == chatId.toUtf8().size(), "utf8Size differs from toUtf8");
        checkCommand(SocketProtocol::subscribeChat(chatId), chatId, "chat.subscribe");
        checkCommand(SocketProtocol::unsubscribeChat(chatId), chatId, "chat.unsubscribe");
        checkCommand(SocketProtocol::typingStart(chatId), chatId, "typing.start");
        checkCommand(SocketProtocol::typingStop(chatId), chatId, "typing.stop");
        return 0;
    }
    const QByteArray frame = fuzz::bytesOf(data, size);
    const std::optional<SocketEvent> fromBytes = SocketEvent::tryDecode(QByteArrayView(frame));
    if (fromBytes)
        readEveryMember(*fromBytes);
    // The socket hands text frames over as QString.
    if (const auto fromText = SocketEvent::tryDecode(QString::fromUtf8(frame)))
        readEveryMember(*fromText);
    return 0;
}
