#pragma once
// The one operation every HTTP client offers: send a prepared request, get the complete
// response. A response comes back whatever its status code (redirects included); only a failed
// exchange raises, with the exceptions of core/net/http_client_exception.h (kept apart so that
// the many users of this interface do not parse Qt's network headers).

#include "core/net/http_request.h"
#include "core/net/http_response.h"

#include <QCoroTask>

namespace quillora {

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Raises HttpClientException when the exchange fails; other failures may pass through.
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
    // Completes once the status and headers are in; the body is then read from the stream.
    // The request's abort signal still stops the exchange while the body arrives. By default the
    // whole response is received first and handed out as one piece.
    virtual QCoro::Task<HttpStreamedResponse> sendStreamed(HttpRequest request);
    // Ends the client: requests in flight fail and later sends fail at once.
    virtual void close() {}
};

} // namespace quillora
