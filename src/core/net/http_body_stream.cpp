#include "core/net/http_body_stream.h"

#include "core/net/http_client_exception.h"

namespace quillora {

QCoro::Task<std::optional<QByteArray>> BufferedBodyStream::next()
{
    if (m_done || m_body.isEmpty()) {
        m_done = true;
        co_return std::nullopt;
    }
    m_done = true;
    QByteArray piece = std::exchange(m_body, QByteArray());
    co_return piece;
}

QCoro::Task<> drainBody(HttpBodyStream &body)
{
    try {
        while (co_await body.next()) {
        }
    } catch (const HttpClientException &) {
        body.cancel();
    }
}

} // namespace quillora
