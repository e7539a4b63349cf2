#include "features/messages/domain/link_finder.h"

#include "core/util/trim_unicode.h"

namespace quillora {

namespace {

bool isAsciiWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
        || u == u'_';
}

// A link does not start right after these: it would be part of a word, an address or a path.
bool blocksLinkStart(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiWordChar(c) || u == u'@' || u == u'.' || u == u'/' || u == u'-';
}

bool endsCandidate(QChar c)
{
    const char16_t u = c.unicode();
    return isUnicodeWhiteSpace(u) || u == u'<' || u == u'>' || u == u'\u00AB'
        || u == u'\u00BB' || u == u'"';
}

bool hasPrefixAt(const QString &text, qsizetype at, QLatin1String prefix)
{
    return QStringView(text).mid(at).startsWith(prefix, Qt::CaseInsensitive);
}

// Length of the link prefix at `at` ("https://", "http://" or "www."), 0 when none.
qsizetype prefixAt(const QString &text, qsizetype at)
{
    if (hasPrefixAt(text, at, QLatin1String("https://")))
        return 8;
    if (hasPrefixAt(text, at, QLatin1String("http://")))
        return 7;
    if (hasPrefixAt(text, at, QLatin1String("www.")))
        return 4;
    return 0;
}

// The candidate's length once trailing punctuation and unbalanced closers are dropped. The
// brackets are counted once over the whole candidate and the counts follow the cut, so a long
// run of closers costs one pass, not one pass per closer.
qsizetype trimmedLength(QStringView candidate)
{
    struct Pair {
        char16_t opener;
        char16_t closer;
        qsizetype opened = 0;
        qsizetype closed = 0;
    };
    Pair pairs[] = {{u'(', u')'}, {u'[', u']'}, {u'{', u'}'}};
    for (const QChar c : candidate) {
        for (Pair &pair : pairs) {
            if (c.unicode() == pair.opener)
                ++pair.opened;
            else if (c.unicode() == pair.closer)
                ++pair.closed;
        }
    }
    qsizetype length = candidate.size();
    while (length > 0) {
        const char16_t last = candidate.at(length - 1).unicode();
        if (last == u'.' || last == u',' || last == u';' || last == u':' || last == u'!'
            || last == u'?' || last == u'\'' || last == u'"') {
            --length;
            continue;
        }
        Pair *closing = nullptr;
        for (Pair &pair : pairs) {
            if (last == pair.closer)
                closing = &pair;
        }
        // Kept when the candidate up to and including it holds no more closers than openers.
        if (!closing || closing->closed <= closing->opened)
            break;
        --closing->closed;
        --length;
    }
    return length;
}

} // namespace

QString LinkSpan::toString() const
{
    return QStringLiteral("LinkSpan(%1..%2 → %3)")
        .arg(QString::number(start), QString::number(end), uri.toString());
}

QList<LinkSpan> findLinks(const QString &text)
{
    QList<LinkSpan> links;
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (at < size) {
        const qsizetype prefix = prefixAt(text, at);
        if (prefix == 0 || (at > 0 && blocksLinkStart(text.at(at - 1)))) {
            ++at;
            continue;
        }
        qsizetype end = at + prefix;
        while (end < size && !endsCandidate(text.at(end)))
            ++end;
        if (end == at + prefix) { // the prefix alone is no candidate
            ++at;
            continue;
        }
        const qsizetype length = trimmedLength(QStringView(text).mid(at, end - at));
        if (length > 0) {
            QString written = text.mid(at, length);
            if (written.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
                written.prepend(QLatin1String("https://"));
            const QUrl uri(written, QUrl::TolerantMode);
            const QString scheme = uri.scheme().toLower();
            if (uri.isValid() && !uri.authority().isEmpty()
                && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                && uri.host().contains(QLatin1Char('.')))
                links.append(LinkSpan{at, at + length, uri});
        }
        at = end;
    }
    return links;
}

} // namespace quillora
