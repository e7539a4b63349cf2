#pragma once
// UploadsApi over HTTP: POST /v1/uploads and POST /v1/uploads/{id}/complete through the
// workspace-scoped client, each bounded to 20 s.
//
// Reply precedence: the call's own status checks first (create: 400 refused; complete: 404 and
// 409 not verified), then 401 (session invalid), then the error code "attachment_unavailable",
// then 200/201 read as a JSON object, then any other status as a failure retryable for 408, 429
// and 5xx, with the Retry-After span.

#include "core/time/clock.h"
#include "features/attachments/data/uploads_api.h"

#include <QUrl>

namespace quillora {

class HttpClient;
struct HttpResponse;

class HttpUploadsApi final : public UploadsApi {
public:
    HttpUploadsApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    QCoro::Task<UploadCreateResult> createOrRecover(std::optional<QString> attachmentId,
                                                    QString fileName, QString contentType,
                                                    qint64 size, QString purpose,
                                                    QString token) override;
    QCoro::Task<UploadGrant> createGrant(QString contentType, QString fileName, QString token,
                                         qint64 size,
                                         QString purpose = kMessageAttachmentPurpose) override;
    QCoro::Task<Attachment> complete(QString attachmentId, QString token) override;

private:
    QCoro::Task<HttpResponse> post(QString path, QByteArray body, QString token,
                                   QString context);

    QUrl m_baseUrl;
    HttpClient &m_client;
    Clock &m_clock;
};

// The Retry-After header of a reply: whole seconds, or an ISO-8601 instant as the span until
// then (at most one day, zero when past); none when absent, empty or neither form.
std::optional<Duration> uploadsRetryAfter(const QByteArray &header, Instant now);

// A reply body for diagnostics that may show it: trimmed UTF-8, "<empty>" when nothing is left,
// cut to 300 characters followed by "…", "<N bytes>" when not UTF-8.
QString uploadsBodyExcerpt(const QByteArray &body);

} // namespace quillora
