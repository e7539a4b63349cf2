#pragma once
// Failures of platform services.
//
// `PlatformException` is what a platform service reports when it fails: a machine code, an
// optional readable message and optional details. A method channel raises it for an error answer
// of the other side; the preferences and secure stores raise their own subclasses.
// `MissingPluginException` means nobody on the other side of a channel handles the call.

#include "quillora/codec_value.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace quillora {

class PlatformException : public std::runtime_error {
public:
    explicit PlatformException(QString code, std::optional<QString> message = std::nullopt,
                               codec::Value details = {});

    const QString &code() const { return m_code; }
    const std::optional<QString> &message() const { return m_message; }
    const codec::Value &details() const { return m_details; }

private:
    QString m_code;
    std::optional<QString> m_message;
    codec::Value m_details;
};

class MissingPluginException : public std::runtime_error {
public:
    explicit MissingPluginException(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace quillora
