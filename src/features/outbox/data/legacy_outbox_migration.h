#pragma once
// Converts the rows of the older per-account outbox table `outbox` into durable message
// operations, at most once per account subject, workspace and client identifier. Runs inside
// the activation of a partition, in its transaction.

#include "core/storage/sqlite_connection.h"
#include "features/outbox/domain/outbox_partition.h"

namespace quillora {

class LegacyOutboxMigration {
public:
    static const QString kUnknownRecordCode; // "unknown_legacy_record"
    static const QString kUnknownRecordMessage; // "Legacy operation needs user recovery"

    // Looks at every legacy row of the account "<workspaceId>:<userId>", oldest first. A row
    // whose payload is a recognised command becomes a queued operation; any other becomes a
    // permanent failure that the user may retry. Database errors pass on (and roll back the
    // whole activation).
    static void run(SqliteConnection &connection, const OutboxPartition &partition,
                    const QString &userId, qint64 nowMs);

    // A JSON object with at least one of "text", "attachmentId", "forwardOf" holding text.
    static bool isRecognizedCommand(const QString &payload);
};

} // namespace quillora
