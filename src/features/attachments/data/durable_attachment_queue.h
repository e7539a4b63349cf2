#pragma once
// The entry of the upload tray into the durable outbox: gives each picked file its attachment
// identifier before the send, enqueues the attachment operation with its payload, cancels it,
// marks it consumed once the message that carries it has committed, and prepares the outbox's
// shutdown. One per attached account, over the same store and partition as its executor.
//
// Staging keeps a picked file where it is. Releasing a staged file deletes it only when it lives
// in the client's private upload folder (pasted pictures, clipboard copies); the person's own
// files are never touched.

#include "features/attachments/domain/picked_file.h"
#include "features/outbox/domain/durable_outbox_operation.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class AttachmentStagingFolder;
class DurableOutboxStore;

struct PreparedDurableAttachment {
    QString attachmentId; // a new version-7 UUID: the operation's resource and the attachment id
    PickedFile file;      // the staged file the upload reads

    bool operator==(const PreparedDurableAttachment &) const = default;
};

// Runs once the outbox runtime has been disposed: releases the staged files of the partition.
using DurableAttachmentFinaliser = std::function<QCoro::Task<>()>;

// What becomes of the partition after a shutdown, and so of the files its uploads still need.
enum class AttachmentShutdown {
    KeepPartition,   // the uploads resume after the next start: unfinished ones keep their files
    DeletePartition, // the person's work goes away with the partition: every staged file goes
};

class DurableAttachmentQueue {
public:
    // Stops the upload of an operation that runs now (the executor's abort).
    using AbortCallback = std::function<void(const QString &operationId)>;

    // `staging` may be null (nothing is ever deleted then). The store and the staging folder
    // outlive the queue.
    DurableAttachmentQueue(DurableOutboxStore &store, OutboxPartition partition,
                           AttachmentStagingFolder *staging, AbortCallback abort = {});
    virtual ~DurableAttachmentQueue() = default;

    void setAbortCallback(AbortCallback abort) { m_abort = std::move(abort); }
    const OutboxPartition &partition() const { return m_partition; }

    // A new identifier and the staged file; touches neither the outbox nor the network. Virtual
    // so a test can make it fail: the upload tray handles a failure here.
    virtual PreparedDurableAttachment prepare(const PickedFile &file) const;
    // Enqueues the attachment operation (purpose "message_attachment", the chat in the payload
    // only). A file of the staging folder is flushed to the disk, with its folder entry, before
    // the row that names it commits. On any failure the staged file is released and the
    // failure raised again.
    QCoro::Task<DurableOutboxOperation> enqueuePrepared(PreparedDurableAttachment prepared,
                                                        std::optional<QString> chatId);
    // Releases the staged file of a preparation that will not be enqueued.
    QCoro::Task<> releasePrepared(PreparedDurableAttachment prepared);
    // Stops a running upload, cancels the operation (failures of the outbox reach the caller)
    // and releases its staged file.
    QCoro::Task<> cancel(QString operationId);
    // Only an existing operation in state ready becomes consumed; its staged file is released.
    QCoro::Task<> markConsumed(QString operationId);
    // Aborts the upload of every attachment operation of the partition and gives the finaliser
    // that releases their staged files: with the partition kept, only those of finished
    // operations (consumed, cancelled, failed for good), since unfinished uploads resume after
    // the next start; with the partition deleted, all of them.
    QCoro::Task<DurableAttachmentFinaliser> prepareShutdown(
        AttachmentShutdown shutdown = AttachmentShutdown::KeepPartition);
    // Deletes stale files of the staging folder that no unfinished attachment operation of
    // any account or workspace still needs (the folder is shared by all of them); run once at
    // start. Answers how many went.
    QCoro::Task<int> sweepStaging();

private:
    DurableOutboxStore &m_store;
    OutboxPartition m_partition;
    AttachmentStagingFolder *m_staging;
    AbortCallback m_abort;
};

// Deletes the staged file named by an operation's payload when the staging folder owns it; a
// payload that does not decode is ignored.
QCoro::Task<> releaseStagedPayload(AttachmentStagingFolder *staging, QString payload);

} // namespace quillora
