#pragma once
// Failures of fetching, saving and copying attachment files. Each carries a Russian text that
// screens show as it stands; details are for diagnostics and never hold a signed address's
// query or a token.

#include "core/util/user_facing_exception.h"

namespace quillora {

// A file could not be fetched. `gone` is true when the server said it is not available (HTTP
// 403 or 404), so callers may drop the item from their lists.
class AttachmentDownloadException : public UserFacingException {
public:
    AttachmentDownloadException(QString message, QString detail, bool gone = false)
        : UserFacingException("AttachmentDownloadException", std::move(message),
                              std::move(detail)),
          m_gone(gone)
    {
    }
    // Without a detail ("Файл недоступен" when there is no session to fetch with).
    explicit AttachmentDownloadException(QString message)
        : UserFacingException("AttachmentDownloadException", std::move(message))
    {
    }

    bool gone() const { return m_gone; }

    // What a reader fails with when it has no downloader or no session token.
    static AttachmentDownloadException unavailable()
    {
        return AttachmentDownloadException(QStringLiteral("Файл недоступен"));
    }

private:
    bool m_gone = false;
};

// A file could not be written; the detail is the file system's reason.
class AttachmentSaveException : public UserFacingException {
public:
    explicit AttachmentSaveException(QString detail)
        : UserFacingException("AttachmentSaveException", QStringLiteral("Не удалось сохранить файл"),
                              std::move(detail))
    {
    }
};

// An attachment could not be put on the system clipboard.
class AttachmentClipboardException : public UserFacingException {
public:
    explicit AttachmentClipboardException(QString message)
        : UserFacingException("AttachmentClipboardException", std::move(message))
    {
    }

    static AttachmentClipboardException refused()
    {
        return AttachmentClipboardException(QStringLiteral("Система не разрешила скопировать файл"));
    }
    static AttachmentClipboardException failed()
    {
        return AttachmentClipboardException(QStringLiteral("Не удалось скопировать вложение"));
    }
};

} // namespace quillora
