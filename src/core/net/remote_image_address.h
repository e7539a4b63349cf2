#pragma once
// The one check every picture address from outside passes before an `Image` may load it: a
// link card's picture, a GIF, the composer's link strip. Only http and https addresses with a
// host load; a `file:` or `qrc:` source would read a local file, and a UNC path would make
// Windows authenticate to another host.

#include <QString>
#include <QUrl>

namespace quillora {

bool isRemoteImageAddress(const QUrl &url);
bool isRemoteImageAddress(const QString &address);

// The address itself when it passes the check, else an empty text (drawn as a failed picture).
QString remoteImageSource(const QString &address);

} // namespace quillora
