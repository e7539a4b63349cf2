/*
 * Assembles what a REST request needs and reads what comes back. On the way out, identifiers are
 * encoded by apiPath, and apiUrl joins the finished path to the base without encoding it again. On
 * the way in, bytes become JSON, and an error body yields its code or none.
 */
#include "core/net/api_conventions.h"

#include <QStringDecoder>

#include <stdexcept>

namespace quillora {

HttpHeaders apiHeaders(const ApiHeaderOptions &options)
{
    HttpHeaders headers{{kClientContractHeader, kClientContractVersion}};
    if (options.bearerToken)
        addBearer(headers, *options.bearerToken);
    if (options.acceptJson)
        addAcceptJson(headers);
    if (options.jsonBody)
        addJsonContentType(headers, *options.jsonBody);
    return headers;
}

void addBearer(HttpHeaders &headers, const QString &sessionToken)
{
    headers.set("Authorization", "Bearer " + sessionToken.toUtf8());
}

void addAcceptJson(HttpHeaders &headers)
{
    headers.set("Accept", "application/json");
}

void addJsonContentType(HttpHeaders &headers, JsonContentType type)
{
    headers.set("Content-Type", type == JsonContentType::Utf8 ? "application/json; charset=utf-8"
                                                              : "application/json");
}

InvalidPathSegmentException::InvalidPathSegmentException()
    : std::invalid_argument("identifier cannot be a path segment (empty, \".\" or \"..\")")
{
}

QString encodePathSegment(const QString &identifier)
{
    // Dots are unreserved, so percent-encoding would leave "." and ".." as they are.
    if (identifier.isEmpty() || identifier == u"." || identifier == u"..")
        throw InvalidPathSegmentException();
    return QString::fromLatin1(QUrl::toPercentEncoding(identifier));
}

// Refuses the same three values as encodePathSegment, so a true result means that call will not
// throw InvalidPathSegmentException; keep the two in step.
bool isUsablePathSegment(const QString &identifier)
{
    return !identifier.isEmpty() && identifier != QLatin1String(".")
        && identifier != QLatin1String("..");
}

QString apiPath(QStringView pattern, std::initializer_list<QString> identifiers)
{
    QString path;
    path.reserve(pattern.size() + 32);
    auto next = identifiers.begin();
    qsizetype from = 0;
    // With "/v1/chats/{}/messages" and "a/b", the hole is at 10: "/v1/chats/" is copied, "a%2Fb"
    // appended, and `from` becomes 12. The next search finds no hole, and "/messages" is added
    // after the loop.
    for (;;) {
        const qsizetype hole = pattern.indexOf(u"{}", from);
        if (hole < 0)
            break;
        if (next == identifiers.end())
            throw std::invalid_argument("apiPath: fewer identifiers than placeholders");
        path += pattern.mid(from, hole - from);
        path += encodePathSegment(*next++);
        from = hole + 2;
    }
    if (next != identifiers.end())
        throw std::invalid_argument("apiPath: more identifiers than placeholders");
    path += pattern.mid(from);
    return path;
}

QUrl apiUrl(const QUrl &baseUrl, const QString &path, const QueryItems &query)
{
    QByteArray text = baseUrl.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    // A base ending in "/" would otherwise give a double slash before a path that starts with one.
    while (text.endsWith('/'))
        text.chop(1);
    text += path.toUtf8();
    if (!query.isEmpty()) {
        text += '?';
        bool first = true;
        for (const auto &[key, value] : query) {
            if (!first)
                text += '&';
            first = false;
            // Encoding both sides keeps a "&" or "=" inside a value from splitting the query:
            // "a&b" becomes "a%26b".
            text += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
    }
    // The text is already encoded, so it is parsed as such; StrictMode gives an invalid QUrl for
    // malformed text instead of repairing it.
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QString httpFailureDetail(const QString &where, int status, const std::optional<QString> &code)
{
    // One arg() call: a path holds percent escapes ("%2F") that a second call would fill.
    QString detail = QStringLiteral("%1 failed with HTTP %2").arg(where, QString::number(status));
    if (code)
        detail += QStringLiteral(" (") + *code + QLatin1Char(')');
    return detail;
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error, rather than a remainder kept for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> errorCodeOf(const Json &body)
{
    const Json *error = findMember(body, "error");
    if (!error || !error->is_object())
        return std::nullopt;
    return scalarAsText(findMember(*error, "code"));
}

std::optional<QString> errorCodeOf(const QByteArray &body)
{
    try {
        return errorCodeOf(decodeJsonObject(body));
    } catch (const FormatException &) {
        return std::nullopt;
    }
}

Json decodeReplyObject(const QByteArray &body)
{
    if (body.isEmpty())
        return parseJson(body); // no JSON at all: the parser's own complaint
    return decodeJsonObject(body);
}

bool isCredentialFresh(Instant expiresAt, Instant now, Duration margin)
{
    // With a margin of 30 s at 12:00:00, an expiry of 12:00:30 is no longer fresh, while 12:00:31
    // is.
    return expiresAt > now + margin;
}

} // namespace quillora
