#pragma once
// One prepared HTTP request, as a value.

#include "core/net/http_abort_signal.h"
#include "core/net/http_headers.h"

#include <QByteArray>
#include <QUrl>

#include <memory>

namespace quillora {

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Fired by whoever gives up on the request (a time limit); the client then aborts it.
    std::shared_ptr<HttpAbortSignal> abortSignal;
};

} // namespace quillora
