#include "features/attachments/presentation/avatar_image_provider.h"

#include "core/async/spawn.h"
#include "ui/kit/avatar_rules.h"
#include "features/attachments/presentation/attachments_scope.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QThreadPool>

#include <memory>

namespace quillora {

namespace {

class AvatarImageResponse;

// What the reader thread's response and the UI and pool threads share. The response may be
// deleted by Qt at any time after it finished; `response` is cleared then. A cancelled response
// still finishes (with no picture): the engine deletes a response only once it has finished, so
// one left unfinished would never be freed.
struct AvatarRequest {
    QMutex mutex;
    AvatarImageResponse *response = nullptr;
    bool cancelled = false;
    QString url;
    QSize size;
};

class AvatarImageResponse : public QQuickImageResponse {
public:
    explicit AvatarImageResponse(std::shared_ptr<AvatarRequest> request) : m_request(std::move(request))
    {
        QMutexLocker lock(&m_request->mutex);
        m_request->response = this;
    }
    ~AvatarImageResponse() override
    {
        QMutexLocker lock(&m_request->mutex);
        m_request->response = nullptr;
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    void cancel() override
    {
        QMutexLocker lock(&m_request->mutex);
        m_request->cancelled = true;
    }

    // Finishes with `image` (null for a failure); called with the request's mutex held.
    void finishWith(const QImage &image)
    {
        m_image = image;
        emit finished();
    }

private:
    std::shared_ptr<AvatarRequest> m_request;
    QImage m_image;
};

void deliver(const std::shared_ptr<AvatarRequest> &request, const QImage &image)
{
    QMutexLocker lock(&request->mutex);
    if (request->response)
        request->response->finishWith(image);
}

bool cancelled(const std::shared_ptr<AvatarRequest> &request)
{
    QMutexLocker lock(&request->mutex);
    return request->cancelled || !request->response;
}

void decodeOnPool(std::shared_ptr<AvatarRequest> request, QByteArray bytes)
{
    QThreadPool::globalInstance()->start([request = std::move(request), bytes = std::move(bytes)] {
        if (cancelled(request))
            return deliver(request, {});
        QImage image;
        if (!image.loadFromData(bytes))
            return deliver(request, {});
        deliver(request, circularCover(image, request->size));
    });
}

QCoro::Task<> fetchOnUiThread(QPointer<AttachmentsScope> scope, std::shared_ptr<AvatarRequest> request)
{
    if (cancelled(request)) {
        deliver(request, {});
        co_return;
    }
    QByteArray bytes;
    try {
        bytes = co_await fetchThroughScope(scope.data(), request->url);
    } catch (const std::exception &) {
        // No session, no scope or a failed download: the initials stay.
        deliver(request, {});
        co_return;
    }
    decodeOnPool(std::move(request), std::move(bytes));
}

} // namespace

AvatarImageProvider::AvatarImageProvider(AttachmentsScope *scope)
    : m_uiThread(new QObject), m_scope(scope)
{
}

AvatarImageProvider::~AvatarImageProvider()
{
    delete m_uiThread;
}

QQuickImageResponse *AvatarImageProvider::requestImageResponse(const QString &id,
                                                               const QSize &requestedSize)
{
    auto request = std::make_shared<AvatarRequest>();
    request->size = requestedSize;
    auto *response = new AvatarImageResponse(request);
    const std::optional<QString> url = avatarUrlFromImageId(id);
    request->url = url.value_or(QString());
    QPointer<AttachmentsScope> scope = m_scope;
    // Answered later even when the id is not ours, so every response finishes the same way.
    QMetaObject::invokeMethod(
        m_uiThread,
        [scope, request, known = url.has_value()] {
            if (known)
                spawn(fetchOnUiThread(scope, request), "avatar picture");
            else
                deliver(request, {});
        },
        Qt::QueuedConnection);
    return response;
}

void installAvatarImages(QQmlEngine &engine, AttachmentsScope *scope)
{
    const QString id = QString::fromLatin1(kAvatarImageProvider);
    engine.removeImageProvider(id);
    engine.addImageProvider(id, new AvatarImageProvider(scope));
}

} // namespace quillora
