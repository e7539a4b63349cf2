#pragma once
// A completed HTTP exchange, whatever its status code.

#include "core/net/http_headers.h"

#include <QByteArray>

namespace quillora {

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status < 300; }
};

} // namespace quillora
