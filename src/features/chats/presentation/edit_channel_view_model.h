#pragma once
// The edit-group form: the photo (picked, framed in the avatar editor and uploaded at once,
// or removed), the title (required after trimming, at most 100) and the description (at most
// 500). It saves nothing itself: it closes with its result, and an uploaded photo takes
// effect only when the caller saves it. EditChannelDialog.qml lays it out.

#include "features/attachments/data/avatar_uploader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace quillora {

inline constexpr int kGroupTitleMaxLength = 100;
inline constexpr int kGroupDescriptionMaxLength = 500;

namespace edit_channel_texts {
inline const QString kUploaded = QStringLiteral("Фото загружено — сохраните, чтобы применить");
inline const QString kHint = QStringLiteral("PNG, JPEG или WebP, до 5 МБ");
inline const QString kUploadFailed = QStringLiteral("Не удалось загрузить фото");
} // namespace edit_channel_texts

struct EditChannelResult {
    QString title;       // trimmed, never empty
    QString description; // trimmed, may be empty
    std::optional<QString> avatarAttachmentId;
    bool removeAvatar = false;
    QVariantMap toVariant() const;
    // None unless the answer holds a title that is not blank.
    static std::optional<EditChannelResult> fromVariant(const QVariant &value);
    bool operator==(const EditChannelResult &) const = default;
};

class EditChannelViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString initialTitle READ initialTitle CONSTANT)
    Q_PROPERTY(bool hasUploader READ hasUploader CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(bool uploaded READ uploaded NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(int titleLimit READ titleLimit CONSTANT)
    Q_PROPERTY(int descriptionLimit READ descriptionLimit CONSTANT)

public:
    EditChannelViewModel(QString title, QString description, std::optional<QString> avatarUrl,
                         AvatarUploader *uploader, AvatarUploader::Frame frame,
                         QObject *parent = nullptr);
    ~EditChannelViewModel() override;

    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    const QString &description() const { return m_description; }
    void setDescription(const QString &description);
    const QString &initialTitle() const { return m_initialTitle; }
    bool hasUploader() const { return m_uploader != nullptr; }
    QString avatarUrl() const { return m_avatarUrl.value_or(QString()); }
    bool uploaded() const { return m_uploadedId.has_value(); }
    bool uploading() const { return m_uploading; }
    bool hasPhoto() const { return uploaded() || m_avatarUrl.has_value(); }
    QString statusLine() const;
    bool statusIsError() const { return m_photoError.has_value(); }
    bool canSave() const;
    int titleLimit() const { return kGroupTitleMaxLength; }
    int descriptionLimit() const { return kGroupDescriptionMaxLength; }
    const std::optional<QString> &photoError() const { return m_photoError; }

    Q_INVOKABLE void pickPhoto();
    QCoro::Task<> runPickPhoto();
    Q_INVOKABLE void removePhoto();
    EditChannelResult resultValue() const;
    // {"title", "description", "avatarAttachmentId" (null for none), "removeAvatar"}.
    Q_INVOKABLE QVariantMap result() const { return resultValue().toVariant(); }
    // The form closed: an answer still coming changes nothing.
    void dispose();

signals:
    void changed();

private:
    QString m_initialTitle;
    QString m_title;
    QString m_description;
    std::optional<QString> m_avatarUrl;
    AvatarUploader *m_uploader;
    AvatarUploader::Frame m_frame;
    std::optional<QString> m_uploadedId;
    bool m_removed = false;
    bool m_uploading = false;
    std::optional<QString> m_photoError;
    bool m_disposed = false;
};

} // namespace quillora
