#pragma once
// The one check of addresses taken from data before anything is fetched or drawn from them:
// only http and https with a host. file:, qrc:, data: and UNC paths never pass, so an image
// named by a server or a peer can only ever come from the web.

#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

// The URL of `text` when it parses with the scheme http or https and a non-empty host.
std::optional<QUrl> parseWebAddress(const QString &text);

} // namespace quillora
