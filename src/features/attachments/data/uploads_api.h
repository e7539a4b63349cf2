#pragma once
// The uploads service of the workspace server: ask for an upload grant (or recover the
// attachment that already exists under a client-chosen identifier), then report the upload
// complete. The token is passed on every call; the client keeps none. Every failure is an
// UploadsApiException (uploads_api_exception.h).

#include "features/attachments/data/upload_grant.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quillora {

inline const QString kMessageAttachmentPurpose = QStringLiteral("message_attachment");

class UploadsApi {
public:
    virtual ~UploadsApi() = default;

    virtual QCoro::Task<UploadCreateResult> createOrRecover(std::optional<QString> attachmentId,
                                                            QString fileName, QString contentType,
                                                            qint64 size, QString purpose,
                                                            QString token) = 0;
    // The create call without an identifier, for callers that upload at once and never recover;
    // a recovered answer is refused ("Загрузка уже завершена").
    virtual QCoro::Task<UploadGrant> createGrant(QString contentType, QString fileName,
                                                 QString token, qint64 size,
                                                 QString purpose = kMessageAttachmentPurpose) = 0;
    virtual QCoro::Task<Attachment> complete(QString attachmentId, QString token) = 0;
};

} // namespace quillora
