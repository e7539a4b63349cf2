#pragma once
// One prepared HTTP request, as a value.

#include "core/net/http_abort_signal.h"
#include "core/net/http_headers.h"
#include "core/net/http_upload_body.h"

#include <QByteArray>
#include <QUrl>

#include <memory>

namespace quillora {

// The most of a response body a request takes in by default. Every JSON reply fits in a
// quarter of it (decodeJsonObject refuses more than 1 MiB), so an over-long reply still
// reaches its reader and fails there as the format failure it is; the limit only keeps a
// runaway body from filling memory.
inline constexpr qint64 kDefaultResponseBodyLimit = 4 * 1024 * 1024;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // When set, the body is pulled from here piece by piece instead of `body` (which must be
    // empty), with Content-Length set to its size.
    std::shared_ptr<HttpUploadBody> uploadBody;
    // Fired by whoever gives up on the request (a time limit); the client then aborts it.
    std::shared_ptr<HttpAbortSignal> abortSignal;
    // Enforced while the body arrives: a response announced or grown past it is aborted and
    // fails with HttpBodyTooLargeException.
    qint64 responseBodyLimit = kDefaultResponseBodyLimit;
};

} // namespace quillora
