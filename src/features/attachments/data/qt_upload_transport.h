#pragma once
// UploadTransport over Qt's network stack: a client of its own per PUT (never the workspace-
// scoped one, so neither the session token nor the workspace header reaches storage), no
// redirects followed, the body streamed from the file in pieces read off the UI thread. A plain
// http address to another computer fails at once with ClearTextUploadException.
//
// Before the PUT the file's size is checked against the size picked: a file that changed since
// fails as unreadable (not retryable) instead of sending a body that disagrees with its
// Content-Length; exactly the declared bytes are sent. Time limits: 20 s until the first piece
// leaves, then 60 s without progress (a piece sent or the answer's head); a lapse is a
// retryable network failure.

#include "core/time/clock.h"
#include "features/attachments/data/upload_transport.h"

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace quillora {

class QtHttpClient;

class QtUploadTransport final : public UploadTransport,
                                public std::enable_shared_from_this<QtUploadTransport> {
public:
    static constexpr Duration kConnectTimeout = std::chrono::seconds(20);
    static constexpr Duration kIdleTimeout = std::chrono::seconds(60);
    static constexpr qint64 kChunkBytes = 256 * 1024;

    // `manager` (not owned) carries the connections; the process-wide one when null.
    explicit QtUploadTransport(Clock &clock, QNetworkAccessManager *manager = nullptr);
    ~QtUploadTransport() override;

    QCoro::Task<> put(PickedFile file, UploadHeaders headers, UploadProgress onProgress,
                      QString uploadUrl) override;
    void cancel() override;

    // Makes a new transport per call.
    static UploadTransportFactory factory(Clock &clock, QNetworkAccessManager *manager = nullptr);

private:
    Clock &m_clock;
    QNetworkAccessManager *m_manager;
    std::shared_ptr<bool> m_cancelled = std::make_shared<bool>(false);
    std::shared_ptr<QtHttpClient> m_client; // the client of the PUT in progress
};

} // namespace quillora
