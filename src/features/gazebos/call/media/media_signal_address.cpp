/*
 * Checks a join ticket's address and token, then derives the URLs of the signalling socket, the
 * validation request and the warm-up connection. fromTicket() does all the checking and
 * normalising; the other methods rely on its result and do not check again. withPath() adds the
 * path and picks the scheme, and joinQuery() gives socket and validation the same query, so that
 * both describe the same join.
 */
#include "features/gazebos/call/media/media_signal_address.h"

#include "core/net/clear_text_policy.h"
#include "features/gazebos/call/media_connect_exception.h"

#include <QUrlQuery>

namespace quillora {

namespace {

// The signalling protocol version this client speaks (the server adapts to older clients).
constexpr int kProtocolVersion = 9;

// The status is left empty because no server has answered yet. As this never returns, the checks
// in fromTicket() need no else branch or return after it.
[[noreturn]] void refuseAddress(const char *why)
{
    throw MediaConnectException(std::nullopt, MediaConnectFailureReason::serverUnreachable,
                                QString::fromLatin1(why));
}

} // namespace

MediaSignalAddress MediaSignalAddress::fromTicket(const QString &url, const QString &token)
{
    // Strict mode rejects a malformed address instead of repairing it; blanks around it are
    // forgiven.
    QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        refuseAddress("the media server address is not valid");
    const QString scheme = parsed.scheme().toLower();
    bool secure = false;
    if (scheme == QLatin1String("wss") || scheme == QLatin1String("https"))
        secure = true;
    else if (scheme != QLatin1String("ws") && scheme != QLatin1String("http"))
        refuseAddress("the media server address has an unsupported scheme");
    if (!secure && !isLoopbackHost(parsed.host()))
        refuseAddress("the media server address must be secure (wss)");
    if (token.isEmpty())
        refuseAddress("the media server ticket has no token");
    // Folds http and https into ws and wss, so withPath() has only two schemes to tell apart. Any
    // path in the ticket is kept.
    parsed.setScheme(secure ? QStringLiteral("wss") : QStringLiteral("ws"));
    parsed.setQuery(QString());
    parsed.setFragment(QString());
    parsed.setUserInfo(QString());
    MediaSignalAddress address;
    address.m_base = parsed;
    address.m_token = token;
    return address;
}

QUrl MediaSignalAddress::withPath(const QString &suffix, bool http) const
{
    QUrl url = m_base;
    QString path = url.path();
    // Avoids a double slash at the join: a base path of "/media/" or "/media" gives "/media/rtc",
    // and "/" gives "/rtc".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + suffix);
    if (http)
        url.setScheme(url.scheme() == QLatin1String("wss") ? QStringLiteral("https")
                                                            : QStringLiteral("http"));
    return url;
}

static QUrlQuery joinQuery(const QString &token, const MediaJoinParameters &parameters)
{
    QUrlQuery query;
    // A token is URL-safe base64 with dots; encode it fully anyway.
    query.addQueryItem(QStringLiteral("access_token"),
                       QString::fromLatin1(QUrl::toPercentEncoding(token)));
    // These two switches are sent even when off, as "0", so the server's own defaults do not
    // decide them.
    query.addQueryItem(QStringLiteral("auto_subscribe"),
                       parameters.autoSubscribe ? QStringLiteral("1") : QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("adaptive_stream"),
                       parameters.adaptiveStream ? QStringLiteral("1") : QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("sdk"), QStringLiteral("cpp"));
    query.addQueryItem(QStringLiteral("protocol"), QString::number(kProtocolVersion));
    // Unlike the switches above, this is left out when off, and a participant sid set without
    // `reconnect` is ignored.
    if (parameters.reconnect) {
        query.addQueryItem(QStringLiteral("reconnect"), QStringLiteral("1"));
        if (!parameters.participantSid.isEmpty())
            query.addQueryItem(QStringLiteral("sid"), QString::fromLatin1(QUrl::toPercentEncoding(
                                                          parameters.participantSid)));
    }
    return query;
}

QUrl MediaSignalAddress::socketUrl(const MediaJoinParameters &parameters) const
{
    QUrl url = withPath(QStringLiteral("/rtc"), false);
    url.setQuery(joinQuery(m_token, parameters));
    return url;
}

QUrl MediaSignalAddress::validationUrl(const MediaJoinParameters &parameters) const
{
    QUrl url = withPath(QStringLiteral("/rtc/validate"), true);
    url.setQuery(joinQuery(m_token, parameters));
    return url;
}

QUrl MediaSignalAddress::baseHttpUrl() const
{
    // A path in the ticket stays in front: "/media" becomes "/media/".
    return withPath(QStringLiteral("/"), true);
}

QString MediaSignalAddress::describe() const
{
    // fromTicket() has already removed query, user info and fragment, so in practice this drops
    // the path. The token is held apart in m_token and does not appear.
    return m_base.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveUserInfo
                           | QUrl::RemoveFragment);
}

} // namespace quillora
