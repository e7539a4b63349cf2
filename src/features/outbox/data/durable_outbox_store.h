#pragma once
// The durable outbox: every piece of work that must reach the workspace server even if the
// application stops in between, kept in the cache database and grouped into partitions (one
// per account subject, workspace and generation).
//
// Every write names the partition it works for, runs as one transaction inside the cache's
// guard, and first tests that its partition is still the latest one (OutboxFencedException
// otherwise). Reads bypass the guard and answer empty for a partition that is not latest. The
// store keeps no state in memory but its revision (a count of the writes that changed rows) and
// the change sets of its followers (which operations those writes changed): everything lives in
// the tables, and no coroutine of the store touches the store object after its first await, so
// it may be dropped while calls run.

#include "core/time/clock.h"
#include "features/cache/data/cache_guard.h"
#include "features/outbox/data/outbox_updates.h"
#include "features/outbox/data/outbox_write.h"
#include "features/outbox/domain/durable_outbox_operation.h"
#include "features/outbox/domain/outbox_exceptions.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <chrono>
#include <optional>

namespace quillora {

class CacheDatabase;

struct OutboxEnqueueOptions {
    std::optional<QString> chatId; // messages: gives the operation its place in the chat
    QStringList dependencies; // operations of the same partition it waits for
    std::optional<Instant> now; // the current time when not given
};

class DurableOutboxStore {
public:
    static constexpr Duration kLeaseLength = std::chrono::seconds(30);

    DurableOutboxStore(CacheDatabase &cache, Clock &clock);

    // --- partitions -------------------------------------------------------------------------

    // Makes the account's partition of the workspace the latest one (the newest generation,
    // fenced or not, or a new one when the pair has none), records the user it is for, converts
    // the account's legacy outbox rows and takes back leases that lapsed while nobody ran.
    // Pass `scope` when the caller holds the cache's guard (the account attach).
    QCoro::Task<OutboxPartition> resume(QString accountSubject, QString userId, QString workspaceId,
                                        std::optional<GuardScope> scope = {});
    QCoro::Task<bool> isLatest(OutboxPartition partition);
    // Marks the partition as no longer latest: one update inside the guard.
    QCoro::Task<> fence(OutboxPartition partition, std::optional<GuardScope> scope = {});
    // Removes the partition and everything in it; the generation counter stays.
    QCoro::Task<> deletePartition(OutboxPartition partition, std::optional<GuardScope> scope = {});
    // Removes every partition of the identity subject and every partition recorded for the
    // user, in all workspaces (a signed-out person leaves no unsent work on disk). One
    // transaction inside the guard, no latest-partition test; gives how many partitions went.
    QCoro::Task<int> deleteSubjectPartitions(QString accountSubject, QString userId);

    // --- enqueue and reads ------------------------------------------------------------------

    // A new queued operation. ArgumentError "new operation resource id must be UUIDv7",
    // "an attachment operation carries no chat" (its chat travels in its payload) or
    // "dependency is outside the account partition"; nothing is written on any failure.
    QCoro::Task<DurableOutboxOperation> enqueue(QString fingerprint, OutboxKind kind,
                                                OutboxPartition partition, QString payload,
                                                QString resourceId,
                                                OutboxEnqueueOptions options = {});
    // Ordered by creation time, then identifier.
    QCoro::Task<QList<DurableOutboxOperation>> list(OutboxPartition partition);
    // The same without sent, consumed and cancelled operations: what is still under way or
    // waits for the person. Reads none of the finished rows, however many the partition keeps.
    QCoro::Task<QList<DurableOutboxOperation>> listUnfinished(OutboxPartition partition);
    // The chat's unfinished message operations, ordered as `list`; reads none of the other
    // chats' rows.
    QCoro::Task<QList<DurableOutboxOperation>> listUnfinishedForChat(OutboxPartition partition,
                                                                     QString chatId);
    // The payloads of the attachment operations of every partition, latest or not, of every
    // account and workspace, whose upload may still run: neither consumed nor cancelled nor
    // failed for good. The files they name are shared by all of them.
    QCoro::Task<QStringList> attachmentPayloadsInUse();
    QCoro::Task<std::optional<DurableOutboxOperation>> get(OutboxPartition partition,
                                                           QString operationId);
    // The listed operations that the partition holds, in any state, ordered as `list`.
    QCoro::Task<QList<DurableOutboxOperation>> getMany(OutboxPartition partition,
                                                       QStringList operationIds);
    // The operations it depends on, in the order they were given.
    QCoro::Task<QStringList> dependencies(OutboxPartition partition, QString operationId);

    // --- claims and leases ------------------------------------------------------------------

    QCoro::Task<QList<DurableOutboxOperation>> claim(int freeAttachmentSlots, int freeSlots,
                                                     Instant now, QString leaseOwner,
                                                     OutboxPartition partition);
    // A scheduling pass as one transaction: nothing when the partition is no longer the
    // latest; else the lapsed leases taken back (as recoverExpiredLeases), then the claim (as
    // `claim`). One round trip to the database worker instead of three.
    QCoro::Task<QList<DurableOutboxOperation>> claimDue(int freeAttachmentSlots, int freeSlots,
                                                        Instant now, QString leaseOwner,
                                                        OutboxPartition partition);
    // A message's end state recorded by `leaseOwner` and, in the same transaction, the claim of
    // what may take the slot it leaves (as `claim` with these slots): the next message of a
    // burst starts without a scheduling pass of its own. Nothing is claimed when the
    // transition is refused.
    // With `successorOf` (a message of this owner on its way out, or the one recorded here),
    // the slot goes first to the message that follows it in its chat (as `claimSuccessor`).
    QCoro::Task<QList<DurableOutboxOperation>> transitionAndClaim(
        OutboxPartition partition, QString operationId, OutboxState next,
        OutboxTransitionOptions options, int freeAttachmentSlots, int freeSlots,
        QString leaseOwner, std::optional<QString> successorOf = std::nullopt);
    // Leases to `leaseOwner` the message that follows `predecessorId` in its chat while the
    // predecessor is still being sent (see claimOutboxSuccessor): empty when there is none that
    // is due, when a message ahead of it is not on its way out under this owner, or when the
    // partition is no longer the latest.
    QCoro::Task<QList<DurableOutboxOperation>> claimSuccessor(OutboxPartition partition,
                                                              QString predecessorId, Instant now,
                                                              QString leaseOwner);
    // Puts claimed operations that were not started back as the claim found them (state,
    // attempt count, no lease); those no longer held by `leaseOwner` stay as they are.
    QCoro::Task<int> releaseClaims(OutboxPartition partition, QList<DurableOutboxOperation> claimed,
                                   QString leaseOwner, Instant now);
    QCoro::Task<> renewLease(OutboxPartition partition, QString operationId, QString leaseOwner,
                             Instant leaseExpiresAt, Instant now);
    QCoro::Task<int> recoverExpiredLeases(OutboxPartition partition, Instant now);

    // --- changes ----------------------------------------------------------------------------

    QCoro::Task<> transition(OutboxPartition partition, QString operationId, OutboxState next,
                             OutboxTransitionOptions options = {});
    // ArgumentError "progress: must be within [0, 1]" before anything is read or written.
    QCoro::Task<> updateProgress(OutboxPartition partition, QString operationId, QString leaseOwner,
                                 Instant leaseExpiresAt, Instant now, double progress);
    QCoro::Task<> updateResult(OutboxPartition partition, QString operationId, QString resultJson,
                               QString leaseOwner, Instant now);
    QCoro::Task<> retry(OutboxPartition partition, QString operationId);
    QCoro::Task<> cancel(OutboxPartition partition, QString operationId);

    // --- moves ------------------------------------------------------------------------------

    QCoro::Task<QStringList> moveChat(QString chatId, OutboxPartition source,
                                      QString targetWorkspaceId);
    QCoro::Task<bool> supersedeMovedSend(OutboxPartition partition, QString operationId,
                                         QString leaseOwner, Instant now);

    // --- history -----------------------------------------------------------------------------

    // Deletes at most `limit` sent, consumed and cancelled operations last changed before
    // `before`, keeping those another operation depends on and those converted from the legacy
    // outbox. Answers how many went; 0 when the partition is not latest. One write.
    QCoro::Task<int> purgeFinished(OutboxPartition partition, Instant before, int limit);

    // Counts up after every write of this store that changed rows (fences and deletions of
    // partitions included). Writes to the same file through another store object are not
    // counted: the account's readers share one store.
    quint64 revision() const { return m_revision->value; }

    // A set that collects, from now on, the operations each write of this store changed: at
    // first (and after a write that cannot name them, such as a move, a resume or a fence)
    // `everything`. The follower takes what it holds and reads just those operations; the store
    // forgets the set once the follower drops it.
    std::shared_ptr<OutboxChangeSet> followChanges();

private:
    CacheDatabase &m_cache;
    Clock &m_clock;
    std::shared_ptr<OutboxRevision> m_revision = std::make_shared<OutboxRevision>();
};

} // namespace quillora
