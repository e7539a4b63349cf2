/*
 * Runs a persistent queue of operations in SQLite, split into partitions by account, workspace and
 * generation. `resume` yields the partition that most other calls take; `enqueue` adds rows, the
 * claim calls hand due rows to a lease owner, and calls such as `transition`, `releaseClaims` and
 * `retry` move them on. Queries and changes are packed into closures for `outboxRead` and
 * `outboxWrite`, while `fence` goes through the cache guard itself. Closures that take an
 * `OutboxTouched` name the operations they changed, and `m_revision` holds the change sets given
 * out by `followChanges`.
 */
#include "features/outbox/data/durable_outbox_store.h"

#include "core/identity/uuid_v7_generator.h"
#include "core/util/errors.h"
#include "features/outbox/data/outbox_claims.h"
#include "features/outbox/data/outbox_history.h"
#include "features/outbox/data/outbox_moves.h"
#include "features/outbox/data/outbox_partition_rows.h"
#include "features/outbox/data/outbox_rows.h"
#include "features/outbox/data/outbox_write.h"

#include <cmath>

// Each coroutine below builds its closure and its task before the first await and touches no
// member afterwards.

namespace quillora {

DurableOutboxStore::DurableOutboxStore(CacheDatabase &cache, Clock &clock)
    : m_cache(cache), m_clock(clock)
{
}

namespace {

// Claims what is due for the free slots and names every operation the claim changed (taken, or
// failed on a broken dependency) so the write publishes them.
QList<DurableOutboxOperation> claimAndTouch(SqliteConnection &c, const OutboxClaimRequest &request,
                                            OutboxTouched &touched)
{
    QStringList failed;
    QList<DurableOutboxOperation> claimed = claimOutboxOperations(c, request, &failed);
    // Failed operations are known by id only, while the claimed ones are added whole because the
    // claim has just returned them.
    for (const QString &id : std::as_const(failed))
        touched.add(id);
    for (const DurableOutboxOperation &operation : std::as_const(claimed))
        touched.add(operation);
    return claimed;
}

// Names an operation a transition moved to `next`: a finished one needs no reading back.
void touchTransition(OutboxTouched &touched, const QString &operationId, OutboxState next)
{
    if (OutboxStateRules::isFinal(next))
        touched.finish(operationId);
    else
        touched.add(operationId);
}

} // namespace

QCoro::Task<OutboxPartition> DurableOutboxStore::resume(QString accountSubject, QString userId,
                                                        QString workspaceId,
                                                        std::optional<GuardScope> scope)
{
    // Read before the closure is built, so the closure carries a plain number and needs neither
    // the clock nor this store.
    const qint64 now = m_clock.now().millis();
    auto work = [accountSubject, userId, workspaceId, now](SqliteConnection &c) {
        // A restart takes up the highest generation again: if 3 is found, the partition is
        // activated as generation 3 with `fresh` false, and its queued work stays reachable. Only
        // an account and workspace without a generation reserve one, with `fresh` true.
        const auto highest = highestGeneration(c, accountSubject, workspaceId);
        const bool fresh = !highest;
        const qint64 generation =
            highest ? *highest : reserveGeneration(c, accountSubject, workspaceId);
        const OutboxPartition partition =
            activatePartition(c, accountSubject, generation, fresh, userId, workspaceId, now);
        // Work held by a run that ended (an upload aborted at shutdown, a crash) is due again
        // once its lease lapsed, whatever state it was held in.
        recoverExpiredOutboxLeases(c, partition, now);
        return partition;
    };
    co_return co_await outboxWrite(m_cache, scope, std::move(work), m_revision);
}

QCoro::Task<bool> DurableOutboxStore::isLatest(OutboxPartition partition)
{
    auto work = [partition](SqliteConnection &c) { return isLatestPartition(c, partition); };
    co_return co_await outboxRead(m_cache.database(), std::move(work));
}

// The action copies the database and revision handles instead of capturing `this`, so it can run
// the update and record the change without touching the store.
QCoro::Task<> DurableOutboxStore::fence(OutboxPartition partition, std::optional<GuardScope> scope)
{
    // One statement, without a transaction of its own.
    auto action = [database = m_cache.database(), partition,
                   revision = m_revision](GuardScope) -> QCoro::Task<> {
        // Matching the generation as well keeps a late fence for an old partition from clearing
        // the flag of a newer one. The placeholders must stay in the order in which
        // `partitionValues` lists its values.
        auto update = [partition](SqliteConnection &c) {
            return c.execute(QStringLiteral("UPDATE outbox_partitions SET is_latest = 0 "
                                            "WHERE account_subject = ? AND workspace_id = ? "
                                            "AND generation = ?"),
                             partitionValues(partition));
        };
        // Recorded only after the update has run, and only if its count is above zero.
        // `everything` is set without ids because the flag concerns the partition as a whole, not
        // single operations.
        if (co_await database->run(std::move(update)) > 0)
            revision->record(OutboxTouched{.ids = {}, .everything = true});
    };
    if (scope)
        co_await m_cache.guard(*scope, std::move(action));
    else
        co_await m_cache.guard(std::move(action));
}

QCoro::Task<> DurableOutboxStore::deletePartition(OutboxPartition partition,
                                                  std::optional<GuardScope> scope)
{
    auto work = [partition](SqliteConnection &c) { deletePartitionRows(c, partition); };
    co_await outboxWrite(m_cache, scope, std::move(work), m_revision);
}

QCoro::Task<int> DurableOutboxStore::deleteSubjectPartitions(QString accountSubject,
                                                            QString userId)
{
    // Goes by account subject and user id instead of a partition, so the caller does not have to
    // resume one before deleting.
    auto work = [accountSubject, userId](SqliteConnection &c) {
        return deleteSubjectPartitionRows(c, accountSubject, userId);
    };
    const int deleted = co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
    co_return deleted;
}

QCoro::Task<DurableOutboxOperation> DurableOutboxStore::enqueue(QString fingerprint,
                                                                OutboxKind kind,
                                                                OutboxPartition partition,
                                                                QString payload, QString resourceId,
                                                                OutboxEnqueueOptions options)
{
    // The resource id comes from the caller and is checked before any database work; the
    // operation's own id is generated inside the closure.
    if (!isCanonicalUuidV7(resourceId))
        throw ArgumentError("new operation resource id must be UUIDv7");
    // `options.now` takes precedence over the clock. The one value fills both the created and the
    // updated time, so a new row starts with the two equal.
    const qint64 now = options.now.value_or(m_clock.now()).millis();
    // Attachments stay outside the order within a chat: without a chat id, no ordinal is drawn for
    // them below.
    if (kind == OutboxKind::Attachment && options.chatId)
        throw ArgumentError("an attachment operation carries no chat");
    auto work = [fingerprint, kind, partition, payload, resourceId, options,
                 now](SqliteConnection &c, OutboxTouched &touched) {
        // The reads answer with nothing for an outdated partition, but an enqueue has to return a
        // stored operation, so here such a partition must end the work with an exception.
        requireLatestPartition(c, partition);
        NewOutboxRow row;
        // Drawn in the same closure as the insert, so the number and the row that uses it belong
        // to one write. Without a chat the row keeps its default ordinal.
        if (options.chatId)
            row.enqueueOrdinal = nextChatOrdinal(c, partition, *options.chatId);
        row.operationId = newUuidV7();
        row.kind = kind;
        row.resourceId = resourceId;
        row.partition = partition;
        row.chatId = options.chatId;
        row.payload = payload;
        row.fingerprint = fingerprint;
        row.createdAtMs = now;
        row.updatedAtMs = now;
        insertOutboxRow(c, row);
        touched.add(row.operationId);
        for (const QString &dependency : options.dependencies) {
            // Looked up within the same partition, so an id from another account, workspace or
            // generation is not found and ends the enqueue with an error. The new operation cannot
            // name itself, as its id did not exist when the caller built the list.
            if (!readOperation(c, partition, dependency))
                throw ArgumentError("dependency is outside the account partition");
            c.execute(QStringLiteral("INSERT INTO durable_outbox_dependencies "
                                     "(operation_id, depends_on_operation_id) VALUES (?, ?)"),
                      {row.operationId, dependency});
        }
        // Read back after the insert, so the caller and the change record get the operation as the
        // database holds it, not the local `row`.
        const auto stored = readOperation(c, partition, row.operationId);
        if (!stored)
            throw StateError("operation does not exist");
        touched.add(*stored);
        return *stored;
    };
    co_return co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<QList<DurableOutboxOperation>> DurableOutboxStore::list(OutboxPartition partition)
{
    auto work = [partition](SqliteConnection &c) {
        // An outdated partition reads as empty and not as an error, here and in the other reads
        // that take a partition. A caller that must tell it from an empty queue asks `isLatest`.
        if (!isLatestPartition(c, partition))
            return QList<DurableOutboxOperation>();
        // Finished operations are included, unlike in `listUnfinished`. The id settles the order
        // of rows created in the same millisecond, so repeated reads list them alike.
        return readOperations(c,
                              QStringLiteral("SELECT * FROM durable_outbox_operations WHERE ")
                                  + partitionCondition()
                                  + QStringLiteral(" ORDER BY created_at, operation_id"),
                              partitionValues(partition));
    };
    co_return co_await outboxRead(m_cache.database(), std::move(work));
}

QCoro::Task<QList<DurableOutboxOperation>> DurableOutboxStore::listUnfinished(
    OutboxPartition partition)
{
    auto work = [partition](SqliteConnection &c) {
        if (!isLatestPartition(c, partition))
            return QList<DurableOutboxOperation>();
        return readUnfinishedOperations(c, partition);
    };
    co_return co_await outboxRead(m_cache.database(), std::move(work));
}

QCoro::Task<QStringList> DurableOutboxStore::attachmentPayloadsInUse()
{
    // Asks across all partitions and without the latest check, so a payload needed by another
    // account or by an outdated generation also counts as in use. Only the three states named in
    // the query release a payload; an attachment in any other state keeps it. A null payload is
    // returned as an empty string.
    auto work = [](SqliteConnection &c) {
        QStringList payloads;
        for (const SqlRow &row : c.query(QStringLiteral(
                 "SELECT payload FROM durable_outbox_operations WHERE kind = 'attachment' AND "
                 "state NOT IN ('consumed', 'cancelled', 'permanent_failure')")))
            payloads << row.text(QStringLiteral("payload")).value_or(QString());
        return payloads;
    };
    co_return co_await outboxRead(m_cache.database(), std::move(work));
}

QCoro::Task<std::optional<DurableOutboxOperation>> DurableOutboxStore::get(
    OutboxPartition partition, QString operationId)
{
    auto work = [partition, operationId](SqliteConnection &c) {
        // No value thus stands for two cases: an outdated partition and an id that is not found in
        // the current one.
        if (!isLatestPartition(c, partition))
            return std::optional<DurableOutboxOperation>();
        return readOperation(c, partition, operationId);
    };
    co_return co_await outboxRead(m_cache.database(), std::move(work));
}

QCoro::Task<QList<DurableOutboxOperation>> DurableOutboxStore::listUnfinishedForChat(
    OutboxPartition partition, QString chatId)
{
    auto work = [partition, chatId](SqliteConnection &c) {
        if (!isLatestPartition(c, partition))
            return QList<DurableOutboxOperation>();
        return readUnfinishedChatMessages(c, partition, chatId);
    };
    co_return co_await outboxRead(m_cache.database(), std::move(work));
}

QCoro::Task<QList<DurableOutboxOperation>> DurableOutboxStore::getMany(OutboxPartition partition,
                                                                       QStringList operationIds)
{
    auto work = [partition, operationIds](SqliteConnection &c) {
        if (!isLatestPartition(c, partition))
            return QList<DurableOutboxOperation>();
        return readOperationsById(c, partition, operationIds);
    };
    co_return co_await outboxRead(m_cache.database(), std::move(work));
}

std::shared_ptr<OutboxChangeSet> DurableOutboxStore::followChanges()
{
    // The set is registered before it is returned and starts empty. A reader should therefore
    // follow first and list afterwards: a change made between the two calls is then recorded in
    // the set, while one made before this call shows up only in the list.
    auto changes = std::make_shared<OutboxChangeSet>();
    m_revision->readers.push_back(changes);
    return changes;
}

QCoro::Task<QStringList> DurableOutboxStore::dependencies(OutboxPartition partition,
                                                          QString operationId)
{
    auto work = [partition, operationId](SqliteConnection &c) {
        QStringList ids;
        if (!isLatestPartition(c, partition))
            return ids;
        // Goes by the operation id alone, so the caller must pass an operation of this partition.
        // Sorting by rowid follows the order of insertion, which is the order of the list given to
        // `enqueue`.
        for (const SqlRow &row :
             c.query(QStringLiteral("SELECT depends_on_operation_id FROM "
                                    "durable_outbox_dependencies WHERE operation_id = ? "
                                    "ORDER BY rowid"),
                     {operationId})) {
            if (const auto id = row.text(QStringLiteral("depends_on_operation_id")))
                ids << *id;
        }
        return ids;
    };
    co_return co_await outboxRead(m_cache.database(), std::move(work));
}

QCoro::Task<QList<DurableOutboxOperation>> DurableOutboxStore::claim(int freeAttachmentSlots,
                                                                     int freeSlots, Instant now,
                                                                     QString leaseOwner,
                                                                     OutboxPartition partition)
{
    // Returns without a write when nothing could be claimed. Zero attachment slots are allowed: 3
    // free slots with 0 for attachments go on to the claim, while 0 free slots, or -1 for
    // attachments, end here.
    if (freeSlots <= 0 || freeAttachmentSlots < 0)
        co_return QList<DurableOutboxOperation>();
    // The fields are filled by position, attachment slots before the total. Both are plain
    // integers, so swapping them would compile unnoticed.
    const OutboxClaimRequest request{freeAttachmentSlots, freeSlots, now.millis(), leaseOwner,
                                     partition};
    auto work = [request](SqliteConnection &c, OutboxTouched &touched) {
        return claimAndTouch(c, request, touched);
    };
    co_return co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<QList<DurableOutboxOperation>> DurableOutboxStore::claimDue(int freeAttachmentSlots,
                                                                        int freeSlots, Instant now,
                                                                        QString leaseOwner,
                                                                        OutboxPartition partition)
{
    const OutboxClaimRequest request{freeAttachmentSlots, freeSlots, now.millis(), leaseOwner,
                                     partition};
    auto work = [request](SqliteConnection &c, OutboxTouched &touched) {
        if (!isLatestPartition(c, request.partition))
            return QList<DurableOutboxOperation>{};
        // Recovery comes before the claim and in the same write, so an operation whose lease has
        // lapsed can be claimed again by this very call.
        for (const QString &id : recoverExpiredOutboxLeases(c, request.partition, request.nowMs))
            touched.add(id);
        // Checked only after the recovery, unlike in `claim`, where it comes first: a caller with
        // no free slot still gets lapsed leases recovered and published, and just receives an
        // empty list.
        if (request.freeSlots <= 0 || request.freeAttachmentSlots < 0)
            return QList<DurableOutboxOperation>{};
        return claimAndTouch(c, request, touched);
    };
    co_return co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<int> DurableOutboxStore::releaseClaims(OutboxPartition partition,
                                                   QList<DurableOutboxOperation> claimed,
                                                   QString leaseOwner, Instant now)
{
    // An empty list needs no write, so the caller may pass on whatever a claim returned.
    if (claimed.isEmpty())
        co_return 0;
    auto work = [partition, claimed, leaseOwner, now = now.millis()](SqliteConnection &c,
                                                                      OutboxTouched &touched) {
        // Names all the given operations, whether or not the release changes them; the count
        // returned comes from the release itself.
        for (const DurableOutboxOperation &operation : claimed)
            touched.add(operation.operationId);
        return releaseOutboxClaims(c, partition, claimed, leaseOwner, now);
    };
    co_return co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<> DurableOutboxStore::renewLease(OutboxPartition partition, QString operationId,
                                             QString leaseOwner, Instant leaseExpiresAt,
                                             Instant now)
{
    // `expiry` is the moment at which the renewed lease ends, not a length of time. It and `now`
    // must come from the same clock to be comparable.
    auto work = [partition, operationId, leaseOwner, expiry = leaseExpiresAt.millis(),
                 now = now.millis()](SqliteConnection &c, OutboxTouched &touched) {
        renewOutboxLease(c, partition, operationId, leaseOwner, expiry, now);
        // Named after the renewal, so one that throws does not report a change.
        touched.add(operationId);
    };
    co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<int> DurableOutboxStore::recoverExpiredLeases(OutboxPartition partition, Instant now)
{
    auto work = [partition, now = now.millis()](SqliteConnection &c, OutboxTouched &touched) {
        if (!isLatestPartition(c, partition))
            return 0;
        // The ids serve twice, to publish the operations and to count them. Nothing is claimed
        // here; `claimDue` joins the two steps.
        const QStringList recovered = recoverExpiredOutboxLeases(c, partition, now);
        for (const QString &id : recovered)
            touched.add(id);
        return static_cast<int>(recovered.size());
    };
    co_return co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<> DurableOutboxStore::transition(OutboxPartition partition, QString operationId,
                                             OutboxState next, OutboxTransitionOptions options)
{
    // The caller's time wins over the clock, so several steps can be dated alike.
    const qint64 now = options.now.value_or(m_clock.now()).millis();
    auto work = [partition, operationId, next, options, now](SqliteConnection &c,
                                                             OutboxTouched &touched) {
        transitionOutboxOperation(c, partition, operationId, next, options, now);
        // Runs after the move, so a transition that throws names nothing. A final state is
        // reported as finished, any other by id.
        touchTransition(touched, operationId, next);
    };
    co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<QList<DurableOutboxOperation>> DurableOutboxStore::transitionAndClaim(
    OutboxPartition partition, QString operationId, OutboxState next,
    OutboxTransitionOptions options, int freeAttachmentSlots, int freeSlots, QString leaseOwner,
    std::optional<QString> successorOf)
{
    // One moment dates both the transition and the claim that follows, so the two cannot disagree
    // about what is due.
    const qint64 now = options.now.value_or(m_clock.now()).millis();
    const OutboxClaimRequest request{freeAttachmentSlots, freeSlots, now, leaseOwner, partition};
    auto work = [operationId, next, options, request, successorOf](SqliteConnection &c,
                                                                   OutboxTouched &touched) {
        // Comes first, so the claims below already see the new state and can take work that was
        // waiting for this operation.
        transitionOutboxOperation(c, request.partition, operationId, next, options,
                                  request.nowMs);
        touchTransition(touched, operationId, next);
        // Ends the closure normally, so the transition stands even when there is no room to claim
        // more.
        if (request.freeSlots <= 0 || request.freeAttachmentSlots < 0)
            return QList<DurableOutboxOperation>{};
        QList<DurableOutboxOperation> claimed;
        OutboxClaimRequest rest = request;
        if (successorOf) {
            // Asked for ahead of the general claim, so the successor gets a slot before other due
            // work and stands first in the returned list. If there is none, no slot is used up.
            if (auto successor = claimOutboxSuccessor(c, request, *successorOf)) {
                touched.add(*successor);
                claimed.append(*successor);
                // With 3 free slots and a successor found, 2 remain for the general claim; with 1
                // free slot none remains and that claim is skipped. The attachment slots are
                // passed on unchanged.
                --rest.freeSlots;
            }
        }
        if (rest.freeSlots > 0)
            claimed.append(claimAndTouch(c, rest, touched));
        return claimed;
    };
    co_return co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<QList<DurableOutboxOperation>> DurableOutboxStore::claimSuccessor(
    OutboxPartition partition, QString predecessorId, Instant now, QString leaseOwner)
{
    // Asks for exactly one slot and none for attachments, as this call takes at most the one
    // operation that follows `predecessorId`.
    const OutboxClaimRequest request{0, 1, now.millis(), leaseOwner, partition};
    auto work = [request, predecessorId](SqliteConnection &c, OutboxTouched &touched) {
        QList<DurableOutboxOperation> claimed;
        if (!isLatestPartition(c, request.partition))
            return claimed;
        // An empty list means that there was no successor to take or, by the check above, that the
        // partition is outdated.
        if (auto successor = claimOutboxSuccessor(c, request, predecessorId)) {
            touched.add(*successor);
            claimed.append(*successor);
        }
        return claimed;
    };
    co_return co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<> DurableOutboxStore::updateProgress(OutboxPartition partition, QString operationId,
                                                 QString leaseOwner, Instant leaseExpiresAt,
                                                 Instant now, double progress)
{
    // NaN compares false with both bounds and would slip through them, so finiteness is tested
    // separately. The ends 0 and 1 are valid, and a bad value is refused before any write.
    if (!std::isfinite(progress) || progress < 0 || progress > 1)
        throw ArgumentError("progress: must be within [0, 1]");
    // The lease end is handed over together with the progress, so both go into a single write.
    auto work = [partition, operationId, leaseOwner, expiry = leaseExpiresAt.millis(),
                 now = now.millis(), progress](SqliteConnection &c, OutboxTouched &touched) {
        updateOutboxProgress(c, partition, operationId, leaseOwner, expiry, now, progress);
        touched.add(operationId);
    };
    co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<> DurableOutboxStore::updateResult(OutboxPartition partition, QString operationId,
                                               QString resultJson, QString leaseOwner, Instant now)
{
    auto work = [partition, operationId, resultJson, leaseOwner,
                 now = now.millis()](SqliteConnection &c, OutboxTouched &touched) {
        // The JSON text is passed on without being parsed here. No next state is given either, so
        // moving the operation on remains a separate `transition`.
        updateOutboxResult(c, partition, operationId, resultJson, leaseOwner, now);
        touched.add(operationId);
    };
    co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<> DurableOutboxStore::retry(OutboxPartition partition, QString operationId)
{
    // The time comes from the store's own clock, read while the closure is built. No lease owner
    // is passed here or in `cancel`, unlike in `renewLease` and `updateResult`, so the caller need
    // not hold the operation.
    auto work = [partition, operationId,
                 now = m_clock.now().millis()](SqliteConnection &c, OutboxTouched &touched) {
        retryOutboxOperation(c, partition, operationId, now);
        touched.add(operationId);
    };
    co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<> DurableOutboxStore::cancel(OutboxPartition partition, QString operationId)
{
    auto work = [partition, operationId,
                 now = m_clock.now().millis()](SqliteConnection &c, OutboxTouched &touched) {
        cancelOutboxOperation(c, partition, operationId, now);
        // Named with `add` and not `finish`, because the closure does not learn which state the
        // cancel left.
        touched.add(operationId);
    };
    co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<QStringList> DurableOutboxStore::moveChat(QString chatId, OutboxPartition source,
                                                      QString targetWorkspaceId)
{
    // The target is given by workspace id alone, while the source is a full partition, so the
    // target's generation has to be settled within the same write as the move. The ids returned
    // are those that `moveOutboxChat` reports.
    auto work = [chatId, source, targetWorkspaceId,
                 now = m_clock.now().millis()](SqliteConnection &c) {
        return moveOutboxChat(c, chatId, source, targetWorkspaceId, now);
    };
    co_return co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<bool> DurableOutboxStore::supersedeMovedSend(OutboxPartition partition,
                                                         QString operationId, QString leaseOwner,
                                                         Instant now)
{
    // Both answers are normal results for the caller: false comes back as a value, not as an
    // exception.
    auto work = [partition, operationId, leaseOwner, now = now.millis()](SqliteConnection &c) {
        return supersedeOutboxMovedSend(c, partition, operationId, leaseOwner, now);
    };
    co_return co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

QCoro::Task<int> DurableOutboxStore::purgeFinished(OutboxPartition partition, Instant before,
                                                   int limit)
{
    // Only finished rows go, which no reader of changes is still following.
    auto work = [partition, before = before.millis(), limit](SqliteConnection &c,
                                                             OutboxTouched &) {
        // SQLite takes a negative LIMIT as no limit at all, so a limit of -1 must not get as far
        // as the deletion. Zero likewise deletes nothing, and so does an outdated partition.
        if (limit <= 0 || !isLatestPartition(c, partition))
            return 0;
        return purgeFinishedOperations(c, partition, before, limit);
    };
    co_return co_await outboxWrite(m_cache, std::nullopt, std::move(work), m_revision);
}

} // namespace quillora
