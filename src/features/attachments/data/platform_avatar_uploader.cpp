#include "features/attachments/data/platform_avatar_uploader.h"

#include "features/attachments/data/platform_attachment_picker.h"
#include "features/attachments/data/uploads_api.h"
#include "features/attachments/data/uploads_api_exception.h"

#include <algorithm>

namespace quillora {

namespace {

AvatarUpload failed(const QString &error)
{
    AvatarUpload result;
    result.error = error;
    return result;
}

bool isAllowedType(const QString &mimeType)
{
    const QString type = mimeType.toLower();
    return type == QStringLiteral("image/jpeg") || type == QStringLiteral("image/png")
           || type == QStringLiteral("image/webp");
}

bool isFailed(const Attachment &attachment)
{
    return attachment.status == UploadStatus::failed
           || attachment.scanStatus == ScanStatus::failed;
}

bool isReady(const Attachment &attachment)
{
    return attachment.status == UploadStatus::ready && attachment.scanStatus == ScanStatus::ready;
}

// The dialog is named by the button that opens it: the group form's "Изменить фото", the
// profile's "Изменить фото профиля".
QString dialogTitleFor(const QString &purpose)
{
    return purpose == kChatAvatarPurpose ? QStringLiteral("Изменить фото")
                                         : QStringLiteral("Изменить фото профиля");
}

} // namespace

PlatformAvatarUploader::PlatformAvatarUploader(UploadsApi &api, QString purpose,
                                               AccessTokenGetter token,
                                               PlatformAttachmentPicker &picker,
                                               UploadTransportFactory transports, Clock &clock)
    : m_api(api), m_purpose(std::move(purpose)), m_token(std::move(token)), m_picker(picker),
      m_transports(std::move(transports)), m_clock(clock)
{
}

QCoro::Task<std::optional<AvatarUpload>> PlatformAvatarUploader::pickAndUpload(Frame frame,
                                                                               Progress onProgress)
{
    const QList<PickedFile> picked = co_await m_picker.pickPicture(dialogTitleFor(m_purpose));
    if (picked.isEmpty())
        co_return std::nullopt;
    // The dialog offers pictures only, but a path typed into it (or a platform dialog's "all
    // files") can still bring a video or a document. The framing step would turn whatever it
    // could decode into a PNG and so hide the type, so it is checked here, before framing.
    if (!isAllowedType(picked.first().mimeType))
        co_return std::optional<AvatarUpload>(failed(avatar_texts::kWrongType));
    const std::optional<PickedFile> framed = co_await frame(picked.first());
    if (!framed)
        co_return std::nullopt;
    AvatarUpload result = co_await upload(*framed, std::move(onProgress));
    co_return std::optional<AvatarUpload>(result);
}

QCoro::Task<AvatarUpload> PlatformAvatarUploader::upload(PickedFile file, Progress onProgress)
{
    if (file.locator.isEmpty())
        co_return failed(avatar_texts::kUnreadable);
    if (!isAllowedType(file.mimeType))
        co_return failed(avatar_texts::kWrongType);
    if (file.byteSize > kMaxBytes)
        co_return failed(avatar_texts::kTooLarge);
    const std::optional<QString> token = m_token ? m_token() : std::nullopt;
    if (!token)
        co_return failed(avatar_texts::kSessionExpired);

    try {
        const UploadGrant grant =
            co_await m_api.createGrant(file.mimeType, file.name, *token, file.byteSize, m_purpose);
        const std::shared_ptr<UploadTransport> transport = m_transports();
        UploadProgress progress = [onProgress, total = file.byteSize](qint64 sent) {
            if (onProgress)
                onProgress(sentFraction(sent, total));
        };
        std::exception_ptr putFailure;
        try {
            co_await transport->put(file, grant.headers, std::move(progress), grant.uploadUrl);
        } catch (...) {
            putFailure = std::current_exception();
        }
        // Released whichever way the PUT ended.
        transport->cancel();
        if (putFailure)
            std::rethrow_exception(putFailure);

        const Attachment confirmed = co_await m_api.complete(grant.id, *token);
        const Attachment last = co_await awaitScan(confirmed, *token);
        if (isReady(last)) {
            AvatarUpload result;
            result.attachmentId = last.id;
            result.file = file;
            co_return result;
        }
        // Only a failed upload or scan is a rejection; a server that has not finished in time
        // is asked to be tried again.
        co_return failed(isFailed(last) ? avatar_texts::kRejected : avatar_texts::kStillProcessing);
    } catch (const UploadRefusedException &) {
        co_return failed(avatar_texts::kRefused);
    } catch (const UploadsApiException &failure) {
        co_return failed(failure.message());
    } catch (const UploadCancelledException &) {
        co_return failed(avatar_texts::kInterrupted);
    } catch (const ClearTextUploadException &) {
        co_return failed(ClearTextUploadException::userMessage());
    } catch (const UploadTransportException &failure) {
        co_return failed(failure.retryable() ? avatar_texts::kNotUploaded : avatar_texts::kUnreadable);
    }
}

QCoro::Task<Attachment> PlatformAvatarUploader::awaitScan(Attachment attachment, QString token)
{
    Duration delay = kFirstPoll;
    Duration waited{0};
    while (attachment.scanStatus == ScanStatus::pending && waited < kWaitLimit) {
        co_await m_clock.sleep(delay);
        waited += delay;
        delay = std::min<Duration>(delay * 2, kLongestPoll);
        attachment = co_await m_api.complete(attachment.id, token);
    }
    co_return attachment;
}

} // namespace quillora
