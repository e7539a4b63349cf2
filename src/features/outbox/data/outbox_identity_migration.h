#pragma once
// Moves the outbox partitions that another account subject left in a workspace to the current
// subject, so that a change in the subject text of the same account does not strand its unsent
// work. Runs at every attach, just before the partition is resumed, as one write.
//
// Only partitions that provably belong to the same person move: every partition of the other
// subject in the workspace must have been activated for the same workspace user. Anything
// else (a previous person's partitions on a shared computer, or partitions from before the
// user was recorded) stays untouched, so their unsent messages are never sent under another
// login.

#include "features/cache/data/cache_guard.h"
#include "features/outbox/domain/outbox_identity_migration_result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quillora {

class CacheDatabase;
class SqliteConnection;

class OutboxIdentityMigration {
public:
    explicit OutboxIdentityMigration(CacheDatabase &cache);

    // One transaction inside the cache's guard (run directly as part of `scope` when the caller
    // already holds it). A database error rolls it back completely and reaches the caller.
    QCoro::Task<OutboxIdentityMigrationResult> run(QString accountSubject, QString userId,
                                                   QString workspaceId,
                                                   std::optional<GuardScope> scope = {});

    // The migration inside the caller's transaction.
    static OutboxIdentityMigrationResult migrate(SqliteConnection &connection,
                                                 const QString &accountSubject,
                                                 const QString &userId, const QString &workspaceId);

private:
    CacheDatabase &m_cache;
};

} // namespace quillora
