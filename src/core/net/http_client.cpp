#include "core/net/http_client.h"

namespace quillora {

QCoro::Task<HttpStreamedResponse> HttpClient::sendStreamed(HttpRequest request)
{
    HttpResponse response = co_await send(std::move(request));
    co_return HttpStreamedResponse{response.status, std::move(response.headers),
                                   std::make_shared<BufferedBodyStream>(std::move(response.body))};
}

} // namespace quillora
