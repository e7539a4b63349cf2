#pragma once
// Finished operations (sent, consumed, cancelled) stay in the table after their end: the
// readers that watch the outbox look only at the unfinished ones, and finished rows that nobody
// refers to any more are purged once they are old. Both run inside closures on the database
// worker and reach rows through the due index, so neither costs more with a long history.

#include "core/storage/sqlite_connection.h"
#include "features/outbox/domain/durable_outbox_operation.h"

#include <QList>
#include <QStringList>

namespace quillora {

// The partition's operations in any state but sent, consumed and cancelled, ordered by
// creation time, then identifier.
QList<DurableOutboxOperation> readUnfinishedOperations(SqliteConnection &connection,
                                                       const OutboxPartition &partition);
QString unfinishedOperationsSql();

// The chat's message operations in any state but sent, consumed and cancelled, ordered as
// above, read through the index of unfinished operations by chat.
QList<DurableOutboxOperation> readUnfinishedChatMessages(SqliteConnection &connection,
                                                         const OutboxPartition &partition,
                                                         const QString &chatId);

// The listed operations of the partition, in any state, ordered as above; ids the partition
// does not hold are left out.
QList<DurableOutboxOperation> readOperationsById(SqliteConnection &connection,
                                                 const OutboxPartition &partition,
                                                 const QStringList &operationIds);

// Deletes at most `limit` finished operations of the partition last changed before
// `beforeMs`, except those another operation still depends on and those converted from the
// legacy outbox (their conversion record keeps the legacy row from being converted again).
// A message goes first and the upload it carried follows in a later round of the same call.
// Answers how many were deleted.
int purgeFinishedOperations(SqliteConnection &connection, const OutboxPartition &partition,
                            qint64 beforeMs, int limit);

} // namespace quillora
