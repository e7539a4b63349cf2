// A BinaryMessenger that records what the host sends and lets tests call the host's handlers.
#pragma once

#include "binary_messenger.h"
#include "quillora/standard_codec.h"

#include <map>
#include <string>
#include <vector>

namespace quillora::host::testing {

class RecordingMessenger : public BinaryMessenger {
public:
    struct Sent {
        std::string channel;
        codec::MethodCall call;
    };

    void Send(const std::string &channel, const codec::Bytes &message) override
    {
        sent.push_back({channel, codec::decodeMethodCall(message).value_or(codec::MethodCall{"<malformed>", {}})});
    }

    void SetMessageHandler(const std::string &channel, MessageHandler handler) override
    {
        if (handler)
            handlers[channel] = std::move(handler);
        else
            handlers.erase(channel);
    }

    // The decoded answer of the channel's handler to `call`; none for a malformed envelope.
    std::optional<codec::MethodResult> call(const std::string &channel, const codec::MethodCall &call)
    {
        const auto found = handlers.find(channel);
        if (found == handlers.end())
            return codec::MethodResult::notImplemented();
        return codec::decodeEnvelope(found->second(codec::encodeMethodCall(call)));
    }

    std::vector<Sent> sent;
    std::map<std::string, MessageHandler> handlers;
};

} // namespace quillora::host::testing
