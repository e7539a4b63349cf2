/*
 * Carries one attachment operation from its stored payload to a stored result. `execute` validates
 * the operation, `run` talks to the server, and `upload` performs the PUT, keeping its transport
 * in m_transports meanwhile so that `abort` can reach it. Known failures come back as OutboxFailed
 * values whose retryable flag also decides whether the staged file is kept. State changes go
 * through `move`, which checks the lease owner and, short of Ready, extends the lease.
 */
#include "features/attachments/data/durable_attachment_executor.h"

#include "core/async/spawn.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/uploads_api.h"
#include "features/attachments/data/uploads_api_exception.h"
#include "features/attachments/domain/durable_attachment_payload.h"
#include "features/outbox/data/durable_outbox_store.h"

#include <algorithm>

namespace quillora {

namespace {

OutboxFailed failure(const char *code, const char *message, bool retryable,
                     std::optional<Duration> retryAfter = std::nullopt)
{
    return {QString::fromLatin1(code), QString::fromLatin1(message), retryable, retryAfter};
}

OutboxFailed sessionInvalid()
{
    return failure("session_invalid", "Session renewal is required", true);
}

// Not a real failure: it asks for another attempt a second later, which finds the attachment
// through `createOrRecover`.
OutboxFailed stillProcessing()
{
    return failure("attachment_processing", "Attachment is still processing", true,
                   DurableAttachmentExecutor::kProcessingRetryAfter);
}

// Either sign is enough: a failed scan or a failed upload status.
bool isRejected(const Attachment &attachment)
{
    return attachment.scanStatus == ScanStatus::failed || attachment.status == UploadStatus::failed;
}

// A failure of the uploads service as the outbox records it.
OutboxFailed apiFailure(const UploadsApiException &error)
{
    // The service's own code is preferred, then the HTTP status, then the general name: an error
    // with status 503 and no code is recorded as "503".
    QString code = QStringLiteral("attachment_api");
    if (error.code())
        code = *error.code();
    else if (error.statusCode())
        code = QString::number(*error.statusCode());
    return {code, error.message(), error.retryable(), error.retryAfter()};
}

// The storage PUT's failure as the outbox records it; none when storage already holds the
// object (409, 412), which counts as a finished PUT.
std::optional<OutboxFailed> transportFailure(const UploadTransportException &error)
{
    const auto status = error.statusCode();
    // Tested before `retryable()`, since an object already in storage must lead on to completing
    // the upload, not to another PUT.
    if (status == 409 || status == 412)
        return std::nullopt;
    // Worth retrying, because every attempt asks the server anew instead of reusing the old grant.
    if (status == 401 || status == 403)
        return failure("upload_grant_expired", "Upload grant expired", true);
    if (error.retryable())
        return failure("upload_transport", "Attachment upload failed", true);
    return failure("local_file_unavailable", "The selected file is no longer readable", false);
}

} // namespace

DurableAttachmentExecutor::DurableAttachmentExecutor(UploadsApi &api, DurableOutboxStore &store,
                                                     OutboxPartition partition, QString leaseOwner,
                                                     AccessTokenGetter token,
                                                     UploadTransportFactory transports,
                                                     Clock &clock,
                                                     AttachmentStagingFolder *staging)
    : m_api(api), m_store(store), m_partition(std::move(partition)),
      m_leaseOwner(std::move(leaseOwner)), m_token(std::move(token)), m_clock(clock),
      m_staging(staging), m_transportFactory(std::move(transports))
{
}

void DurableAttachmentExecutor::abort(const QString &operationId)
{
    // `take` also removes the entry, so a second abort does nothing and the later `forget` finds
    // nothing to erase.
    if (auto transport = m_transports.take(operationId))
        transport->cancel();
}

QCoro::Task<OutboxTransportResult> DurableAttachmentExecutor::execute(DurableOutboxOperation operation)
{
    // `run` dereferences the resource id without a check of its own and sends it as the attachment
    // id, so an absent or empty one must stop here.
    if (operation.kind != OutboxKind::Attachment || !operation.resourceId
        || operation.resourceId->isEmpty())
        co_return failure("invalid_attachment_operation", "Attachment operation is invalid", false);
    const auto token = currentAccessToken(m_token);
    if (!token)
        co_return sessionInvalid();
    std::optional<DurableAttachmentPayload> payload;
    try {
        payload = DurableAttachmentPayload::decode(operation.payload);
    } catch (const FormatException &) {
        // Permanent, since the stored text will not change between attempts. Without a decoded
        // payload there is no locator, so no file is released.
        co_return failure("invalid_local_payload", "Attachment metadata is unavailable", false);
    }

    // Both are taken before the wait, so the release afterwards reads no member and does not
    // depend on what happened to the payload passed to `run`.
    auto *staging = m_staging;
    const QString locator = payload->locator;
    // An exception from `run` passes straight through and skips the release, so the file stays for
    // a later attempt. A cancelled upload returns a success value and keeps it as well.
    OutboxTransportResult result = co_await run(operation, *payload, *token);
    // A file the client made itself is not kept for an upload that failed for good.
    if (const auto *failed = std::get_if<OutboxFailed>(&result); failed && !failed->retryable) {
        if (staging)
            co_await staging->release(locator);
    }
    co_return result;
}

QCoro::Task<OutboxTransportResult> DurableAttachmentExecutor::run(DurableOutboxOperation operation,
                                                                  DurableAttachmentPayload payload,
                                                                  QString token)
{
    const QString attachmentId = *operation.resourceId;
    try {
        // The same attachment id goes out on every attempt, which lets the server answer a
        // repeated one with what it already holds instead of a second attachment.
        const UploadCreateResult created =
            co_await m_api.createOrRecover(attachmentId, payload.fileName, payload.contentType,
                                           payload.size, payload.purpose, token);
        if (const auto *recovered = std::get_if<UploadLifecycleRecovered>(&created))
            co_return co_await finishRecovered(operation, recovered->attachment);
        const UploadGrant grant = std::get<UploadGrantIssued>(created).upload;
        if (grant.id != attachmentId)
            co_return failure("attachment_identity_mismatch",
                              "Server returned a different attachment identity", false);
        // A grant that expires exactly now counts as expired. The check comes before the move, so
        // the operation does not enter Uploading with a grant it cannot use.
        if (!(grant.expiresAt > m_clock.now()))
            co_return failure("upload_grant_expired", "Upload grant expired", true);
        co_await move(operation, OutboxState::Uploading, 0.0);
        // None means the object is in storage, whether sent now or found there already.
        if (const auto failed = co_await upload(operation, payload, grant)) {
            OutboxFailed copy = *failed;
            co_return copy;
        }
        // Written before the server call, so an attempt that breaks off during `complete` leaves a
        // record that the bytes had been sent.
        co_await move(operation, OutboxState::Completing, 1.0);
        Attachment completed = co_await m_api.complete(attachmentId, token);
        co_return co_await finishCompleted(operation, std::move(completed));
    } catch (const UploadCancelledException &) {
        // Whoever aborted the upload (a cancel, a shutdown) has decided the operation's state.
        co_return OutboxManagedSuccess{};
    } catch (const UploadsSessionInvalidException &) {
        co_return sessionInvalid();
    } catch (const UploadNotVerifiedException &) {
        co_return failure("upload_verification_pending", "Upload must be reconciled", true);
    } catch (const UploadsApiException &error) {
        co_return apiFailure(error);
    }
    // Anything else (a lost lease, a refused change, a fenced partition) reaches the scheduler.
}

QCoro::Task<std::optional<OutboxFailed>>
DurableAttachmentExecutor::upload(const DurableOutboxOperation &operation,
                                  const DurableAttachmentPayload &payload, const UploadGrant &grant)
{
    const QString operationId = operation.operationId;
    auto transport = m_transportFactory();
    // Registered before the PUT starts, so an abort can reach the transport from the first byte.
    // Each way out below calls `forget`.
    m_transports.insert(operationId, transport);
    const qint64 size = payload.size;
    // Captures the id and the size by value, so progress reports do not read the operation or the
    // payload.
    const auto onProgress = [this, operationId, size](qint64 sent) {
        reportProgress(operationId, sentFraction(sent, size));
    };
    try {
        co_await transport->put(payload.file(), grant.headers, onProgress, grant.uploadUrl);
    } catch (const ClearTextUploadException &) {
        forget(operationId, transport);
        co_return failure("insecure_upload_address", "Upload address is not encrypted", false);
    } catch (const UploadTransportException &error) {
        forget(operationId, transport);
        co_return transportFailure(error);
    } catch (...) {
        // A cancelled upload comes through here as well and is handled in `run`.
        forget(operationId, transport);
        throw;
    }
    forget(operationId, transport);
    co_return std::nullopt;
}

QCoro::Task<OutboxTransportResult>
DurableAttachmentExecutor::finishCompleted(const DurableOutboxOperation &operation,
                                           Attachment attachment)
{
    if (isRejected(attachment))
        co_return failure("attachment_rejected", "Attachment failed security processing", false);
    // Written even when the attachment is ready already, so a fresh upload passes through
    // Processing before Ready. A rejected one never gets this far.
    co_await move(operation, OutboxState::Processing, 1.0);
    if (!attachment.isReadyForConsumption())
        co_return stillProcessing();
    co_return co_await storeReady(operation, attachment);
}

QCoro::Task<OutboxTransportResult>
DurableAttachmentExecutor::finishRecovered(const DurableOutboxOperation &operation,
                                           Attachment attachment)
{
    if (isRejected(attachment))
        co_return failure("attachment_rejected", "Attachment failed security processing", false);
    // A recovered attachment that is ready goes straight to Ready, with no Processing step
    // between.
    if (attachment.isReadyForConsumption())
        co_return co_await storeReady(operation, attachment);
    co_await move(operation, OutboxState::Processing, 1.0);
    co_return stillProcessing();
}

QCoro::Task<OutboxTransportResult>
DurableAttachmentExecutor::storeReady(const DurableOutboxOperation &operation,
                                      const Attachment &attachment)
{
    // The result is stored before the state changes, so an operation seen as Ready has its
    // attachment. In the reverse order a break between the two writes would leave a Ready
    // operation without one.
    co_await m_store.updateResult(m_partition, operation.operationId,
                                  QString::fromUtf8(writeCompactBytes(attachment.toJson())),
                                  m_leaseOwner, m_clock.now());
    co_await move(operation, OutboxState::Ready, 1.0);
    co_return OutboxManagedSuccess{};
}

QCoro::Task<> DurableAttachmentExecutor::move(const DurableOutboxOperation &operation,
                                              OutboxState state, double progress)
{
    const Instant now = m_clock.now();
    OutboxTransitionOptions options;
    options.expectedLeaseOwner = m_leaseOwner;
    options.now = now;
    options.progress = progress;
    // Every other state renews the lease: a move at 12:00:00 holds it until 12:00:30. Ready ends
    // the work, so no new lease is requested.
    if (state != OutboxState::Ready) {
        options.leaseOwner = m_leaseOwner;
        options.leaseExpiresAt = now + kLeaseLength;
    }
    co_await m_store.transition(m_partition, operation.operationId, state, options);
}

void DurableAttachmentExecutor::reportProgress(const QString &operationId, double fraction)
{
    // Read here rather than in the spawned task, so the lease runs from the moment of the report.
    // These renewals let an upload that takes longer than the 30 seconds of one lease keep it
    // while bytes flow.
    const Instant now = m_clock.now();
    // Not awaited; a refused write (the lease moved on) changes nothing and is dropped.
    spawnCall([&store = m_store, partition = m_partition, operationId, owner = m_leaseOwner,
               now, fraction]() -> QCoro::Task<> {
        try {
            co_await store.updateProgress(partition, operationId, owner, now + kLeaseLength, now,
                                          fraction);
        } catch (...) {
        }
    });
}

void DurableAttachmentExecutor::forget(const QString &operationId,
                                       const std::shared_ptr<UploadTransport> &transport)
{
    const auto found = m_transports.constFind(operationId);
    // Compares the transport too: if a newer attempt has registered its own under the same id, a
    // late finish of the older one must not remove it.
    if (found != m_transports.cend() && *found == transport)
        m_transports.erase(found);
}

} // namespace quillora
