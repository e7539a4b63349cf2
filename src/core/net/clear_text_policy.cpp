/*
 * Tells whether a URL would send unencrypted http or ws traffic beyond this computer.
 */
#include "core/net/clear_text_policy.h"

#include <QHostAddress>

namespace quillora {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Parses literal addresses only, without a name lookup; other names give a null address.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool refusesClearText(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("ws"))
        return false;
    return !isLoopbackHost(url.host());
}

} // namespace quillora
