#pragma once
// What the fake workspace server hands to a route handler, and what a handler answers.

#include "core/json/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

namespace quillora::test {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;
using QueryList = QList<std::pair<QString, QString>>;

// One request as the server received it. Also the entry of the request log.
struct FakeRequest {
    QByteArray method;          // "GET", "POST", ...
    QString path;               // decoded path ("/v1/chats/a/b" for "/v1/chats/a%2Fb")
    QByteArray rawPath;         // the path as sent, still percent-encoded
    QStringList segments;       // the path split at its literal "/", each segment decoded
    QueryList query;            // decoded query items in the order sent ("+" reads as a blank)
    QByteArray rawQuery;        // the query as sent
    HeaderList headers;         // in the order Qt's HTTP server reports them
    QByteArray body;
    std::optional<Json> json;   // the body parsed as JSON, when it is JSON
    QHash<QString, QString> params; // ":name" captures of the matched route pattern
    int connectionPort = 0;     // client-side port of the TCP connection that carried it

    // First value of a header (name case-insensitive), empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // First value of a query item, none when absent.
    std::optional<QString> queryValue(const QString &key) const;
    QString param(const QString &name) const { return params.value(name); }
    // The JSON body, or an empty object when there is none.
    const Json &jsonBody() const;
};

// The answer of a handler. Content-Length is always added by the server.
struct FakeResponse {
    int status = 200;
    HeaderList headers;
    QByteArray body;

    static FakeResponse json(const Json &body, int status = 200);
    static FakeResponse text(const QByteArray &body, int status = 200,
                             const QByteArray &contentType = "text/plain; charset=utf-8");
    static FakeResponse noContent(int status = 204);
    // {"error":{"code":<code>}}; a code of none gives an empty body.
    static FakeResponse error(int status, const std::optional<QString> &code);
    // An error body with a code that is not a string ({"error":{"code":42}}).
    static FakeResponse errorJson(int status, const Json &errorObject);
    static FakeResponse redirect(const QUrl &location, int status = 302);

    FakeResponse &withHeader(const QByteArray &name, const QByteArray &value);
};

// Matches `pattern` against the decoded segments of a path: literal segments compare exactly,
// ":name" takes one segment, a final "*" takes the rest (also nothing). Fills `params`.
bool matchPathPattern(const QString &pattern, const QStringList &segments,
                      QHash<QString, QString> *params = nullptr);

// --- small readers the route files share
// A string member of the JSON body; none when absent or of another type.
std::optional<QString> jsonBodyText(const FakeRequest &request, const char *key);
// "<prefix><number>" -> number; none for anything else (a negative number included).
std::optional<qint64> cursorNumber(const QString &cursor, QLatin1StringView prefix);
// The "limit" query item when it is a positive number, else `fallback`.
int limitOf(const FakeRequest &request, int fallback);

// For the fakes that speak HTTP/1.1 over a plain TCP socket: the request line and headers at the
// start of `data` (no body), none until the head is complete.
std::optional<FakeRequest> parseHttpHead(const QByteArray &data, int port);

} // namespace quillora::test
