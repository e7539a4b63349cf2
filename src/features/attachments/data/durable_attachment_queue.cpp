/*
 * Puts picked files into the outbox as attachment operations and gives up their staged copies once
 * they are no longer needed. `prepare` assigns an id, `enqueuePrepared` writes the row, and later
 * `cancel`, `markConsumed` or a shutdown ends the file's use. The row is the record of who needs a
 * file, so the row changes first and the file is released after it. `sweepStaging` hands the
 * folder the locators still named by rows, so that it can clear the rest.
 */
#include "features/attachments/data/durable_attachment_queue.h"

#include "core/identity/uuid_v7_generator.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/uploads_api.h"
#include "features/attachments/domain/durable_attachment_payload.h"
#include "features/outbox/data/durable_outbox_store.h"

#include <QSet>

namespace quillora {

namespace {

// An unreadable payload names no file, so the callers pass over it instead of failing a cancel or
// a shutdown.
std::optional<QString> locatorOf(const QString &payload)
{
    try {
        return DurableAttachmentPayload::decode(payload).locator;
    } catch (const FormatException &) {
        return std::nullopt;
    }
}

// States after which an operation no longer needs its file.
bool isFinishedForStaging(OutboxState state)
{
    // Ready is absent on purpose: the file is kept until `markConsumed` moves the operation on.
    return state == OutboxState::Consumed || state == OutboxState::Cancelled
           || state == OutboxState::PermanentFailure;
}

QCoro::Task<> release(AttachmentStagingFolder *staging, QString locator)
{
    if (staging)
        co_await staging->release(std::move(locator));
}

} // namespace

QCoro::Task<> releaseStagedPayload(AttachmentStagingFolder *staging, QString payload)
{
    if (const auto locator = locatorOf(payload))
        co_await release(staging, *locator);
}

DurableAttachmentQueue::DurableAttachmentQueue(DurableOutboxStore &store,
                                               OutboxPartition partition,
                                               AttachmentStagingFolder *staging,
                                               AbortCallback abort)
    : m_store(store), m_partition(std::move(partition)), m_staging(staging),
      m_abort(std::move(abort))
{
}

PreparedDurableAttachment DurableAttachmentQueue::prepare(const PickedFile &file) const
{
    // The id exists before any row does, and `enqueuePrepared` hands this same id to the store.
    return {newUuidV7(), file};
}

QCoro::Task<DurableOutboxOperation>
DurableAttachmentQueue::enqueuePrepared(PreparedDurableAttachment prepared,
                                        std::optional<QString> chatId)
{
    auto *staging = m_staging;
    const auto payload =
        DurableAttachmentPayload::fromFile(prepared.file, kMessageAttachmentPurpose, chatId);
    // C++ allows no co_await inside a catch block, so the exception is kept, the file released
    // below, and the exception raised again.
    std::exception_ptr failure;
    try {
        // A file the client made must be on the disk before the row that names it is: after a
        // power cut the row would otherwise outlive the file's bytes.
        if (staging && staging->owns(prepared.file.locator))
            co_await staging->makeDurable(prepared.file.locator);
        co_return co_await m_store.enqueue(payload.fingerprint(), OutboxKind::Attachment,
                                           m_partition, payload.encode(), prepared.attachmentId);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only after a failure: no row names the file, so nothing else would release it.
    co_await release(staging, prepared.file.locator);
    std::rethrow_exception(failure);
}

QCoro::Task<> DurableAttachmentQueue::releasePrepared(PreparedDurableAttachment prepared)
{
    co_await release(m_staging, prepared.file.locator);
}

QCoro::Task<> DurableAttachmentQueue::cancel(QString operationId)
{
    auto &store = m_store;
    const auto partition = m_partition;
    auto *staging = m_staging;
    const auto abort = m_abort;
    // Read before the cancel, while the row's payload is certain to be there.
    const auto operation = co_await store.get(partition, operationId);
    // The running upload is told to stop before the row changes, and the file goes last, when the
    // upload should no longer be reading it. If `store.cancel` raises, the file stays.
    if (abort)
        abort(operationId);
    co_await store.cancel(partition, operationId);
    if (operation)
        co_await releaseStagedPayload(staging, operation->payload);
}

QCoro::Task<> DurableAttachmentQueue::markConsumed(QString operationId)
{
    auto &store = m_store;
    const auto partition = m_partition;
    auto *staging = m_staging;
    const auto operation = co_await store.get(partition, operationId);
    // A second call finds Consumed instead of Ready and returns, so the file is released once.
    if (!operation || operation->state != OutboxState::Ready)
        co_return;
    // If the store refuses this change, the exception leaves the file in place.
    co_await store.transition(partition, operationId, OutboxState::Consumed);
    co_await releaseStagedPayload(staging, operation->payload);
}

QCoro::Task<DurableAttachmentFinaliser>
DurableAttachmentQueue::prepareShutdown(AttachmentShutdown shutdown)
{
    auto *staging = m_staging;
    const auto abort = m_abort;
    const auto operations = co_await m_store.list(m_partition);
    QStringList locators;
    for (const auto &operation : operations) {
        if (operation.kind != OutboxKind::Attachment)
            continue;
        // Comes before the state is looked at, so uploads that keep their file are stopped too.
        if (abort)
            abort(operation.operationId);
        // An upload still under way resumes after the next start and keeps its file, unless the
        // partition goes with this shutdown (sign-out): then nothing will ever need it again.
        if (shutdown == AttachmentShutdown::KeepPartition
            && !isFinishedForStaging(operation.state))
            continue;
        if (const auto locator = locatorOf(operation.payload))
            locators << *locator;
    }
    // Nothing is deleted until the caller runs this. It holds copies and does not need the queue,
    // but the function object must live until its task ends, because the coroutine reads the
    // captures through it.
    DurableAttachmentFinaliser finaliser = [staging, locators]() -> QCoro::Task<> {
        for (const QString &locator : locators)
            co_await release(staging, locator);
    };
    co_return finaliser;
}

QCoro::Task<int> DurableAttachmentQueue::sweepStaging()
{
    auto *staging = m_staging;
    if (!staging)
        co_return 0;
    // The folder is shared by every account and workspace: an upload queued in a workspace
    // not open now still needs its file.
    const QStringList payloads = co_await m_store.attachmentPayloadsInUse();
    // A set, so several operations on one file count as one entry.
    QSet<QString> keep;
    for (const QString &payload : payloads) {
        if (const auto locator = locatorOf(payload))
            keep.insert(*locator);
    }
    co_return co_await staging->sweep(keep);
}

} // namespace quillora
