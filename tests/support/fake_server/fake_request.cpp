/*
 * Implements lookups on a received request, builders for common responses, and the path matching
 * and small parsers used around them. Matching works on segments that were split before they were
 * decoded, so an encoded slash never changes how many segments a path has. The parsers report bad
 * input as an empty optional or a fallback instead of throwing.
 */
#include "fake_request.h"

namespace quillora::test {

QByteArray FakeRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool FakeRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : headers) {
        if (QByteArrayView(entry.first).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<QString> FakeRequest::queryValue(const QString &key) const
{
    for (const auto &[name, value] : query) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

const Json &FakeRequest::jsonBody() const
{
    // Static, so the returned reference outlives this call when the request carries no JSON.
    static const Json empty = Json::object();
    return json ? *json : empty;
}

FakeResponse FakeResponse::json(const Json &body, int status)
{
    FakeResponse response;
    response.status = status;
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    response.body = writeCompactBytes(body);
    return response;
}

FakeResponse FakeResponse::text(const QByteArray &body, int status, const QByteArray &contentType)
{
    FakeResponse response;
    response.status = status;
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    response.body = body;
    return response;
}

FakeResponse FakeResponse::noContent(int status)
{
    FakeResponse response;
    response.status = status;
    return response;
}

FakeResponse FakeResponse::error(int status, const std::optional<QString> &code)
{
    if (!code)
        return noContent(status);
    return errorJson(status, Json{{"code", toStd(*code)}});
}

FakeResponse FakeResponse::errorJson(int status, const Json &errorObject)
{
    return json(Json{{"error", errorObject}}, status);
}

FakeResponse FakeResponse::redirect(const QUrl &location, int status)
{
    FakeResponse response;
    response.status = status;
    response.headers.append(std::pair<QByteArray, QByteArray>("Location", location.toEncoded()));
    return response;
}

FakeResponse &FakeResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append(std::pair(name, value));
    return *this;
}

// Walks pattern and segments in step. For example, "/v1/chats/:id" against [v1, chats, a/b]
// captures id as "a/b". Captures reach params only on a full match, so a failed attempt leaves the
// caller's hash untouched.
bool matchPathPattern(const QString &pattern, const QStringList &segments,
                      QHash<QString, QString> *params)
{
    // Splitting an empty string would give one empty part, so the root pattern is handled apart:
    // it has no parts and matches only a path without segments.
    const QStringList parts = pattern == QLatin1String("/") || pattern.isEmpty()
                                  ? QStringList()
                                  : pattern.mid(pattern.startsWith(u'/') ? 1 : 0).split(u'/');
    QHash<QString, QString> captured;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (part == QLatin1String("*") && i == parts.size() - 1) {
            if (params)
                *params = captured;
            return true;
        }
        if (i >= segments.size())
            return false;
        if (part.startsWith(u':'))
            captured.insert(part.mid(1), segments[i]);
        else if (part != segments[i])
            return false;
    }
    // Catches paths longer than the pattern, such as [v1, chats] against "/v1".
    if (parts.size() != segments.size())
        return false;
    if (params)
        *params = captured;
    return true;
}

std::optional<QString> jsonBodyText(const FakeRequest &request, const char *key)
{
    const Json *value = findMember(request.jsonBody(), key);
    // The type is tested first because get_ref throws when the value is not a string.
    if (!value || !value->is_string())
        return std::nullopt;
    return toQString(value->get_ref<const std::string &>());
}

// With the prefix "p", "p12" gives 12, while "p-1" and a bare "p" give none.
std::optional<qint64> cursorNumber(const QString &cursor, QLatin1StringView prefix)
{
    if (!cursor.startsWith(prefix))
        return std::nullopt;
    bool ok = false;
    const qint64 value = cursor.mid(prefix.size()).toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

int limitOf(const FakeRequest &request, int fallback)
{
    bool ok = false;
    // A missing item becomes an empty string, which does not convert, so absent, malformed, zero
    // and negative limits all end in the fallback.
    const int limit = request.queryValue(QStringLiteral("limit")).value_or(QString()).toInt(&ok);
    return ok && limit > 0 ? limit : fallback;
}

std::optional<FakeRequest> parseHttpHead(const QByteArray &data, int port)
{
    // Until the blank line has arrived the caller gets none and can try again with more data.
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> lines = data.left(end).split('\n');
    // value() yields an empty array for a missing part, so a short request line gives empty fields
    // rather than an out-of-range access.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    FakeRequest request;
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    request.rawPath = question < 0 ? target : target.left(question);
    request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
    request.path = QUrl::fromPercentEncoding(request.rawPath);
    if (request.rawPath != "/") {
        for (const QByteArray &segment : request.rawPath.mid(1).split('/'))
            request.segments.append(QUrl::fromPercentEncoding(segment));
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Only the first colon separates, so "Host: a:80" keeps the value "a:80". Lines with no
        // colon, or with nothing before it, are skipped.
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    request.connectionPort = port;
    return request;
}

} // namespace quillora::test
