#pragma once
// Carrying the unsent outbox out of a quarantined cache file into a fresh one. Chats, timelines,
// gazebos, invite links and recent GIFs are not carried: they are fetched again.

#include <QCoroTask>
#include <QString>

#include <memory>

namespace quillora {

class SqliteConnection;
class SqliteDatabase;

struct OutboxCarryResult {
    bool complete = false;
    int left = 0;  // operations read but not carried
    int moved = 0; // operations carried
};

// Carries the unsent outbox of a quarantined copy (opened read-only) into `target` in one
// transaction, and records there, in the same transaction, that the copy is carried
// (`cache_salvaged_copies`, a table older builds neither need nor mind), so a copy is carried
// at most once even when its marker file could not be written. Works on a fresh target and on
// one in use: rows the target holds already are left as the target has them (an operation
// carried before may have been sent and purged since), and the operations of an account and
// workspace the target has partitions of join the newest of them, after its own messages of
// each chat. Never fails: a failed carry leaves `target` as it was and reports complete false.
//
// The copy is damaged and untrusted: only the columns the target table has are inserted,
// identifiers are quoted and every value is bound, and table names come from a fixed list.
QCoro::Task<OutboxCarryResult> carryOutboxAcross(QString quarantinedPath,
                                                 std::shared_ptr<SqliteDatabase> target,
                                                 qint64 nowMillis);

// Raises the per-chat ordinals and the generation counters above the operations and
// partitions present (inside the caller's transaction); neither ever goes down.
void deriveOutboxBookkeeping(SqliteConnection &connection);

// `name` as a quoted SQL identifier.
QString quoteSqlIdentifier(const QString &name);

} // namespace quillora
