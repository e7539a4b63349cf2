// The direct road of the upload tray, used when no durable queue is attached: grant, PUT to
// storage, complete, then waiting for the server's processing, all while `takeForSend` waits.

#include "features/attachments/data/attachment_upload_store.h"

#include "core/async/spawn.h"
#include "features/attachments/data/uploads_api.h"
#include "features/attachments/data/uploads_api_exception.h"

#include <QLoggingCategory>
#include <QPointer>

// The category is defined in attachment_upload_store.cpp, so both roads log under one name.
Q_DECLARE_LOGGING_CATEGORY(lcUploadTray)

namespace quillora {

namespace {

// Scanned, and for pictures and videos past their preview.
bool processingDone(const Attachment &attachment)
{
    // Only pending holds the wait. A failed scan counts as done, and finishProcessed turns it into
    // a rejection.
    if (attachment.scanStatus == ScanStatus::pending)
        return false;
    // Other kinds do not wait for a preview: a document with a finished scan is done even while
    // its preview is pending.
    if ((attachment.isImage() || attachment.isVideo())
        && attachment.previewStatus == PreviewStatus::pending)
        return false;
    return true;
}

} // namespace

// Wraps runDirect and turns its exceptions into a failed entry, so that a send waiting in
// takeDirect always wakes. Catch clauses are tried from top to bottom, so the one for
// std::exception must stay last.
QCoro::Task<> AttachmentUploadStore::uploadDirect(QString clientId)
{
    // Read once and used for every request of this upload, polls included.
    const std::optional<QString> token = currentAccessToken(m_token);
    if (!token) {
        fail(clientId, upload_tray_texts::kNoAccount, true);
        co_return;
    }
    QPointer self(this);
    try {
        co_await runDirect(clientId, *token);
    } catch (const UploadCancelledException &) {
        // Cancelled, or the tray went: nothing is left to tell.
    } catch (const UploadsSessionInvalidException &error) {
        if (self) {
            fail(clientId, error.message(), false);
            // fail checks m_disposed by itself; this test keeps a disposed tray from starting a
            // session check.
            if (!m_disposed && m_revalidate)
                spawn(m_revalidate(), "revalidate the session");
        }
    } catch (const UploadsApiException &error) {
        qCWarning(lcUploadTray).noquote() << "direct upload:" << error.detail();
        if (self)
            fail(clientId, error.message(), error.retryable());
    } catch (const ClearTextUploadException &error) {
        qCWarning(lcUploadTray).noquote() << "direct upload:" << error.message();
        if (self)
            fail(clientId, ClearTextUploadException::userMessage(), false);
    } catch (const UploadTransportException &error) {
        qCWarning(lcUploadTray).noquote() << "direct upload:" << error.message();
        if (self)
            fail(clientId, error.retryable() ? upload_tray_texts::kNotUploaded
                                             : upload_tray_texts::kUnreadable,
                 error.retryable());
    } catch (const std::exception &error) {
        // Any other failure would leave the upload in its phase and a waiting send asleep
        // until the chat closes: it fails like a lost PUT, and may be sent again.
        qCWarning(lcUploadTray, "direct upload failed: %s", error.what());
        if (self)
            fail(clientId, upload_tray_texts::kNotUploaded, true);
    }
}

QCoro::Task<> AttachmentUploadStore::runDirect(QString clientId, QString token)
{
    QPointer self(this);
    const PendingUpload *upload = find(clientId);
    if (!upload)
        co_return;
    // Copied because the entry may move or vanish during the awaits below.
    const PickedFile file = upload->file;
    std::optional<Attachment> attachment = upload->attachment;
    // An entry that already has an attachment skips the grant and the PUT and goes straight to
    // waiting for processing.
    if (!attachment) {
        const UploadGrant grant =
            co_await m_api.createGrant(file.mimeType, file.name, token, file.byteSize);
        if (!self || m_disposed || !find(clientId))
            co_return;
        update(clientId, {.phase = UploadPhase::uploading});
        notify();

        const std::shared_ptr<UploadTransport> transport = m_transportFactory();
        // Registered before the PUT starts, so that cancel and dispose can stop it.
        m_running.insert(clientId, transport);
        // Captures a QPointer because reports may come after the store is gone. The phase test
        // drops late ones: once the entry is finishing with its full size, an older report must
        // not lower sentBytes.
        UploadProgress onProgress = [self, clientId](qint64 sent) {
            if (!self || self->m_disposed)
                return;
            const PendingUpload *current = self->find(clientId);
            if (!current || current->phase != UploadPhase::uploading)
                return;
            self->update(clientId, {.sentBytes = sent});
            self->notify();
        };
        // The exception is held back so that the transport is forgotten after success and failure
        // alike, then rethrown for uploadDirect to sort.
        std::exception_ptr putFailure;
        try {
            co_await transport->put(file, grant.headers, onProgress, grant.uploadUrl);
        } catch (...) {
            putFailure = std::current_exception();
        }
        if (self)
            forgetTransport(clientId, transport);
        if (putFailure)
            std::rethrow_exception(putFailure);
        if (!self || m_disposed || !find(clientId))
            co_return;
        update(clientId, {.phase = UploadPhase::finishing, .sentBytes = file.byteSize});
        notify();

        const Attachment completed = co_await m_api.complete(grant.id, token);
        if (!self || m_disposed || !find(clientId))
            co_return;
        attachment = completed;
    }

    const std::optional<Attachment> processed =
        co_await waitForProcessing(clientId, *attachment, token);
    // An empty result needs no action here: either waiting gave up and already marked the entry as
    // failed, or the entry or tray is gone.
    if (!self || m_disposed || !processed || !find(clientId))
        co_return;
    finishProcessed(clientId, *processed);
}

// Polls by calling complete again with the attachment's id, and stores each answer in the entry.
// The first sleep comes before the first poll, and an attachment already processed returns without
// either.
QCoro::Task<std::optional<Attachment>> AttachmentUploadStore::waitForProcessing(
    QString clientId, Attachment attachment, QString token)
{
    QPointer self(this);
    Duration delay = kFirstPoll;
    Duration waited{0};
    while (!processingDone(attachment)) {
        // Only sleeping time counts, not the requests. The delays are 0.7, 1.4, 2.8 and then 5
        // seconds; after ten sleeps waited is 39.9 seconds, still under 40, so an eleventh follows
        // and waiting ends at 44.9.
        if (waited >= kGiveUpAfter) {
            fail(clientId, upload_tray_texts::kStillProcessing, true);
            co_return std::nullopt;
        }
        co_await m_clock.sleep(delay);
        if (!self || m_disposed || !find(clientId))
            co_return std::nullopt;
        waited += delay;
        delay = std::min(delay * 2, kLongestPoll);
        const Attachment next = co_await m_api.complete(attachment.id, token);
        if (!self || m_disposed || !find(clientId))
            co_return std::nullopt;
        attachment = next;
        update(clientId, {.attachment = next});
        notify();
    }
    co_return attachment;
}

void AttachmentUploadStore::finishProcessed(const QString &clientId, const Attachment &attachment)
{
    // processingDone never looks at status, so both fields are tested here: a finished scan with a
    // status neither ready nor failed ends as still processing and may be retried.
    if (attachment.status == UploadStatus::ready && attachment.scanStatus == ScanStatus::ready) {
        const PendingUpload *upload = find(clientId);
        const qint64 size = upload ? upload->file.byteSize : attachment.byteSize;
        update(clientId,
               {.phase = UploadPhase::ready, .sentBytes = size, .attachment = attachment});
        notify();
        return;
    }
    // Only a file the server refused is a failed check; one still being stored may be sent
    // again once the server is done with it.
    if (attachment.status == UploadStatus::failed || attachment.scanStatus == ScanStatus::failed)
        fail(clientId, upload_tray_texts::kRejected, false);
    else
        fail(clientId, upload_tray_texts::kStillProcessing, true);
}

void AttachmentUploadStore::forgetTransport(const QString &clientId,
                                            const std::shared_ptr<UploadTransport> &transport)
{
    const auto running = m_running.constFind(clientId);
    // Compared by pointer, so that a finished PUT cannot remove another transport registered under
    // the same id.
    if (running != m_running.cend() && *running == transport)
        m_running.erase(running);
}

} // namespace quillora
