// Byte messages on named channels between the host and the application.
#pragma once

#include "quillora/codec_value.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace quillora::host {

class BinaryMessenger {
public:
    // Answers one message from the application; empty bytes mean "not implemented".
    using MessageHandler = std::function<codec::Bytes(std::span<const std::uint8_t> message)>;

    virtual ~BinaryMessenger() = default;

    // Sends a message to the application without waiting for its answer.
    virtual void Send(const std::string &channel, const codec::Bytes &message) = 0;
    // An empty handler removes the channel's handler.
    virtual void SetMessageHandler(const std::string &channel, MessageHandler handler) = 0;
};

} // namespace quillora::host
