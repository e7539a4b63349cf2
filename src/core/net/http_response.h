#pragma once
// A completed HTTP exchange, whatever its status code.

#include "core/net/http_body_stream.h"
#include "core/net/http_headers.h"

#include <QByteArray>

#include <memory>

namespace quillora {

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status < 300; }
};

// The status and headers of an exchange whose body is still arriving.
struct HttpStreamedResponse {
    int status = 0;
    HttpHeaders headers;
    std::shared_ptr<HttpBodyStream> body; // shared: results travel through copyable completers
};

} // namespace quillora
