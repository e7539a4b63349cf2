// A named channel carrying method calls in the standard method codec.
#pragma once

#include "binary_messenger.h"
#include "quillora/standard_codec.h"

#include <functional>
#include <string>

namespace quillora::host {

class MethodChannel {
public:
    // Answers a call synchronously, on the main thread.
    using Handler = std::function<codec::MethodResult(const codec::MethodCall &call)>;

    MethodChannel(BinaryMessenger &messenger, std::string name);
    ~MethodChannel(); // removes the handler
    MethodChannel(const MethodChannel &) = delete;
    MethodChannel &operator=(const MethodChannel &) = delete;

    const std::string &name() const { return m_name; }

    void SetMethodCallHandler(Handler handler);

    // Calls a method of the application; no answer is awaited.
    void InvokeMethod(const std::string &method, codec::Value arguments = {});

    // Decodes `message`, runs `handler` and encodes its answer; a malformed call is answered
    // "not implemented".
    static codec::Bytes Dispatch(const Handler &handler, std::span<const std::uint8_t> message);

private:
    BinaryMessenger &m_messenger;
    std::string m_name;
};

} // namespace quillora::host
