/*
 * Carries method calls over a named byte channel, encoding outgoing calls and turning incoming
 * bytes into a handler call whose result becomes the reply.
 */
#include "method_channel.h"

namespace quillora::host {

MethodChannel::MethodChannel(BinaryMessenger &messenger, std::string name)
    : m_messenger(messenger), m_name(std::move(name))
{
}

MethodChannel::~MethodChannel()
{
    // The messenger is held by reference and used here, so it must outlive the channel.
    m_messenger.SetMessageHandler(m_name, nullptr);
}

void MethodChannel::SetMethodCallHandler(Handler handler)
{
    if (!handler) {
        m_messenger.SetMessageHandler(m_name, nullptr);
        return;
    }
    // The closure owns the handler and does not capture the channel.
    m_messenger.SetMessageHandler(m_name, [handler = std::move(handler)](std::span<const std::uint8_t> message) {
        return Dispatch(handler, message);
    });
}

void MethodChannel::InvokeMethod(const std::string &method, codec::Value arguments)
{
    m_messenger.Send(m_name, codec::encodeMethodCall({method, std::move(arguments)}));
}

codec::Bytes MethodChannel::Dispatch(const Handler &handler, std::span<const std::uint8_t> message)
{
    const std::optional<codec::MethodCall> call = codec::decodeMethodCall(message);
    // Bytes that do not decode get an empty reply, and the handler is not called.
    if (!call)
        return {};
    return codec::encodeEnvelope(handler(*call));
}

} // namespace quillora::host
