#pragma once
// The avatar uploader of the application: the person picks a photo, the caller frames it, and
// the framed file goes up at once (grant, one streaming PUT, complete), then the server's scan
// is awaited (400 ms doubling to 3 s between asks, while the waits stay under 20 s, on the
// clock). Nothing goes through the durable outbox: an avatar upload cut short is not resumed.
// The purpose ("user_avatar" for the own profile, "chat_avatar" for a group) is fixed here.

#include "core/net/access_token.h"
#include "core/time/clock.h"
#include "features/attachments/data/avatar_uploader.h"
#include "features/attachments/data/upload_transport.h"
#include "features/attachments/domain/attachment.h"

namespace quillora {

class PlatformAttachmentPicker;
class UploadsApi;

namespace avatar_texts {
inline const QString kUnreadable = QStringLiteral("Не удалось прочитать файл");
inline const QString kWrongType = QStringLiteral("Подойдёт JPEG, PNG или WebP");
inline const QString kTooLarge = QStringLiteral("Файл больше 5 МБ");
inline const QString kSessionExpired = QStringLiteral("Сессия истекла");
inline const QString kRefused = QStringLiteral("Такое изображение загрузить нельзя");
inline const QString kNotUploaded = QStringLiteral("Фото не загрузилось");
inline const QString kInterrupted = QStringLiteral("Загрузка прервана");
inline const QString kRejected = QStringLiteral("Изображение не прошло проверку безопасности");
inline const QString kStillProcessing =
    QStringLiteral("Изображение ещё обрабатывается на сервере. Попробуйте ещё раз");
} // namespace avatar_texts

inline const QString kUserAvatarPurpose = QStringLiteral("user_avatar");
inline const QString kChatAvatarPurpose = QStringLiteral("chat_avatar");

class PlatformAvatarUploader final : public AvatarUploader {
public:
    static constexpr qint64 kMaxBytes = 5'000'000;
    static constexpr Duration kFirstPoll = std::chrono::milliseconds(400);
    static constexpr Duration kLongestPoll = std::chrono::seconds(3);
    static constexpr Duration kWaitLimit = std::chrono::seconds(20);

    // Every reference outlives the uploader.
    PlatformAvatarUploader(UploadsApi &api, QString purpose, AccessTokenGetter token,
                           PlatformAttachmentPicker &picker, UploadTransportFactory transports,
                           Clock &clock);

    // The dialog offers JPEG, PNG and WebP only; a chosen file of another type is refused with
    // "Подойдёт JPEG, PNG или WebP" before the framing step sees it.
    QCoro::Task<std::optional<AvatarUpload>> pickAndUpload(Frame frame,
                                                           Progress onProgress) override;
    // Never raises for the failures of the uploads service, the transport or the scan: they
    // come back as `error`.
    QCoro::Task<AvatarUpload> upload(PickedFile file, Progress onProgress);

    const QString &purpose() const { return m_purpose; }

private:
    QCoro::Task<Attachment> awaitScan(Attachment attachment, QString token);

    UploadsApi &m_api;
    QString m_purpose;
    AccessTokenGetter m_token;
    PlatformAttachmentPicker &m_picker;
    UploadTransportFactory m_transports;
    Clock &m_clock;
};

} // namespace quillora
