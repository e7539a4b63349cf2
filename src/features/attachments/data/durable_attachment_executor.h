#pragma once
// Runs one claimed attachment operation of the durable outbox: asks for an upload grant (or
// recovers the attachment the server already holds under the operation's identifier), streams
// the file to storage, completes the upload, waits for the server's processing, stores the
// resulting attachment with the operation and drives its state:
//   granting -> uploading -> completing -> processing -> ready
// (granting -> ready or -> processing when recovered). Every state change, progress write and
// result names the lease owner, so a write from an attempt whose lease was taken away (a
// cancel) or fenced (a shutdown) is refused and raised to the scheduler.
//
// Registered as the attachment executor of the outbox transport router; the queue's abort
// callback calls `abort`.

#include "core/net/access_token.h"
#include "core/time/clock.h"
#include "features/attachments/data/upload_transport.h"
#include "features/outbox/domain/outbox_transport.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <memory>

namespace quillora {

class AttachmentStagingFolder;
class DurableOutboxStore;
class UploadsApi;
struct Attachment;
struct DurableAttachmentPayload;
struct UploadGrant;

class DurableAttachmentExecutor final : public OutboxTransport {
public:
    static constexpr Duration kLeaseLength = std::chrono::seconds(30);
    static constexpr Duration kProcessingRetryAfter = std::chrono::seconds(1);

    // `leaseOwner` is the owner text of the account's outbox runtime ("app-outbox-worker-<n>").
    // `staging` (may be null) loses the file of an upload that failed for good. Every reference
    // outlives the executor.
    DurableAttachmentExecutor(UploadsApi &api, DurableOutboxStore &store, OutboxPartition partition,
                              QString leaseOwner, AccessTokenGetter token,
                              UploadTransportFactory transports, Clock &clock,
                              AttachmentStagingFolder *staging = nullptr);

    QCoro::Task<OutboxTransportResult> execute(DurableOutboxOperation operation) override;
    // Cancels the running transport of the operation, if any.
    void abort(const QString &operationId);

    int runningTransports() const { return int(m_transports.size()); }

private:
    QCoro::Task<OutboxTransportResult> run(DurableOutboxOperation operation,
                                           DurableAttachmentPayload payload, QString token);
    QCoro::Task<std::optional<OutboxFailed>> upload(const DurableOutboxOperation &operation,
                                                    const DurableAttachmentPayload &payload,
                                                    const UploadGrant &grant);
    QCoro::Task<OutboxTransportResult> finishCompleted(const DurableOutboxOperation &operation,
                                                       Attachment attachment);
    QCoro::Task<OutboxTransportResult> finishRecovered(const DurableOutboxOperation &operation,
                                                       Attachment attachment);
    QCoro::Task<OutboxTransportResult> storeReady(const DurableOutboxOperation &operation,
                                                  const Attachment &attachment);
    QCoro::Task<> move(const DurableOutboxOperation &operation, OutboxState state,
                       double progress);
    void reportProgress(const QString &operationId, double fraction);
    void forget(const QString &operationId, const std::shared_ptr<UploadTransport> &transport);

    UploadsApi &m_api;
    DurableOutboxStore &m_store;
    OutboxPartition m_partition;
    QString m_leaseOwner;
    AccessTokenGetter m_token;
    Clock &m_clock;
    AttachmentStagingFolder *m_staging;
    UploadTransportFactory m_transportFactory;
    QHash<QString, std::shared_ptr<UploadTransport>> m_transports; // running, by operation
};

} // namespace quillora
