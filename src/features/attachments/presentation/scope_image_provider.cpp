#include "features/attachments/presentation/scope_image_provider.h"

#include "core/async/spawn.h"
#include "features/attachments/presentation/attachments_scope.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <memory>

namespace quillora {

namespace {

class ScopeImageResponse;

// What the reader thread's response and the UI and pool threads share. The response may be
// deleted by Qt at any time after it finished; `response` is cleared then. A cancelled response
// still finishes (with no picture): the engine deletes a response only once it has finished, so
// one left unfinished would never be freed.
struct ScopeImageRequest {
    QMutex mutex;
    ScopeImageResponse *response = nullptr;
    bool cancelled = false;
    bool reportFailures = false;
    QString url;
    QSize size;
};

class ScopeImageResponse : public QQuickImageResponse {
public:
    explicit ScopeImageResponse(std::shared_ptr<ScopeImageRequest> request)
        : m_request(std::move(request)), m_reportFailures(m_request->reportFailures)
    {
        QMutexLocker lock(&m_request->mutex);
        m_request->response = this;
    }
    ~ScopeImageResponse() override
    {
        QMutexLocker lock(&m_request->mutex);
        m_request->response = nullptr;
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }
    void cancel() override
    {
        QMutexLocker lock(&m_request->mutex);
        m_request->cancelled = true;
    }

    // Finishes with `image` (null for a failure); called with the request's mutex held.
    void finishWith(const QImage &image)
    {
        m_image = image;
        if (image.isNull() && m_reportFailures)
            m_error = QStringLiteral("picture unavailable");
        emit finished();
    }

private:
    std::shared_ptr<ScopeImageRequest> m_request;
    bool m_reportFailures;
    QImage m_image;
    QString m_error;
};

void deliver(const std::shared_ptr<ScopeImageRequest> &request, const QImage &image)
{
    QMutexLocker lock(&request->mutex);
    if (request->response)
        request->response->finishWith(image);
}

bool cancelled(const std::shared_ptr<ScopeImageRequest> &request)
{
    QMutexLocker lock(&request->mutex);
    return request->cancelled || !request->response;
}

void decodeOnPool(std::shared_ptr<ScopeImageRequest> request, QByteArray bytes,
                  ScopeImageProvider::Decode decode)
{
    QThreadPool::globalInstance()->start(
        [request = std::move(request), bytes = std::move(bytes), decode = std::move(decode)] {
            if (cancelled(request))
                return deliver(request, {});
            deliver(request, decode(bytes, request->size));
        });
}

QCoro::Task<> fetchOnUiThread(QPointer<AttachmentsScope> scope,
                              std::shared_ptr<ScopeImageRequest> request,
                              ScopeImageProvider::Decode decode)
{
    if (cancelled(request)) {
        deliver(request, {});
        co_return;
    }
    QByteArray bytes;
    try {
        bytes = co_await fetchThroughScope(scope.data(), request->url);
    } catch (const std::exception &) {
        // No session, no scope or a failed download: the control shows its own fallback.
        deliver(request, {});
        co_return;
    }
    decodeOnPool(std::move(request), std::move(bytes), std::move(decode));
}

} // namespace

ScopeImageProvider::ScopeImageProvider(AttachmentsScope *scope, ParseId parseId, Decode decode,
                                       bool reportFailures)
    : m_uiThread(new QObject), m_scope(scope), m_parseId(std::move(parseId)),
      m_decode(std::move(decode)), m_reportFailures(reportFailures)
{
}

ScopeImageProvider::~ScopeImageProvider()
{
    delete m_uiThread;
}

QQuickImageResponse *ScopeImageProvider::requestImageResponse(const QString &id,
                                                              const QSize &requestedSize)
{
    auto request = std::make_shared<ScopeImageRequest>();
    request->size = requestedSize;
    request->reportFailures = m_reportFailures;
    auto *response = new ScopeImageResponse(request);
    const std::optional<QString> url = m_parseId(id);
    request->url = url.value_or(QString());
    QPointer<AttachmentsScope> scope = m_scope;
    // Answered later even when the id is not ours, so every response finishes the same way.
    QMetaObject::invokeMethod(
        m_uiThread,
        [scope, request, known = url.has_value(), decode = m_decode] {
            if (known)
                spawn(fetchOnUiThread(scope, request, decode), "scoped picture");
            else
                deliver(request, {});
        },
        Qt::QueuedConnection);
    return response;
}

} // namespace quillora
