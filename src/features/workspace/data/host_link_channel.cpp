/*
 * Registers a handler on the host's link channel that passes a received link on as a QUrl. The
 * handler lives as long as this object.
 */
#include "features/workspace/data/host_link_channel.h"

#include "quillora_engine.h"

namespace quillora {

HostLinkChannel::HostLinkChannel(BinaryMessenger &messenger, IncomingLinkSource &links)
    : m_channel(QStringLiteral(QUILLORA_LINKS_CHANNEL), messenger)
{
    // The handler may outlive the source; the link is then dropped and the host still gets
    // success.
    QPointer<IncomingLinkSource> source(&links);
    m_channel.setMethodCallHandler([source](codec::MethodCall call) -> QCoro::Task<codec::MethodResult> {
        if (call.method != QUILLORA_LINKS_METHOD_RECEIVED)
            co_return codec::MethodResult::notImplemented();
        const std::string *text = call.arguments.get<std::string>();
        if (!text)
            co_return codec::MethodResult::error("BAD_ARGS", "linkReceived needs the link's text");
        if (source)
            source->deliver(QUrl(QString::fromStdString(*text), QUrl::StrictMode));
        co_return codec::MethodResult::success();
    });
}

HostLinkChannel::~HostLinkChannel()
{
    // Removes the handler before the member channel is destroyed.
    m_channel.setMethodCallHandler({});
}

} // namespace quillora
