#pragma once
// The host program's channel of links: when a second start of the program hands its link to
// the running one, the host calls "linkReceived" on "dev.vyt.quillora/links" with the link's
// text, and the link goes on to the incoming link source like any other. The link is outside
// input: it is only handed on, never read here, and a call that does not carry a text is
// refused. Other methods are answered "not implemented".

#include "core/platform/method_channel.h"
#include "features/workspace/data/incoming_link_source.h"

#include <QPointer>

namespace quillora {

class HostLinkChannel {
public:
    // `messenger` must outlive the channel; the handler goes with it.
    HostLinkChannel(BinaryMessenger &messenger, IncomingLinkSource &links);
    ~HostLinkChannel();
    HostLinkChannel(const HostLinkChannel &) = delete;
    HostLinkChannel &operator=(const HostLinkChannel &) = delete;

private:
    MethodChannel m_channel;
};

} // namespace quillora
