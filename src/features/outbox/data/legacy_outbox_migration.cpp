/*
 * Copies an account's old outbox rows into the durable tables, one message operation per row. The
 * payload check decides whether a copy starts queued or failed, and each copy is paired with a
 * marker row naming the old client id and the new operation id. Nothing here deletes the old rows,
 * so a later run reads them again and the markers alone make it skip them.
 */
#include "features/outbox/data/legacy_outbox_migration.h"

#include "core/identity/uuid_v7_generator.h"
#include "core/json/json.h"
#include "features/cache/data/cache_database.h"
#include "features/outbox/data/outbox_partition_rows.h"
#include "features/outbox/data/outbox_rows.h"

namespace quillora {

const QString LegacyOutboxMigration::kUnknownRecordCode = QStringLiteral("unknown_legacy_record");
const QString LegacyOutboxMigration::kUnknownRecordMessage =
    QStringLiteral("Legacy operation needs user recovery");

// Tests shape, not meaning: an empty string under a key still counts, and a key of another type is
// passed over for the next one. {"text":5,"forwardOf":"x"} passes, while {"text":5} and a JSON
// array do not.
bool LegacyOutboxMigration::isRecognizedCommand(const QString &payload)
{
    Json value;
    try {
        value = parseJson(payload.toUtf8());
    } catch (const FormatException &) {
        return false;
    }
    if (!value.is_object())
        return false;
    for (const char *key : {"text", "attachmentId", "forwardOf"}) {
        const Json *member = findMember(value, key);
        if (member && member->is_string())
            return true;
    }
    return false;
}

void LegacyOutboxMigration::run(SqliteConnection &c, const OutboxPartition &partition,
                                const QString &userId, qint64 nowMs)
{
    const auto rows = c.query(QStringLiteral("SELECT client_id, chat_id, payload, created_at "
                                             "FROM outbox WHERE account_key = ? "
                                             "ORDER BY created_at, client_id"),
                              {CacheDatabase::accountKey(partition.workspaceId, userId)});
    for (const SqlRow &row : rows) {
        const auto clientId = row.text(QStringLiteral("client_id"));
        const auto chatId = row.text(QStringLiteral("chat_id"));
        if (!clientId || !chatId)
            continue; // the table's own constraints keep both present
        // The marker carries no generation, so a row converted for one generation is not converted
        // again for a later one.
        const bool converted =
            firstInt(c,
                     QStringLiteral("SELECT count(*) FROM durable_outbox_legacy_migrations "
                                    "WHERE account_subject = ? AND workspace_id = ? "
                                    "AND legacy_identity = ?"),
                     {partition.accountSubject, partition.workspaceId, *clientId})
                .value_or(0)
            > 0;
        if (converted)
            continue;

        NewOutboxRow operation;
        operation.enqueueOrdinal = nextChatOrdinal(c, partition, *chatId);
        operation.operationId = newUuidV7();
        // Null when the column holds something other than text; such a row counts as unrecognised
        // and gets the placeholder payload below, while unrecognised text is kept unchanged.
        const auto *payloadText = std::get_if<QString>(&row.value(QStringLiteral("payload")));
        const bool recognized = payloadText && isRecognizedCommand(*payloadText);
        operation.kind = OutboxKind::Message;
        operation.legacyIdentity = *clientId;
        operation.partition = partition;
        operation.chatId = *chatId;
        operation.payload = payloadText
            ? *payloadText
            : QString::fromUtf8(writeCompactBytes(Json{{"unreadable", true}}));
        operation.payloadVersion = 0;
        // Built from the client id, not the content, so two old rows with equal text keep distinct
        // fingerprints: id "a1" gives "legacy:a1".
        operation.fingerprint = QStringLiteral("legacy:") + *clientId;
        operation.fingerprintVersion = 0;
        if (recognized) {
            operation.state = OutboxState::Queued;
        } else {
            operation.state = OutboxState::PermanentFailure;
            operation.failureCode = kUnknownRecordCode;
            operation.failureMessage = kUnknownRecordMessage;
            operation.failureRetryable = true;
        }
        operation.createdAtMs = row.integer(QStringLiteral("created_at")).value_or(nowMs);
        operation.updatedAtMs = nowMs;
        insertOutboxRow(c, operation);
        // Must go in together with the operation: without the marker, the next run would insert a
        // second copy under a new id.
        c.execute(
            QStringLiteral("INSERT INTO durable_outbox_legacy_migrations "
                           "(account_subject, workspace_id, legacy_identity, operation_id) "
                           "VALUES (?, ?, ?, ?)"),
            {partition.accountSubject, partition.workspaceId, *clientId, operation.operationId});
    }
}

} // namespace quillora
