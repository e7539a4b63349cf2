/*
 * Holds the edit form's texts and photo state and turns them into a trimmed result. One upload
 * runs at a time: pickPhoto starts the coroutine, which awaits the uploader and then records a new
 * attachment or an error. Meanwhile canSave is false and removePhoto does nothing. After dispose,
 * a late answer is dropped.
 */
#include "features/chats/presentation/edit_channel_view_model.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"

#include <QDebug>
#include <QPointer>

#include <exception>

namespace quillora {

QVariantMap EditChannelResult::toVariant() const
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("description"), description},
            {QStringLiteral("avatarAttachmentId"),
             avatarAttachmentId ? QVariant(*avatarAttachmentId) : QVariant()},
            {QStringLiteral("removeAvatar"), removeAvatar}};
}

std::optional<EditChannelResult> EditChannelResult::fromVariant(const QVariant &value)
{
    if (!value.canConvert<QVariantMap>())
        return std::nullopt;
    const QVariantMap map = value.toMap();
    EditChannelResult result;
    result.title = trimUnicode(map.value(QStringLiteral("title")).toString());
    // A missing title key reads as an empty string, so it is rejected like a blank title.
    if (result.title.isEmpty())
        return std::nullopt;
    result.description = trimUnicode(map.value(QStringLiteral("description")).toString());
    const QVariant id = map.value(QStringLiteral("avatarAttachmentId"));
    // Invalid, null and empty ids all mean no new photo, which matches the invalid QVariant that
    // toVariant writes for none.
    if (id.isValid() && !id.isNull() && !id.toString().isEmpty())
        result.avatarAttachmentId = id.toString();
    result.removeAvatar = map.value(QStringLiteral("removeAvatar")).toBool();
    return result;
}

// m_initialTitle is declared before m_title, so it copies `title` before the move empties it;
// swapping the two members would break this.
EditChannelViewModel::EditChannelViewModel(QString title, QString description,
                                           std::optional<QString> avatarUrl,
                                           AvatarUploader *uploader, AvatarUploader::Frame frame,
                                           QObject *parent)
    : QObject(parent), m_initialTitle(title), m_title(std::move(title)),
      m_description(std::move(description)), m_uploader(uploader), m_frame(std::move(frame))
{
    // A blank URL is kept as none, otherwise hasPhoto would report a photo.
    if (avatarUrl && !avatarUrl->trimmed().isEmpty())
        m_avatarUrl = avatarUrl->trimmed();
}

EditChannelViewModel::~EditChannelViewModel()
{
    dispose();
}

void EditChannelViewModel::dispose()
{
    m_disposed = true;
}

void EditChannelViewModel::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit changed();
}

void EditChannelViewModel::setDescription(const QString &description)
{
    if (description == m_description)
        return;
    m_description = description;
    emit changed();
}

QString EditChannelViewModel::statusLine() const
{
    // An error wins over an earlier success: after a failed second pick the first upload is kept,
    // but the line shows the failure.
    if (m_photoError)
        return *m_photoError;
    if (uploaded())
        return edit_channel_texts::kUploaded;
    return edit_channel_texts::kHint;
}

bool EditChannelViewModel::canSave() const
{
    return !trimUnicode(m_title).isEmpty() && !m_uploading;
}

void EditChannelViewModel::pickPhoto()
{
    spawn(runPickPhoto(), "group photo upload");
}

QCoro::Task<> EditChannelViewModel::runPickPhoto()
{
    if (m_disposed || !m_uploader || m_uploading)
        co_return;
    // Set before the first suspension, so a second call during the upload returns early.
    m_uploading = true;
    m_photoError.reset();
    emit changed();
    // The form can be destroyed while the upload is awaited; this guard becomes null then.
    QPointer self(this);
    AvatarUploader *uploader = m_uploader;
    std::optional<AvatarUpload> answer;
    bool raised = false;
    try {
        answer = co_await uploader->pickAndUpload(m_frame, {});
    } catch (const std::exception &failure) {
        qWarning("uploading a group picture failed: %s", failure.what());
        raised = true;
    }
    // `self` is tested first because reading m_disposed on a destroyed object would be invalid.
    if (!self || m_disposed)
        co_return;
    if (raised) {
        m_photoError = edit_channel_texts::kUploadFailed;
    } else if (answer && answer->error) {
        m_photoError = *answer->error;
    } else if (answer && answer->attachmentId) {
        // A new upload cancels an earlier removal, and removePhoto clears the id in turn, so a
        // result never carries both. An answer with neither error nor id leaves the photo as it
        // was.
        m_uploadedId = *answer->attachmentId;
        m_removed = false;
        m_avatarUrl.reset();
    }
    m_uploading = false;
    emit changed();
}

void EditChannelViewModel::removePhoto()
{
    if (m_disposed || m_uploading)
        return;
    m_removed = true;
    m_uploadedId.reset();
    m_avatarUrl.reset();
    m_photoError.reset();
    emit changed();
}

EditChannelResult EditChannelViewModel::resultValue() const
{
    return {trimUnicode(m_title), trimUnicode(m_description), m_uploadedId, m_removed};
}

} // namespace quillora

#include "moc_edit_channel_view_model.cpp"
