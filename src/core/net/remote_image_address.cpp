#include "core/net/remote_image_address.h"

namespace quillora {

bool isRemoteImageAddress(const QUrl &url)
{
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool isRemoteImageAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    // A backslash path ("\\host\share") never reads as an address, whatever QUrl makes of it.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('\\')))
        return false;
    return isRemoteImageAddress(QUrl(trimmed, QUrl::StrictMode));
}

QString remoteImageSource(const QString &address)
{
    return isRemoteImageAddress(address) ? address.trimmed() : QString();
}

} // namespace quillora
