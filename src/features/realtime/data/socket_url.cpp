/*
 * Derives the socket address from the server address and later puts a ticket into its query,
 * working on the encoded text so that the other items keep their exact spelling.
 */
#include "features/realtime/data/socket_url.h"

#include <QByteArrayList>

namespace quillora {

QUrl socketUrlFor(const QUrl &serverBaseUrl)
{
    QUrl url = serverBaseUrl;
    const bool plain = serverBaseUrl.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
    url.setScheme(plain ? QStringLiteral("ws") : QStringLiteral("wss"));
    url.setPath(QStringLiteral("/ws"));
    return url;
}

QUrl socketUrlWithTicket(const QUrl &socketUrl, const QString &ticket)
{
    const QByteArray ticketItem = "ticket=" + QUrl::toPercentEncoding(ticket);
    QByteArrayList items;
    bool placed = false;
    const QByteArray query = socketUrl.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray &item : query.split('&')) {
        if (item.isEmpty())
            continue;
        const QByteArray key = item.left(item.indexOf('='));
        // Decoding the key first makes `%74icket=x` count as a ticket item too.
        if (QUrl::fromPercentEncoding(QByteArray(key).replace('+', ' ')) == QLatin1String("ticket")) {
            if (!placed)
                items.append(ticketItem);
            // With ticket `n`, `a=1&ticket=x&b=2&ticket=y` becomes `a=1&ticket=n&b=2`: the first
            // match keeps its place and later ones are dropped.
            placed = true;
            continue;
        }
        items.append(item);
    }
    if (!placed)
        items.append(ticketItem);
    QUrl url = socketUrl;
    url.setQuery(QString::fromLatin1(items.join('&')), QUrl::StrictMode);
    return url;
}

} // namespace quillora
