#pragma once
// Carrying a chat's waiting messages into the account's partition of another workspace, and
// replacing a moved send whose upload the new workspace does not know. Identity columns can
// never be updated, so every move deletes a row and inserts its successor, inside the caller's
// one transaction on the database worker.

#include "core/storage/sqlite_connection.h"
#include "features/outbox/domain/outbox_partition.h"

#include <QStringList>

namespace quillora {

// Moves the chat's waiting messages (queued, ready, retry-wait, sending, or failed with
// "chat_not_found") of the latest `source` partition into the account's newest partition of
// `targetWorkspaceId`, creating one (not latest) when the account never opened that workspace.
// Answers the message operations that now wait there, in processing order: a moved message
// keeps its identifier, a restaged one has a new one. A message with more than one dependency
// fails the whole move with StateError.
QStringList moveOutboxChat(SqliteConnection &connection, const QString &chatId,
                           const OutboxPartition &source, const QString &targetWorkspaceId,
                           qint64 nowMs);

// Replaces the moved send `operationId`, held by `leaseOwner`, and its attachment by a freshly
// staged pair with the same ordinal. False when it is no moved send or its payload is not a
// JSON object. Throws OutboxFencedException or OutboxLeaseLostException.
bool supersedeOutboxMovedSend(SqliteConnection &connection, const OutboxPartition &partition,
                              const QString &operationId, const QString &leaseOwner, qint64 nowMs);

} // namespace quillora
