#pragma once
// The realtime socket address. It is derived from the server base URL, and the ticket goes into
// its query, so the full address is a secret: never log it.

#include <QString>
#include <QUrl>

namespace quillora {

// The base URL with the scheme "ws" when it is "http" and "wss" otherwise, and the path "/ws";
// host, port, query and the rest are kept.
QUrl socketUrlFor(const QUrl &serverBaseUrl);

// `socketUrl` with its query items kept and "ticket" set to `ticket` (replacing any item of
// that name; the value fully percent-encoded).
QUrl socketUrlWithTicket(const QUrl &socketUrl, const QString &ticket);

} // namespace quillora
