#pragma once
// The one failure of a bounded request: it timed out, the network failed, it was refused
// because it would have gone out in the clear (clear_text_policy.h), or something else went
// wrong on the way. Each REST client turns it into its own failure with a user text.

#include <QString>

#include <stdexcept>

namespace quillora {

enum class TransportFailureKind { Timeout, Network, Unexpected, Insecure };

// "timeout", "network", "unexpected", "insecure".
QString toName(TransportFailureKind kind);

class TransportException : public std::runtime_error {
public:
    TransportException(TransportFailureKind kind, const QString &message);

    TransportFailureKind kind() const { return m_kind; }
    QString message() const { return m_message; }
    // "TransportException(<kind>): <message>", the same text as what().
    QString toString() const { return QString::fromUtf8(what()); }

private:
    TransportFailureKind m_kind;
    QString m_message;
};

} // namespace quillora
