/*
 * Carries a chat's waiting messages to another workspace by deleting rows and inserting
 * successors. moveOutboxChat picks the messages in order, finds or creates the target partition
 * and treats each message by its history: without an upload, or already attempted, it is rehomed
 * under its own identifier; with an upload but never attempted, it is restaged as a new pair. An
 * attempted message with an upload also leaves a moved-send record. supersedeOutboxMovedSend later
 * relies on that record to restage the pair within its partition. The functions open no
 * transaction, so the caller must hold one.
 */
#include "features/outbox/data/outbox_moves.h"

#include "core/identity/uuid_v7_generator.h"
#include "core/json/json.h"
#include "core/util/errors.h"
#include "features/cache/data/cache_store_support.h"
#include "features/outbox/data/outbox_partition_rows.h"
#include "features/outbox/data/outbox_rows.h"
#include "features/outbox/domain/outbox_exceptions.h"

namespace quillora {

namespace {

const QString kOperations = QStringLiteral("durable_outbox_operations");
const QString kLegacyMigrations = QStringLiteral("durable_outbox_legacy_migrations");

// Returns the complete stored row, so that columns this code does not name survive the delete and
// insert. A missing operation is an error here, not an empty result.
StoredRow storedOperation(SqliteConnection &c, const QString &operationId)
{
    auto rows = selectStoredRows(
        c, QStringLiteral("SELECT * FROM durable_outbox_operations WHERE operation_id = ?"),
        {operationId});
    if (rows.empty())
        throw StateError("operation does not exist");
    return std::move(rows.front());
}

// A null or non-text column reads as an empty string, so callers cannot tell the two from stored
// empty text.
QString textOf(const StoredRow &row, const QString &column)
{
    const auto *text = std::get_if<QString>(&row.value(column));
    return text ? *text : QString();
}

// The rows of the operations `operationId` depends on.
std::vector<StoredRow> dependencyRows(SqliteConnection &c, const QString &operationId)
{
    // The join yields the operations depended on, not the links themselves; their order is that in
    // which the links were inserted.
    return selectStoredRows(c,
                            QStringLiteral("SELECT o.* FROM durable_outbox_dependencies AS d "
                                           "JOIN durable_outbox_operations AS o "
                                           "ON o.operation_id = d.depends_on_operation_id "
                                           "WHERE d.operation_id = ? ORDER BY d.rowid"),
                            {operationId});
}

void insertDependency(SqliteConnection &c, const QString &operationId, const QString &dependsOn)
{
    c.execute(QStringLiteral("INSERT INTO durable_outbox_dependencies "
                             "(operation_id, depends_on_operation_id) VALUES (?, ?)"),
              {operationId, dependsOn});
}

// Deletes the operation's row and inserts it again into `target` with `ordinal`. An operation
// that was being sent, or had failed, is due again at once; any other keeps its state, lease
// and next attempt. A legacy-migration record naming it is kept (it would block the delete).
void rehome(SqliteConnection &c, StoredRow row, const OutboxPartition &target, qint64 nowMs,
            std::optional<qint64> ordinal)
{
    // Both values are read before the row changes: the identifier is needed for the deletes, and
    // the old state decides about the reset.
    const QString operationId = textOf(row, QStringLiteral("operation_id"));
    const QString state = textOf(row, QStringLiteral("state"));
    const bool reset = state == persistedName(OutboxState::Sending)
        || state == persistedName(OutboxState::PermanentFailure);
    // The conversion records are held in memory while the operation is replaced and go back
    // unchanged at the end, which works because the operation keeps its identifier.
    auto legacy = selectStoredRows(
        c, QStringLiteral("SELECT * FROM durable_outbox_legacy_migrations WHERE operation_id = ?"),
        {operationId});
    if (!legacy.empty()) {
        c.execute(
            QStringLiteral("DELETE FROM durable_outbox_legacy_migrations WHERE operation_id = ?"),
            {operationId});
    }
    c.execute(QStringLiteral("DELETE FROM durable_outbox_operations WHERE operation_id = ?"),
              {operationId});

    // Only the place in the outbox changes here. The operation identifier, payload, creation time
    // and attempt count come along as stored, so an attempted message still counts as attempted
    // after a move.
    row.set(QStringLiteral("workspace_id"), target.workspaceId);
    row.set(QStringLiteral("account_generation"), target.generation);
    row.set(QStringLiteral("enqueue_ordinal"), sqlValue(ordinal));
    // A message in the sending state with a lease becomes retry-wait, due at `nowMs` and without
    // an owner, so it need not wait for the old lease to run out. A queued message skips this
    // block and stays queued.
    if (reset) {
        row.set(QStringLiteral("state"), persistedName(OutboxState::RetryWait));
        row.set(QStringLiteral("next_attempt_at"), nowMs);
        row.set(QStringLiteral("lease_owner"), SqlNull{});
        row.set(QStringLiteral("lease_expires_at"), SqlNull{});
        row.set(QStringLiteral("last_failure_retryable"), qint64(1));
    }
    row.set(QStringLiteral("updated_at"), nowMs);
    row.insertInto(c, kOperations);
    for (const StoredRow &record : legacy)
        record.insertInto(c, kLegacyMigrations);
}

// Replaces message `message` and its attachment `attachment` by a new pair in `target`: the
// attachment is uploaded afresh under a new identifier, and the message names it. None (and
// nothing changed) when the message's payload is not a JSON object.
std::optional<QString> restage(SqliteConnection &c, const StoredRow &attachment,
                               const OutboxPartition &target, const StoredRow &message,
                               qint64 ordinal, qint64 nowMs)
{
    // This one identifier ties the new pair together: it becomes the attachment's resource and the
    // payload's attachmentId.
    const QString attachmentId = newUuidV7();
    auto payload = decodeStoredObject(message.value(QStringLiteral("payload")));
    if (!payload)
        return std::nullopt;
    (*payload)["attachmentId"] = toStd(attachmentId);
    // The payload is decoded and encoded before the first delete, so giving up on an unreadable
    // one leaves both old rows in place.
    const QString newPayload = encodeStoredJson(*payload);

    c.execute(QStringLiteral("DELETE FROM durable_outbox_operations WHERE operation_id = ?"),
              {textOf(message, QStringLiteral("operation_id"))});
    c.execute(QStringLiteral("DELETE FROM durable_outbox_operations WHERE operation_id = ?"),
              {textOf(attachment, QStringLiteral("operation_id"))});

    // Null or non-integer columns read as 0.
    auto integerOf = [](const StoredRow &row, const QString &column) {
        const auto *number = std::get_if<qint64>(&row.value(column));
        return number ? *number : 0;
    };
    // The upload's content description is taken over as it is, so its payload and fingerprint
    // still belong together. Lease, attempts and failure are not copied, which makes this a new
    // operation and not a continued one.
    NewOutboxRow newAttachment;
    newAttachment.operationId = newUuidV7();
    newAttachment.kind = OutboxKind::Attachment;
    newAttachment.resourceId = attachmentId;
    newAttachment.partition = target;
    newAttachment.payload = textOf(attachment, QStringLiteral("payload"));
    newAttachment.payloadVersion = integerOf(attachment, QStringLiteral("payload_version"));
    newAttachment.fingerprint = textOf(attachment, QStringLiteral("fingerprint"));
    newAttachment.fingerprintVersion = integerOf(attachment, QStringLiteral("fingerprint_version"));
    newAttachment.createdAtMs = integerOf(attachment, QStringLiteral("created_at"));
    newAttachment.updatedAtMs = nowMs;
    insertOutboxRow(c, newAttachment);

    NewOutboxRow newMessage;
    newMessage.operationId = newUuidV7();
    newMessage.kind = OutboxKind::Message;
    newMessage.resourceId = newUuidV7();
    newMessage.partition = target;
    newMessage.chatId = textOf(message, QStringLiteral("chat_id"));
    // The caller chooses the ordinal: a newly drawn one when the chat moves, the message's own
    // when a moved send is replaced in its partition.
    newMessage.enqueueOrdinal = ordinal;
    newMessage.payload = newPayload;
    newMessage.payloadVersion = integerOf(message, QStringLiteral("payload_version"));
    // The new attachmentId changed the payload, so the old fingerprint no longer fits and is
    // computed again from the encoded text.
    newMessage.fingerprint = sha256Hex(newPayload);
    newMessage.fingerprintVersion = integerOf(message, QStringLiteral("fingerprint_version"));
    newMessage.createdAtMs = integerOf(message, QStringLiteral("created_at"));
    newMessage.updatedAtMs = nowMs;
    insertOutboxRow(c, newMessage);

    // Both rows exist by now, and the link makes the message depend on its new upload.
    insertDependency(c, newMessage.operationId, newAttachment.operationId);
    return newMessage.operationId;
}

// The account's newest partition of the workspace, or a new one that is not latest.
OutboxPartition targetPartition(SqliteConnection &c, const OutboxPartition &source,
                                const QString &workspaceId, qint64 nowMs)
{
    // The highest generation is used even if it is not marked latest, so a second move lands in
    // the partition the first one created.
    if (const auto generation = highestGeneration(c, source.accountSubject, workspaceId))
        return {source.accountSubject, workspaceId, *generation};
    // The number comes from the counter, so it stays clear of generations that were handed out
    // earlier and whose partitions are gone.
    const OutboxPartition created{source.accountSubject, workspaceId,
                                  reserveGeneration(c, source.accountSubject, workspaceId)};
    // The row takes over the source partition's user id; activatePartition writes its own when it
    // opens this generation.
    c.execute(QStringLiteral("INSERT INTO outbox_partitions (account_subject, workspace_id, "
                             "generation, is_latest, created_at, user_id) "
                             "VALUES (?, ?, ?, 0, ?, ?)"),
              {created.accountSubject, created.workspaceId, created.generation, nowMs,
               sqlValue(partitionUserId(c, source))});
    return created;
}

} // namespace

QStringList moveOutboxChat(SqliteConnection &c, const QString &chatId,
                           const OutboxPartition &source, const QString &targetWorkspaceId,
                           qint64 nowMs)
{
    QStringList moved;
    // A source partition that is no longer latest gives an empty list, not an exception as in
    // supersedeOutboxMovedSend.
    if (targetWorkspaceId == source.workspaceId || !isLatestPartition(c, source))
        return moved;
    // Permanent failures are left behind unless the chat was not found, the one failure that a
    // move to another workspace may cure. The sort order matters, because the loop hands out
    // target ordinals in it.
    const auto selected =
        c.query(QStringLiteral("SELECT operation_id FROM durable_outbox_operations WHERE ")
                    + partitionCondition()
                    + QStringLiteral(" AND chat_id = ? AND kind = 'message' AND (state IN (%1) "
                                     "OR (state = %2 AND last_failure_code = 'chat_not_found')) "
                                     "ORDER BY enqueue_ordinal, created_at, operation_id")
                          .arg(OutboxStateSql::list({OutboxState::Queued, OutboxState::Ready,
                                                     OutboxState::RetryWait, OutboxState::Sending}),
                               OutboxStateSql::literal(OutboxState::PermanentFailure)),
                withPartition(source, {chatId}));
    // Checked before targetPartition, so a chat with nothing to move does not create a partition.
    if (selected.empty())
        return moved;

    const OutboxPartition target = targetPartition(c, source, targetWorkspaceId, nowMs);
    for (const SqlRow &selection : selected) {
        const QString operationId =
            selection.text(QStringLiteral("operation_id")).value_or(QString());
        // The message is loaded twice: the raw row is what gets copied, the typed operation
        // supplies the attempt count.
        StoredRow row = storedOperation(c, operationId);
        const auto operation = readOperation(c, source, operationId);
        if (!operation)
            continue;
        // Source ordinals 3, 5 and 8 become 1, 2 and 3 in a chat new to the target. The number is
        // drawn before the branch is known, so a message that restage declines leaves a gap, but
        // the order holds.
        const qint64 ordinal = nextChatOrdinal(c, target, chatId);
        auto dependencies = dependencyRows(c, operationId);
        if (dependencies.size() > 1)
            throw StateError("a moved message depends on more than one operation");
        if (dependencies.empty()) {
            rehome(c, std::move(row), target, nowMs, ordinal);
            moved << operationId;
        } else if (operation->attempt > 0) {
            // Already tried: the server may know it, so it keeps its identity and its upload,
            // and is recorded as a moved send in case the new workspace lacks the upload.
            const auto staged = c.scalar(
                QStringLiteral("SELECT staged_workspace_id FROM durable_outbox_moved_sends "
                               "WHERE operation_id = ?"),
                {operationId});
            // Read now, because the dependency's row is moved away below.
            const QString attachmentId =
                textOf(dependencies.front(), QStringLiteral("operation_id"));
            rehome(c, std::move(row), target, nowMs, ordinal);
            // The upload travels without an ordinal; only messages are numbered within a chat.
            rehome(c, std::move(dependencies.front()), target, nowMs, std::nullopt);
            insertDependency(c, operationId, attachmentId);
            // A send moved twice still names the workspace its upload was made in.
            c.execute(
                QStringLiteral("INSERT INTO durable_outbox_moved_sends "
                               "(operation_id, staged_workspace_id) VALUES (?, ?)"),
                {operationId,
                 std::holds_alternative<QString>(staged) ? staged : SqlValue(source.workspaceId)});
            moved << operationId;
        } else if (const auto restaged =
                       restage(c, dependencies.front(), target, row, ordinal, nowMs)) {
            // The old identifier no longer exists, so the caller gets the successor's.
            moved << *restaged;
        }
    }
    return moved;
}

bool supersedeOutboxMovedSend(SqliteConnection &c, const OutboxPartition &partition,
                              const QString &operationId, const QString &leaseOwner, qint64 nowMs)
{
    // Both checks come before any change: a partition that is no longer latest, or a lease now
    // held by someone else, must not replace the message.
    requireLatestPartition(c, partition);
    const auto operation = readOperation(c, partition, operationId);
    if (!operation || operation->leaseOwner != leaseOwner)
        throw OutboxLeaseLostException();
    const bool movedSend =
        firstInt(c,
                 QStringLiteral("SELECT count(*) FROM durable_outbox_moved_sends "
                                "WHERE operation_id = ?"),
                 {operationId})
            .value_or(0)
        > 0;
    if (!movedSend)
        return false;
    const auto dependencies = dependencyRows(c, operationId);
    // restage replaces exactly one upload and needs an ordinal to hand on, so any other shape is
    // refused without a change.
    if (dependencies.size() != 1 || !operation->enqueueOrdinal)
        return false;
    const StoredRow row = storedOperation(c, operationId);
    // Reusing the ordinal keeps the message's place among the chat's other messages. No moved-send
    // record is written for the new pair, so a second call for it answers false.
    return restage(c, dependencies.front(), partition, row, *operation->enqueueOrdinal, nowMs)
        .has_value();
}

} // namespace quillora
