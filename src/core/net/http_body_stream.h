#pragma once
// The body of a response read piece by piece, for callers that bound a body while it arrives
// (file downloads) instead of receiving it whole.

#include <QByteArray>
#include <QCoroTask>

#include <optional>

namespace quillora {

class HttpBodyStream {
public:
    virtual ~HttpBodyStream() = default; // dropping a stream stops what is left of the exchange

    // The next piece of the body, none once it has ended (or after cancel). Raises
    // HttpClientException when the exchange fails midway.
    virtual QCoro::Task<std::optional<QByteArray>> next() = 0;
    // Stops the exchange; nothing more is read.
    virtual void cancel() = 0;
};

// A body that is already whole, handed out as one piece.
class BufferedBodyStream final : public HttpBodyStream {
public:
    explicit BufferedBodyStream(QByteArray body) : m_body(std::move(body)) {}
    QCoro::Task<std::optional<QByteArray>> next() override;
    void cancel() override { m_done = true; }

private:
    QByteArray m_body;
    bool m_done = false;
};

// Reads the rest of the body and throws it away; a read failure ends the draining quietly.
QCoro::Task<> drainBody(HttpBodyStream &body);

} // namespace quillora
