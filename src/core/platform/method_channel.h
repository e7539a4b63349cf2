#pragma once
// A named channel of method calls in the standard method codec, over a BinaryMessenger.
//
// `invokeMethod` gives the success value of the other side's answer; an error answer throws
// PlatformException (code, message, details), "not implemented" or no handler at all throws
// MissingPluginException, and an answer that is not a valid envelope throws PlatformException
// with the code "invalid_envelope".
//
// The call handler answers with a MethodResult. An exception escaping it is answered too:
// PlatformException as that error, MissingPluginException as not implemented, anything else
// as the error "error" with the exception's text. A call that cannot be decoded is answered
// as not implemented.

#include "core/platform/binary_messenger.h"
#include "core/platform/platform_exception.h"

#include "quillora/standard_codec.h"

#include <functional>

namespace quillora {

class MethodChannel {
public:
    using MethodCallHandler = std::function<QCoro::Task<codec::MethodResult>(codec::MethodCall call)>;

    // `messenger` must outlive the channel and every call made through it.
    MethodChannel(QString name, BinaryMessenger &messenger);

    const QString &name() const { return m_name; }

    QCoro::Task<codec::Value> invokeMethod(QString method, codec::Value arguments = {});
    // Replaces the handler of incoming calls; an empty handler removes it. The handler stays
    // installed on the messenger when this object is destroyed.
    void setMethodCallHandler(MethodCallHandler handler);

private:
    QString m_name;
    BinaryMessenger &m_messenger;
};

} // namespace quillora
