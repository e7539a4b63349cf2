/*
 * Reduces a source URL to its origin and writes that into the zone text; a source without a usable
 * origin still gets the Internet zone, just no HostUrl line.
 */
#include "core/platform/file_origin_marker.h"

namespace quillora {

QUrl recordedOrigin(const QUrl &source)
{
    const QString scheme = source.scheme().toLower();
    if (!source.isValid() || source.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return {};
    // Built from nothing instead of trimmed, so user name, password, query and fragment can't slip
    // through.
    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(source.host(QUrl::EncodeUnicode));
    // This is -1 when no port is written, and then the result shows none.
    origin.setPort(source.port());
    origin.setPath(QStringLiteral("/"));
    return origin;
}

QByteArray zoneIdentifierText(const QUrl &source)
{
    QByteArray text = "[ZoneTransfer]\r\nZoneId=3\r\n";
    const QUrl origin = recordedOrigin(source);
    if (!origin.isEmpty())
        text += "HostUrl=" + origin.toEncoded() + "\r\n";
    return text;
}

} // namespace quillora
