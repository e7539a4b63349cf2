/*
 * Rewrites one workspace's outbox rows from another account subject to the current one. migrate
 * first looks for a reason to refuse, and up to that point it only reads. It then loads the
 * affected rows into memory, deletes the old ones, inserts the copies under the new subject, and
 * settles again which partition is latest and how far the generation counter must reach. The reads
 * have to come before the first delete, because the inserts work from those copies alone.
 * Operation identifiers do not change, so dependencies and moved-send records go back unaltered.
 */
#include "features/outbox/data/outbox_identity_migration.h"

#include "features/outbox/data/outbox_partition_rows.h"
#include "features/outbox/data/outbox_rows.h"
#include "features/outbox/data/outbox_write.h"

namespace quillora {

namespace {

using Outcome = OutboxIdentityMigrationOutcome;

// Rows of `table` that belong to `subject` in `workspace`, with their statement's extra joins.
std::vector<StoredRow> rowsOf(SqliteConnection &c, const QString &sql, const QString &subject,
                              const QString &workspace)
{
    // The subject is bound first and the workspace second, so `sql` must hold exactly two
    // placeholders in that order.
    return selectStoredRows(c, sql, {subject, workspace});
}

// The same rows under another subject, inserted in their original order.
void insertUnder(SqliteConnection &c, std::vector<StoredRow> rows, const QString &table,
                 const QString &subject, bool ignoreExisting = false)
{
    // Only the subject differs from the row the caller passed in; generation and identifiers stay.
    // With `ignoreExisting`, a row the target subject already holds wins over the copy.
    for (StoredRow &row : rows) {
        row.set(QStringLiteral("account_subject"), subject);
        row.insertInto(c, table, ignoreExisting);
    }
}

} // namespace

OutboxIdentityMigration::OutboxIdentityMigration(CacheDatabase &cache) : m_cache(cache)
{
}

QCoro::Task<OutboxIdentityMigrationResult> OutboxIdentityMigration::run(
    QString accountSubject, QString userId, QString workspaceId, std::optional<GuardScope> scope)
{
    // The closure holds its own copies of the strings and calls a static method, so it depends
    // neither on the caller's arguments nor on this object when it runs.
    auto work = [accountSubject, userId, workspaceId](SqliteConnection &c) {
        return migrate(c, accountSubject, userId, workspaceId);
    };
    co_return co_await outboxWrite(m_cache, scope, std::move(work));
}

OutboxIdentityMigrationResult OutboxIdentityMigration::migrate(SqliteConnection &c,
                                                               const QString &accountSubject,
                                                               const QString &userId,
                                                               const QString &workspaceId)
{
    const auto others = c.query(QStringLiteral("SELECT DISTINCT account_subject FROM "
                                               "outbox_partitions WHERE workspace_id = ? "
                                               "AND account_subject <> ?"),
                                {workspaceId, accountSubject});
    // Ends here when no other subject has a partition in the workspace, before any further query.
    if (others.empty())
        return {Outcome::Nothing, 0};
    // With two or more other subjects nothing tells which one is the earlier text of this account,
    // so none is picked.
    if (others.size() > 1)
        return {Outcome::Ambiguous, 0};
    const QString other =
        others.front().text(QStringLiteral("account_subject")).value_or(QString());

    const qint64 own = firstInt(c,
                                QStringLiteral("SELECT count(*) FROM durable_outbox_operations "
                                               "WHERE account_subject = ? AND workspace_id = ?"),
                                {accountSubject, workspaceId})
                           .value_or(0);
    // Operations in any state count here, finished ones too. A current subject with partitions but
    // no operations still passes, which is why the inserts below must cope with partitions and
    // ordinals that already exist.
    if (own > 0)
        return {Outcome::Occupied, 0};

    // Proof of the same person: every partition of the other subject here was activated for
    // this very workspace user.
    const qint64 unproven = firstInt(c,
                                     QStringLiteral("SELECT count(*) FROM outbox_partitions "
                                                    "WHERE account_subject = ? "
                                                    "AND workspace_id = ? "
                                                    "AND (user_id IS NULL OR user_id <> ?)"),
                                     {other, workspaceId, userId})
                                .value_or(1);
    // An empty user id proves nothing, since it would match a partition stored with an empty one.
    // The count falls back to 1 for the same reason: without an answer the partitions count as
    // unproven.
    if (userId.isEmpty() || unproven > 0)
        return {Outcome::Unverified, 0};

    const QString ofOther = QStringLiteral(" WHERE account_subject = ? AND workspace_id = ?");
    auto partitions =
        rowsOf(c, QStringLiteral("SELECT * FROM outbox_partitions") + ofOther, other, workspaceId);
    auto ordinals = rowsOf(c, QStringLiteral("SELECT * FROM outbox_chat_ordinals") + ofOther, other,
                           workspaceId);
    // Rowid order is kept so that insertUnder gives the copies the same relative order in the
    // table.
    auto operations = rowsOf(c,
                             QStringLiteral("SELECT * FROM durable_outbox_operations") + ofOther
                                 + QStringLiteral(" ORDER BY rowid"),
                             other, workspaceId);
    auto legacy =
        rowsOf(c, QStringLiteral("SELECT * FROM durable_outbox_legacy_migrations") + ofOther, other,
               workspaceId);
    // Each use of this subquery brings two placeholders of its own, so a statement that names it
    // twice binds the subject and workspace twice.
    const QString collected = QStringLiteral("(SELECT operation_id FROM durable_outbox_operations")
        + ofOther + QLatin1Char(')');
    // Dependencies between two of the collected operations, and their moved-send records.
    auto dependencies = selectStoredRows(
        c,
        QStringLiteral("SELECT * FROM durable_outbox_dependencies WHERE operation_id IN ")
            + collected + QStringLiteral(" AND depends_on_operation_id IN ") + collected
            + QStringLiteral(" ORDER BY rowid"),
        {other, workspaceId, other, workspaceId});
    auto movedSends = selectStoredRows(
        c,
        QStringLiteral("SELECT * FROM durable_outbox_moved_sends WHERE operation_id IN ")
            + collected,
        {other, workspaceId});

    // The delete matches a link by either end, while the read above asked for both ends. A link
    // that reaches outside the collected operations is therefore removed and not inserted again.
    if (!operations.empty()) {
        c.execute(QStringLiteral("DELETE FROM durable_outbox_dependencies WHERE operation_id IN ")
                      + collected + QStringLiteral(" OR depends_on_operation_id IN ") + collected,
                  {other, workspaceId, other, workspaceId});
    }
    c.execute(QStringLiteral("DELETE FROM durable_outbox_legacy_migrations") + ofOther,
              {other, workspaceId});
    c.execute(QStringLiteral("DELETE FROM outbox_partitions") + ofOther, {other, workspaceId});

    // The copies arrive as not latest, so they never compete with a latest partition the current
    // subject already has; the choice is made once, after all rows are in. Where both subjects
    // have the same generation, the current subject's row stays.
    for (StoredRow &partition : partitions)
        partition.set(QStringLiteral("is_latest"), qint64(0));
    insertUnder(c, std::move(partitions), QStringLiteral("outbox_partitions"), accountSubject,
                /*ignoreExisting=*/true);
    // Ordinals are merged, not skipped, when both subjects have a counter for the same chat and
    // generation. With 4 on one side and 7 on the other, 7 is kept, so new messages are numbered
    // after the moved ones.
    for (StoredRow &ordinal : ordinals) {
        ordinal.set(QStringLiteral("account_subject"), accountSubject);
        c.execute(QStringLiteral("INSERT INTO outbox_chat_ordinals (account_subject, workspace_id, "
                                 "generation, chat_id, next_ordinal) VALUES (?, ?, ?, ?, ?) "
                                 "ON CONFLICT (account_subject, workspace_id, generation, chat_id) "
                                 "DO UPDATE SET next_ordinal = "
                                 "max(next_ordinal, excluded.next_ordinal)"),
                  {ordinal.value(QStringLiteral("account_subject")),
                   ordinal.value(QStringLiteral("workspace_id")),
                   ordinal.value(QStringLiteral("generation")),
                   ordinal.value(QStringLiteral("chat_id")),
                   ordinal.value(QStringLiteral("next_ordinal"))});
    }
    // Counted before the vector is moved away in the next statement.
    const int count = static_cast<int>(operations.size());
    insertUnder(c, std::move(operations), QStringLiteral("durable_outbox_operations"),
                accountSubject);
    // These rows name operations by identifier, so they follow the operations they refer to.
    for (const StoredRow &dependency : dependencies)
        dependency.insertInto(c, QStringLiteral("durable_outbox_dependencies"));
    for (const StoredRow &movedSend : movedSends)
        movedSend.insertInto(c, QStringLiteral("durable_outbox_moved_sends"));
    // A record the current subject already has for the same legacy row keeps it converted once.
    insertUnder(c, std::move(legacy), QStringLiteral("durable_outbox_legacy_migrations"),
                accountSubject, /*ignoreExisting=*/true);

    // Looks at the merged partitions: with generation 0 of the current subject and 0 to 2 of the
    // other, the highest is now 2.
    if (const auto highest = highestGeneration(c, accountSubject, workspaceId)) {
        // All flags are cleared before one is set, so two partitions are never latest at once.
        c.execute(QStringLiteral("UPDATE outbox_partitions SET is_latest = 0 "
                                 "WHERE account_subject = ? AND workspace_id = ?"),
                  {accountSubject, workspaceId});
        c.execute(QStringLiteral("UPDATE outbox_partitions SET is_latest = 1 "
                                 "WHERE account_subject = ? AND workspace_id = ? "
                                 "AND generation = ?"),
                  {accountSubject, workspaceId, *highest});
        // The counter must lie above every generation in use, or reserveGeneration could hand out
        // a moved one. With a highest generation of 2 it becomes at least 3, and a counter already
        // at 5 stays at 5.
        c.execute(QStringLiteral("INSERT INTO durable_outbox_generation_counters "
                                 "(account_subject, workspace_id, next_generation) "
                                 "VALUES (?, ?, ?) ON CONFLICT (account_subject, workspace_id) "
                                 "DO UPDATE SET next_generation = "
                                 "max(next_generation, excluded.next_generation)"),
                  {accountSubject, workspaceId, *highest + 1});
    }
    return {Outcome::Migrated, count};
}

} // namespace quillora
