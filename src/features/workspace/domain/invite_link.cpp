/*
 * Splits a link into a kind word and a token, which sit in different places for the two schemes,
 * and lets linkOf check both the same way. Any mismatch gives none, with no reason reported.
 */
#include "features/workspace/domain/invite_link.h"

#include <QStringList>

namespace quillora {

namespace {

constexpr qsizetype kInviteTokenLength = 43;

std::optional<InviteKind> kindOfWord(const QString &word)
{
    if (word == u"invite")
        return InviteKind::workspace;
    if (word == u"chat-invite")
        return InviteKind::group;
    return std::nullopt;
}

// The segments of the path as sent ("/a/b/" has three: "a", "b" and "").
QStringList pathSegments(const QUrl &uri)
{
    // The encoded form keeps an escaped slash, "%2F", inside its segment instead of splitting
    // there.
    const QString path = uri.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        return {};
    return (path.startsWith(u'/') ? path.mid(1) : path).split(u'/');
}

bool isOnDomain(const QString &host, const QString &domain)
{
    if (domain.isEmpty() || host.isEmpty())
        return false;
    // The added dot keeps the match on a label boundary: for "example.com", "app.example.com"
    // passes and "myexample.com" does not.
    return host == domain || host.endsWith(u'.' + domain);
}

std::optional<InviteLink> linkOf(const QString &word, const QString &token)
{
    const auto kind = kindOfWord(word);
    if (!kind || !isInviteToken(token))
        return std::nullopt;
    return InviteLink{*kind, token};
}

} // namespace

bool isInviteToken(const QString &token)
{
    if (token.size() != kInviteTokenLength)
        return false;
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        // Explicit ASCII ranges are used because QChar's letter and digit tests also accept other
        // scripts.
        const bool allowed = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')
                             || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!allowed)
            return false;
    }
    return true;
}

std::optional<InviteLink> InviteLink::from(const QUrl &uri, const QString &webDomain)
{
    if (!uri.isValid())
        return std::nullopt;
    const QString scheme = uri.scheme().toLower();
    const QStringList segments = pathSegments(uri);
    if (segments.size() != 1)
        return std::nullopt;
    const QString host = uri.host(QUrl::FullyEncoded).toLower();
    // In this form the host holds the kind word and the path the token; only the host is
    // lower-cased, as tokens are case-sensitive.
    if (scheme == u"quillora")
        return linkOf(host, segments.first());
    if (scheme == u"https" && isOnDomain(host, webDomain.toLower()))
        return linkOf(segments.first(), uri.fragment(QUrl::FullyEncoded));
    return std::nullopt;
}

QString InviteLink::toString() const
{
    return QStringLiteral("InviteLink(%1)").arg(toName(kind));
}

} // namespace quillora
