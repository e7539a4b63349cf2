/*
 * Builds the exception text once, in the constructor, from the kind's name and the message, and
 * keeps both parts as members so that a caller can branch on the kind without parsing what().
 */
#include "core/net/transport_exception.h"

namespace quillora {

QString toName(TransportFailureKind kind)
{
    switch (kind) {
    case TransportFailureKind::Timeout:
        return QStringLiteral("timeout");
    case TransportFailureKind::Network:
        return QStringLiteral("network");
    case TransportFailureKind::Insecure:
        return QStringLiteral("insecure");
    // Leaves the switch so that a value outside the enum gets the same name.
    case TransportFailureKind::Unexpected:
        break;
    }
    return QStringLiteral("unexpected");
}

// Timeout with "request timed out after 20s" gives what() "TransportException(timeout): request
// timed out after 20s", while message() stays without the prefix.
TransportException::TransportException(TransportFailureKind kind, const QString &message)
    : std::runtime_error(
          QStringLiteral("TransportException(%1): %2").arg(toName(kind), message).toStdString()),
      m_kind(kind), m_message(message)
{
}

} // namespace quillora
