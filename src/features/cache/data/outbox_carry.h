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

// Reads every carried table of the copy (opened read-only) and inserts the rows into `fresh`
// in one transaction, then derives the outbox bookkeeping. Never fails: a failed carry leaves
// `fresh` without any carried row and reports complete false.
//
// The copy is damaged and untrusted: only the columns the fresh table has are inserted,
// identifiers are quoted and every value is bound, and table names come from a fixed list.
QCoro::Task<OutboxCarryResult> carryOutboxAcross(QString quarantinedPath,
                                                 std::shared_ptr<SqliteDatabase> fresh);

// Rebuilds the per-chat ordinals and the generation counters from the operations and
// partitions present (inside the caller's transaction).
void deriveOutboxBookkeeping(SqliteConnection &connection);

// `name` as a quoted SQL identifier.
QString quoteSqlIdentifier(const QString &name);

} // namespace quillora
