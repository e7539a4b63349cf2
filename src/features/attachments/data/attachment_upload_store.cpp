/*
 * Keeps the pending files of one chat from intake to send. The intake coroutines all end in
 * takeIn, which adds one entry per file to m_uploads, refused files included. takeForSend marks
 * the entries it picks in m_taking and passes their ids to takeQueued or takeDirect, depending on
 * whether m_queue is set. Entries are looked up again by clientId after a suspension, because the
 * list may have changed meanwhile. State changes end in notify, which emits changed and also wakes
 * a send parked in m_sendWaiters; dispose empties the tray and silences later notifications.
 */
#include "features/attachments/data/attachment_upload_store.h"

#include "core/async/spawn.h"
#include "features/attachments/data/attachment_intake.h"
#include "features/attachments/data/picked_bytes.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

// Defined at global scope because attachment_upload_store_direct.cpp declares it there; inside the
// namespace it would be a different symbol and linking would fail.
Q_LOGGING_CATEGORY(lcUploadTray, "quillora.uploads.tray")

namespace quillora {

namespace {

// The id is encoded as one path segment, so a slash in it cannot split the path: the id a/b gives
// /v1/attachments/a%2Fb/download.
QString attachmentDownloadPath(const QString &attachmentId)
{
    return QStringLiteral("/v1/attachments/")
           + QString::fromLatin1(QUrl::toPercentEncoding(attachmentId))
           + QStringLiteral("/download");
}

// A free function that is given the staging folder, because the intake coroutines call it when the
// store, and m_intake with it, no longer exists. Files with an empty locator are skipped, as there
// is no path to release.
void releaseAll(AttachmentStagingFolder *staging, const QList<PickedFile> &files)
{
    for (const PickedFile &file : files) {
        if (!file.locator.isEmpty())
            spawn(PickedBytes::release(staging, file.locator), "release a picked file");
    }
}

} // namespace

// A null queue is allowed: the tray then takes the direct road unless takeIn later adopts a queue
// through m_attachedQueue.
AttachmentUploadStore::AttachmentUploadStore(UploadsApi &api, QString chatId,
                                             std::shared_ptr<DurableAttachmentQueue> queue,
                                             Revalidate revalidate, AccessTokenGetter token,
                                             Collaborators collaborators, QObject *parent)
    : QObject(parent), m_api(api), m_chatId(std::move(chatId)), m_queue(std::move(queue)),
      m_revalidate(std::move(revalidate)), m_token(std::move(token)),
      m_intake(collaborators.intake), m_transportFactory(std::move(collaborators.transports)),
      m_clock(collaborators.clock), m_newTrayId(std::move(collaborators.newTrayId))
{
}

// dispose returns at once on a second call, so the owner may already have called it.
AttachmentUploadStore::~AttachmentUploadStore()
{
    dispose();
}

QList<PendingUpload> AttachmentUploadStore::uploads() const
{
    QList<PendingUpload> shown;
    // Failed entries are listed too, unless a send still holds them: a file that fails during
    // takeDirect shows up again only when that send ends and clears its ids from m_taking.
    for (const PendingUpload &upload : m_uploads) {
        if (!m_taking.contains(upload.clientId))
            shown.append(upload);
    }
    return shown;
}

// Uses the same test as takeForSend, so true means a send started now would find at least one
// entry. The two conditions must change together.
bool AttachmentUploadStore::canRequestSend() const
{
    for (const PendingUpload &upload : m_uploads) {
        if (upload.phase != UploadPhase::failed && !m_taking.contains(upload.clientId))
            return true;
    }
    return false;
}

std::optional<QString> AttachmentUploadStore::refusalOf(const PickedFile &file)
{
    // Zero and negative sizes both count as empty.
    if (file.byteSize <= 0)
        return upload_tray_texts::kEmpty;
    // The limit itself passes: 100,000,000 bytes is accepted and 100,000,001 is refused.
    if (file.byteSize > kMaxBytes)
        return upload_tray_texts::kTooLarge;
    if (file.isBlocked())
        return upload_tray_texts::kBlocked;
    if (file.locator.isEmpty())
        return upload_tray_texts::kUnreadable;
    return std::nullopt;
}

// --- intake ----------------------------------------------------------------------------------

QCoro::Task<> AttachmentUploadStore::attach(AttachmentKind kind)
{
    QPointer self(this);
    // Fetched before the await because m_intake cannot be read once the store is gone, and the
    // picked files must still be released then.
    AttachmentStagingFolder *staging = m_intake.staging();
    QList<PickedFile> files;
    try {
        files = co_await m_intake.picker().pick(kind);
    } catch (const std::exception &error) {
        qCWarning(lcUploadTray, "the file picker failed: %s", error.what());
        co_return;
    }
    if (!self) {
        releaseAll(staging, files);
        co_return;
    }
    // takeIn makes the disposed and session checks, since either may have changed while the picker
    // was open.
    takeIn(std::move(files));
}

QCoro::Task<bool> AttachmentUploadStore::attachFromClipboard()
{
    QPointer self(this);
    AttachmentStagingFolder *staging = m_intake.staging();
    QList<PickedFile> files;
    try {
        files = co_await m_intake.clipboard().read();
    } catch (const std::exception &error) {
        qCWarning(lcUploadTray, "reading the clipboard failed: %s", error.what());
        co_return false;
    }
    if (!self) {
        releaseAll(staging, files);
        co_return false;
    }
    co_return takeIn(std::move(files));
}

QCoro::Task<bool> AttachmentUploadStore::attachDropped(QList<DroppedItem> items)
{
    // Checked before any reading so that a drop that cannot be sent costs no work; takeIn checks
    // again, as the await leaves time for a sign-out or dispose.
    if (m_disposed || items.isEmpty() || !currentAccessToken(m_token))
        co_return false;
    QPointer self(this);
    QList<PickedFile> files;
    try {
        files = co_await m_intake.dropped().read(std::move(items));
    } catch (const std::exception &error) {
        qCWarning(lcUploadTray, "reading a drop failed: %s", error.what());
        co_return false;
    }
    if (!self)
        co_return false; // dropped files are the person's own: nothing to delete
    co_return takeIn(std::move(files));
}

QCoro::Task<bool> AttachmentUploadStore::attachPhotograph(QByteArray bytes)
{
    if (m_disposed || bytes.isEmpty() || !currentAccessToken(m_token))
        co_return false;
    QPointer self(this);
    AttachmentStagingFolder *staging = m_intake.staging();
    std::optional<PickedFile> file;
    try {
        file = co_await m_intake.camera().describe(std::move(bytes));
    } catch (const std::exception &error) {
        qCWarning(lcUploadTray, "keeping a photograph failed: %s", error.what());
        co_return false;
    }
    // No file is a normal outcome here, separate from an exception, and leaves the tray unchanged.
    if (!file)
        co_return false;
    if (!self) {
        releaseAll(staging, {*file});
        co_return false;
    }
    co_return takeIn({*file});
}

// The result says whether entries were added, not whether they can be sent: a single file of 0
// bytes gives true and one failed entry. False means an empty list, a disposed tray or no access
// token.
bool AttachmentUploadStore::takeIn(QList<PickedFile> files)
{
    if (files.isEmpty())
        return false;
    if (m_disposed || !currentAccessToken(m_token)) {
        // Nobody is left to send them: copies the client made go at once.
        releaseAll(m_intake.staging(), files);
        return false;
    }
    // A refused entry also counts as held, so the tray stays on the direct road until that entry
    // is cancelled and a later intake finds the tray empty.
    if (!m_queue && m_attachedQueue && m_uploads.isEmpty() && m_taking.isEmpty())
        m_queue = m_attachedQueue();
    for (const PickedFile &file : files) {
        PendingUpload upload;
        upload.clientId = m_newTrayId();
        upload.file = file;
        upload.phase = UploadPhase::preparing;
        upload.isRetryable = true;
        // A refused file gets no preparation and cannot be retried, but its entry keeps the file,
        // which cancel or dispose later releases.
        if (const auto refusal = refusalOf(file)) {
            upload.phase = UploadPhase::failed;
            upload.error = *refusal;
            upload.isRetryable = false;
            m_uploads.append(upload);
            continue;
        }
        // Appended before prepare runs, because a failure there is recorded through fail, which
        // needs to find the entry by its id.
        m_uploads.append(upload);
        if (m_queue)
            prepare(upload.clientId, file);
    }
    notify();
    return true;
}

// Runs at intake, well before the send, and stores the result under clientId for takeQueued to
// reuse. A throwing queue marks only this entry as failed, so the loop in takeIn goes on with the
// other files.
void AttachmentUploadStore::prepare(const QString &clientId, const PickedFile &file)
{
    if (m_preparations.contains(clientId))
        return;
    try {
        m_preparations.insert(clientId, m_queue->prepare(file));
    } catch (const std::exception &error) {
        qCWarning(lcUploadTray, "preparing an upload failed: %s", error.what());
        m_preparations.remove(clientId);
        fail(clientId, upload_tray_texts::kPrepareFailed, true);
    }
}

// --- sending ---------------------------------------------------------------------------------

QCoro::Task<QList<PendingUpload>> AttachmentUploadStore::takeForSend()
{
    // Ids are collected instead of pointers, because both roads suspend and m_uploads may change
    // meanwhile.
    QStringList ids;
    for (const PendingUpload &upload : m_uploads) {
        if (upload.phase != UploadPhase::failed && !m_taking.contains(upload.clientId))
            ids << upload.clientId;
    }
    if (ids.isEmpty())
        co_return QList<PendingUpload>();
    // Marked before notify and before the first suspension, so listeners already see the entries
    // hidden and a second takeForSend cannot pick them again.
    for (const QString &id : ids)
        m_taking.insert(id);
    notify();
    // The road cannot change under a running send: takeIn adopts a queue only while m_uploads and
    // m_taking are both empty.
    if (m_queue)
        co_return co_await takeQueued(ids);
    co_return co_await takeDirect(ids);
}

// Handles the ids one after another, so taken keeps tray order. One failing file does not stop the
// rest, and entries already handed over are returned even if the store vanishes midway.
QCoro::Task<QList<PendingUpload>> AttachmentUploadStore::takeQueued(QStringList ids)
{
    QPointer self(this);
    // Local copies outlive the store: if it is destroyed during enqueuePrepared, the new operation
    // must still be cancelled through this queue.
    const std::shared_ptr<DurableAttachmentQueue> queue = m_queue;
    const QString chatId = m_chatId;
    QList<PendingUpload> taken;
    for (const QString &id : ids) {
        if (!self)
            break;
        const PendingUpload *upload = find(id);
        if (!upload)
            continue;
        // Copied because the pointer from find may dangle after the await below.
        const PickedFile file = upload->file;
        std::optional<QString> operationId;
        bool failed = false;
        try {
            PreparedDurableAttachment prepared;
            // Normally the preparation from intake is reused, which keeps the attachment
            // identifier given then. One made here is stored as well, so a cancel during the
            // enqueue finds it to release.
            if (const auto existing = m_preparations.constFind(id);
                existing != m_preparations.cend()) {
                prepared = *existing;
            } else {
                prepared = queue->prepare(file);
                m_preparations.insert(id, prepared);
            }
            const DurableOutboxOperation operation = co_await queue->enqueuePrepared(prepared, chatId);
            operationId = operation.operationId;
            if (!self || m_disposed || !find(id)) {
                // Cancelled (or the tray went) while the operation was being written: it must
                // not upload a file nobody will send.
                co_await queue->cancel(operation.operationId);
                if (self)
                    m_preparations.remove(id);
                continue;
            }
            m_preparations.remove(id);
            PendingUpload handed = *find(id);
            handed.operationId = operation.operationId;
            handed.phase = UploadPhase::preparing;
            handed.sentBytes = 0;
            handed.isRetryable = true;
            handed.error.reset();
            // The operation's own resource id wins, and the prepared attachment id is used only
            // when the operation has none.
            const QString attachmentId = operation.resourceId.value_or(prepared.attachmentId);
            handed.attachment =
                Attachment::provisional(file, attachmentId, attachmentDownloadPath(attachmentId));
            taken.append(handed);
            // Unlike takeDirect, this road does not release the file, as the outbox still has to
            // upload it.
            m_uploads.removeIf([&id](const PendingUpload &each) { return each.clientId == id; });
        } catch (const std::exception &error) {
            qCWarning(lcUploadTray, "queueing an upload failed: %s", error.what());
            failed = true;
        }
        // The exception may arrive after the store is gone, so self is tested before any member is
        // touched.
        if (failed && self) {
            m_preparations.remove(id);
            fail(id, upload_tray_texts::kEnqueueFailed, true);
        }
    }
    if (!self)
        co_return taken;
    // Cleared before notify, so that listeners calling uploads() already see the entries that
    // failed and stayed.
    for (const QString &id : ids)
        m_taking.remove(id);
    notify();
    co_return taken;
}

// Starts the uploads side by side, then sleeps until each one is sendable, failed or cancelled.
// The uploads report only through the tray's entries; no result is returned to this coroutine
// directly.
QCoro::Task<QList<PendingUpload>> AttachmentUploadStore::takeDirect(QStringList ids)
{
    QPointer self(this);
    for (const QString &id : ids) {
        const PendingUpload *upload = find(id);
        if (upload && upload->phase == UploadPhase::preparing)
            spawn(uploadDirect(id), "direct upload");
    }
    // The condition is tested before the first sleep, since uploads may already have settled, and
    // again after each wake, since notify also fires for mere progress. With one file ready and
    // another uploading, the send goes back to sleep.
    while (self && !m_disposed && wantsAnotherWake(ids)) {
        Completer<> wake;
        // The future is taken before the completer is moved into m_sendWaiters, because wake is no
        // longer usable after the move.
        auto woken = wake.future();
        m_sendWaiters.push_back(std::move(wake));
        try {
            co_await woken;
        } catch (const BrokenPromiseException &) {
            // The store went away with the waiter.
        }
    }
    if (!self)
        co_return QList<PendingUpload>();

    QList<PendingUpload> taken;
    for (const QString &id : ids) {
        const PendingUpload *upload = find(id);
        // Cancelled while the send was waiting: it is left out of the result.
        if (!upload)
            continue;
        const std::optional<Attachment> attachment = upload->messageAttachment();
        if (!attachment || (!upload->operationId && !upload->isSendable()))
            continue;
        PendingUpload handed = *upload;
        handed.attachment = attachment;
        handed.error.reset();
        taken.append(handed);
        m_uploads.removeIf([&id](const PendingUpload &each) { return each.clientId == id; });
    }
    for (const QString &id : ids)
        m_taking.remove(id);
    // The uploads are on the server now: copies the client made are no longer needed.
    for (const PendingUpload &handed : taken) {
        if (!handed.operationId)
            releaseFile(handed.file);
    }
    notify();
    co_return taken;
}

// An id no longer in the tray does not count, so cancelling the last unfinished upload lets the
// send finish.
bool AttachmentUploadStore::wantsAnotherWake(const QStringList &ids) const
{
    for (const QString &id : ids) {
        const PendingUpload *upload = find(id);
        if (upload && !upload->isSendable() && upload->phase != UploadPhase::failed)
            return true;
    }
    return false;
}

// --- cancel and dispose ----------------------------------------------------------------------

void AttachmentUploadStore::cancel(const QString &clientId)
{
    const auto at = std::find_if(m_uploads.cbegin(), m_uploads.cend(),
                                 [&clientId](const PendingUpload &each) {
                                     return each.clientId == clientId;
                                 });
    if (at == m_uploads.cend())
        return;
    // Copied because erase destroys the entry, and its file and operation id are needed below.
    const PendingUpload upload = *at;
    m_uploads.erase(at);
    releasePreparation(clientId);
    if (!upload.operationId) {
        // take removes the transport from m_running before it is stopped, so a later
        // forgetTransport finds nothing under this id.
        if (const auto transport = m_running.take(clientId))
            transport->cancel();
        releaseFile(upload.file);
    } else if (m_queue) {
        spawn(m_queue->cancel(*upload.operationId), "cancel a queued upload");
    }
    notify();
}

void AttachmentUploadStore::dispose()
{
    if (m_disposed)
        return;
    // Set first, so that fail and notify do nothing from here on. Waiters therefore have to be
    // woken directly instead of through notify.
    m_disposed = true;
    wakeWaiters();
    // Emptied before the loop, so that a PUT ending because of cancel cannot alter the container
    // being walked.
    const auto running = std::exchange(m_running, {});
    for (const auto &transport : running)
        transport->cancel();
    const QList<PendingUpload> left = std::exchange(m_uploads, {});
    for (const PendingUpload &upload : left) {
        releaseFile(upload.file);
        releasePreparation(upload.clientId);
    }
    m_preparations.clear();
    m_taking.clear();
}

// --- helpers ---------------------------------------------------------------------------------

const PendingUpload *AttachmentUploadStore::find(const QString &clientId) const
{
    // The returned pointer is valid only until m_uploads next changes, so callers copy what they
    // need before a co_await.
    for (const PendingUpload &upload : m_uploads) {
        if (upload.clientId == clientId)
            return &upload;
    }
    return nullptr;
}

// Does not notify, so the caller decides when listeners hear of the change. False means the entry
// is gone.
bool AttachmentUploadStore::update(const QString &clientId, const PendingUpload::Changes &changes)
{
    for (PendingUpload &upload : m_uploads) {
        if (upload.clientId == clientId) {
            upload = upload.copyWith(changes);
            return true;
        }
    }
    return false;
}

// Also what ends a waiting send when an upload breaks: the failed phase stops wantsAnotherWake
// from counting it, and notify wakes the waiter. An entry that was cancelled in the meantime stays
// silent.
void AttachmentUploadStore::fail(const QString &clientId, const QString &error, bool retryable)
{
    if (m_disposed)
        return;
    if (update(clientId, {.phase = UploadPhase::failed, .error = error, .isRetryable = retryable}))
        notify();
}

void AttachmentUploadStore::notify()
{
    if (m_disposed)
        return;
    wakeWaiters();
    emit changed();
}

void AttachmentUploadStore::wakeWaiters()
{
    // Swapped out first, because a woken send may push a new waiter at once; that one belongs to
    // the next wake and must not disturb this loop.
    auto waiters = std::exchange(m_sendWaiters, {});
    for (auto &waiter : waiters)
        waiter.complete();
}

void AttachmentUploadStore::releaseFile(const PickedFile &file)
{
    if (!file.locator.isEmpty())
        spawn(PickedBytes::release(m_intake.staging(), file.locator), "release a picked file");
}

void AttachmentUploadStore::releasePreparation(const QString &clientId)
{
    const auto prepared = m_preparations.constFind(clientId);
    if (prepared == m_preparations.cend())
        return;
    // Copied before the erase, which invalidates the iterator, and erased before the release, so
    // that a second call for the same id does nothing.
    const PreparedDurableAttachment preparation = *prepared;
    m_preparations.erase(prepared);
    if (m_queue)
        spawn(m_queue->releasePrepared(preparation), "release a prepared upload");
}

} // namespace quillora

#include "moc_attachment_upload_store.cpp"
