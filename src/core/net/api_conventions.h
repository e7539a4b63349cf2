#pragma once
// The conventions every REST client of the workspace server follows, in one place: the header
// map each request starts from, request URLs built from the base URL with identifiers encoded
// as single path segments and query items in the caller's order, the error code of an error
// body, JSON object replies, and the freshness test of short-lived credentials.

#include "core/json/json.h"
#include "core/net/http_headers.h"
#include "core/net/http_response.h"
#include "core/time/instant.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <utility>

namespace quillora {

inline constexpr char kClientContractHeader[] = "X-Quillora-Client-Contract";
inline constexpr char kClientContractVersion[] = "1";
inline constexpr char kWorkspaceIdHeader[] = "X-Workspace-Id";

enum class JsonContentType {
    Plain, // "application/json"
    Utf8,  // "application/json; charset=utf-8"
};

struct ApiHeaderOptions {
    std::optional<QString> bearerToken;           // Authorization: Bearer <token>
    bool acceptJson = false;                      // Accept: application/json
    std::optional<JsonContentType> jsonBody;      // Content-Type of a JSON body
};

// X-Quillora-Client-Contract: 1 first, then Authorization, Accept and Content-Type as asked.
HttpHeaders apiHeaders(const ApiHeaderOptions &options = {});
void addBearer(HttpHeaders &headers, const QString &sessionToken);
void addAcceptJson(HttpHeaders &headers);
void addJsonContentType(HttpHeaders &headers, JsonContentType type = JsonContentType::Plain);

// An identifier that cannot stand as one path segment: empty, "." or "..". Those would change
// which resource a path names (".." climbs a level), so they are refused rather than encoded.
// REST clients turn it into their own failure; the identifier itself is not in the text.
class InvalidPathSegmentException : public std::invalid_argument {
public:
    InvalidPathSegmentException();
};

// Percent-encodes everything but the unreserved characters (letters, digits, "-._~"), so an
// identifier stays one path segment whatever it contains ("a/b" -> "a%2Fb"). Throws
// InvalidPathSegmentException for "", "." and "..".
QString encodePathSegment(const QString &identifier);

// Whether an identifier from outside may stand as one path segment at all: not empty, and not
// "." or "..", which a server or proxy may resolve as a step up the path however encoded.
bool isUsablePathSegment(const QString &identifier);

// Fills each "{}" of `pattern`, in order, with the next identifier encoded as one segment:
// apiPath(u"/v1/chats/{}/messages", {chatId}). A count that does not match is a programming
// error (std::invalid_argument); a refused identifier raises InvalidPathSegmentException.
QString apiPath(QStringView pattern, std::initializer_list<QString> identifiers);

using QueryItems = QList<std::pair<QString, QString>>;

// The base URL followed by `path` (already encoded, from apiPath), then the query items in the
// given order, keys and values fully percent-encoded ("+" stays a plus, never a blank).
QUrl apiUrl(const QUrl &baseUrl, const QString &path, const QueryItems &query = {});

// The technical detail of a refused request: "<where> failed with HTTP <status>", then
// " (<code>)" when the reply named an error code. `where` is the path, or the method and the
// path. The reply body is never quoted: it may carry personal data.
QString httpFailureDetail(const QString &where, int status, const std::optional<QString> &code);

// The body as strict UTF-8; none when the bytes are not valid UTF-8.
std::optional<QString> strictUtf8(const QByteArray &bytes);

// The "code" of the "error" object of an error body, as text when it is not a string; none when
// the body is not such an object (malformed or oversized bodies included).
std::optional<QString> errorCodeOf(const QByteArray &body);
std::optional<QString> errorCodeOf(const Json &body);

// The response body as one JSON object of at most 1 MiB (see decodeJsonObject in core/json).
inline Json decodeJsonObject(const HttpResponse &response)
{
    return decodeJsonObject(response.body);
}

// A reply body that must be one JSON object of at most 1 MiB: as decodeJsonObject, except that
// an empty body is malformed too (FormatException with the parser's complaint).
Json decodeReplyObject(const QByteArray &body);

// True when `expiresAt` lies strictly after `now` + `margin`.
bool isCredentialFresh(Instant expiresAt, Instant now, Duration margin);

} // namespace quillora
