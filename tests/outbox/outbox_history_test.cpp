// What readers of the outbox see of finished operations: the unfinished list, the revision that
// tells them whether anything changed, and the purge of old finished rows.

#include "outbox_test_support.h"

#include <utility>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

class OutboxHistoryTest : public OutboxTest {
protected:
    void finish(const DurableOutboxOperation &op, const char *state, qint64 updatedAt)
    {
        setRow(op.operationId,
               QStringLiteral("state = '%1', updated_at = %2").arg(QLatin1String(state)).arg(updatedAt));
    }
    QStringList listed() { return idsOf(test::waitFor(store->listUnfinished(partition))); }
    int purge(Instant before, int limit = 100)
    {
        return test::waitFor(store->purgeFinished(partition, before, limit));
    }
    bool exists(const DurableOutboxOperation &op)
    {
        return test::waitFor(store->get(partition, op.operationId)).has_value();
    }
};

} // namespace

TEST_F(OutboxHistoryTest, TheUnfinishedListLeavesOutWhatEnded)
{
    const auto sent = message("c1");
    const auto failed = message("c2");
    const auto waiting = message("c3");
    const auto consumed = attachment();
    const auto cancelled = attachment();
    const auto uploading = attachment();
    finish(sent, "sent", 1);
    setRow(failed.operationId, "state = 'permanent_failure', last_failure_retryable = 0");
    finish(consumed, "consumed", 1);
    finish(cancelled, "cancelled", 1);
    setRow(uploading.operationId,
           "state = 'uploading', lease_owner = 'w', lease_expires_at = 9999999999999");

    EXPECT_EQ(listed(), QStringList({failed.operationId, waiting.operationId,
                                     uploading.operationId}));
    test::waitFor(store->fence(partition));
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(OutboxHistoryTest, TheRevisionCountsOnlyWritesThatChangedSomething)
{
    const quint64 start = store->revision();
    test::waitFor(store->recoverExpiredLeases(partition, clock.now()));
    claim(2, 4);
    test::waitFor(store->purgeFinished(partition, clock.now(), 10));
    EXPECT_EQ(store->revision(), start);

    const auto op = message("c1");
    EXPECT_EQ(store->revision(), start + 1);
    claim(2, 4);
    EXPECT_EQ(store->revision(), start + 2);
    test::waitFor(store->renewLease(partition, op.operationId, kOwner, clock.now() + 30s,
                                    clock.now()));
    EXPECT_EQ(store->revision(), start + 3);
    EXPECT_FALSE(failureOf(store->transition(partition, op.operationId, OutboxState::Sent,
                                             {.expectedLeaseOwner = QString("other")}))
                     .isEmpty());
    EXPECT_EQ(store->revision(), start + 3); // refused: rolled back
    test::waitFor(store->fence(partition));
    EXPECT_EQ(store->revision(), start + 4);
}

TEST_F(OutboxHistoryTest, FinishedOperationsGoOnceTheyAreOldAndNobodyNeedsThem)
{
    const qint64 old = clock.now().millis() - 8 * 24 * 3'600'000LL;
    const qint64 recent = clock.now().millis() - 6 * 24 * 3'600'000LL;
    const Instant weekAgo = clock.now() - std::chrono::hours(7 * 24);

    const auto oldSent = message("c1");
    finish(oldSent, "sent", old);
    const auto recentSent = message("c1");
    finish(recentSent, "sent", recent);
    const auto oldCancelled = message("c2");
    finish(oldCancelled, "cancelled", old);
    // A sent message and the upload it carried: both go, the message first.
    const auto carriedUpload = attachment();
    const auto carrier = message("c3", {carriedUpload.operationId});
    finish(carriedUpload, "consumed", old);
    finish(carrier, "sent", old);
    // A cancelled upload that a failed message still names stays with it.
    const auto cancelledUpload = attachment();
    const auto brokenMessage = message("c4", {cancelledUpload.operationId});
    finish(cancelledUpload, "cancelled", old);
    setRow(brokenMessage.operationId, "state = 'permanent_failure', last_failure_retryable = 0");
    // A message converted from the legacy outbox keeps its conversion record, and so stays.
    const auto converted = message("c5");
    finish(converted, "sent", old);
    exec(QStringLiteral("INSERT INTO durable_outbox_legacy_migrations VALUES ('s1', 'w1', 'k1', "
                        "'%1')")
             .arg(converted.operationId));
    const auto unfinished = message("c6");
    setRow(unfinished.operationId, QStringLiteral("updated_at = %1").arg(old));

    EXPECT_EQ(purge(weekAgo), 4);
    EXPECT_FALSE(exists(oldSent));
    EXPECT_FALSE(exists(oldCancelled));
    EXPECT_FALSE(exists(carrier));
    EXPECT_FALSE(exists(carriedUpload));
    for (const auto &kept : {recentSent, cancelledUpload, brokenMessage, converted, unfinished})
        EXPECT_TRUE(exists(kept)) << kept.operationId.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_dependencies"), 1);
    EXPECT_EQ(purge(weekAgo), 0);

    // Ordinals are never handed out again.
    EXPECT_EQ(*message("c1").enqueueOrdinal, 3);
}

TEST_F(OutboxHistoryTest, APurgeStopsAtItsLimitAndSparesOtherPartitions)
{
    const qint64 old = clock.now().millis() - 30 * 24 * 3'600'000LL;
    for (int i = 0; i < 5; ++i)
        finish(message(QStringLiteral("c%1").arg(i)), "sent", old);
    const auto otherPartition = test::waitFor(store->resume("s2", "u1", "w1"));
    const auto elsewhere = message("c1", {}, otherPartition);
    finish(elsewhere, "sent", old);

    EXPECT_EQ(purge(clock.now(), 3), 3);
    EXPECT_EQ(purge(clock.now(), 3), 2);
    EXPECT_TRUE(test::waitFor(store->get(otherPartition, elsewhere.operationId)).has_value());
    // A fenced partition keeps what it has.
    const auto left = message("c1");
    finish(left, "sent", old);
    test::waitFor(store->fence(partition));
    EXPECT_EQ(test::waitFor(store->purgeFinished(partition, clock.now(), 10)), 0);
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_operations WHERE state = 'sent'"), 2);
}

TEST_F(OutboxHistoryTest, FollowersLearnWhichOperationsEachWriteChanged)
{
    const auto changes = store->followChanges();
    // A new follower starts from the whole partition.
    EXPECT_TRUE(changes->everything);
    *changes = OutboxChangeSet{{}, false};

    const auto first = message("c1");
    const auto second = message("c1");
    const auto upload = attachment();
    EXPECT_EQ(changes->ids, QSet<QString>({first.operationId, second.operationId,
                                           upload.operationId}));
    *changes = OutboxChangeSet{{}, false};

    // A claim names what it took; a write that changed nothing names nothing.
    const auto claimed = claim(1, 4);
    ASSERT_EQ(claimed.size(), 2);
    EXPECT_EQ(changes->ids, QSet<QString>({first.operationId, upload.operationId}));
    *changes = OutboxChangeSet{{}, false};
    claim(1, 4);
    test::waitFor(store->recoverExpiredLeases(partition, clock.now()));
    EXPECT_TRUE(changes->isEmpty());

    // Lapsed leases that come back, and operations that fail with their upload, are named.
    clock.advance(31s);
    test::waitFor(store->recoverExpiredLeases(partition, clock.now()));
    EXPECT_EQ(changes->ids, QSet<QString>({first.operationId, upload.operationId}));
    *changes = OutboxChangeSet{{}, false};
    const auto carried = message("c2", {upload.operationId});
    test::waitFor(store->cancel(partition, upload.operationId));
    claim(0, 1);
    EXPECT_TRUE(changes->ids.contains(carried.operationId));
    EXPECT_TRUE(changes->ids.contains(upload.operationId));
    EXPECT_EQ(get(carried.operationId).lastFailureCode, "dependency_failed");

    // A fence cannot name its rows: everything.
    test::waitFor(store->fence(partition));
    EXPECT_TRUE(changes->everything);
}

// What a follower learns without reading the database again: the rows that writes read back
// themselves (an enqueue, a claim) exactly as stored, and the operations a write finished. A
// later write that gives no row (a renewed lease) sends the follower back to the database for
// that operation; a failed publication taken back never hides a later change.
TEST_F(OutboxHistoryTest, FollowersGetTheRowsWritesReadBackAndTheOperationsTheyFinished)
{
    const auto changes = store->followChanges();
    *changes = OutboxChangeSet{{}, false};
    const auto first = message("c1");
    const auto second = message("c2");
    for (const auto &op : {first, second}) {
        ASSERT_TRUE(changes->known.contains(op.operationId));
        EXPECT_EQ(changes->known.value(op.operationId), get(op.operationId));
    }
    const auto claimed = claim(1, 4);
    ASSERT_EQ(claimed.size(), 2);
    EXPECT_EQ(changes->known.value(first.operationId), get(first.operationId));
    EXPECT_EQ(changes->known.value(first.operationId).state, OutboxState::Sending);
    EXPECT_FALSE(changes->known.value(first.operationId).claimedFrom.has_value());

    const OutboxChangeSet taken = std::exchange(*changes, OutboxChangeSet{{}, false});
    test::waitFor(store->transition(partition, first.operationId, OutboxState::Sent,
                                    {.expectedLeaseOwner = QString(kOwner)}));
    test::waitFor(store->renewLease(partition, second.operationId, kOwner, clock.now() + 30s,
                                    clock.now()));
    EXPECT_TRUE(changes->finished.contains(first.operationId));
    EXPECT_FALSE(changes->needsRead(first.operationId));
    EXPECT_TRUE(changes->needsRead(second.operationId));

    // The earlier changes come back (their publication failed): the later word stands.
    changes->merge(taken);
    EXPECT_FALSE(changes->known.contains(first.operationId));
    EXPECT_FALSE(changes->needsRead(first.operationId));
    EXPECT_TRUE(changes->needsRead(second.operationId));
    EXPECT_EQ(changes->ids, QSet<QString>({first.operationId, second.operationId}));
}

TEST_F(OutboxHistoryTest, ReadsByIdAndByChatTouchOnlyWhatTheyName)
{
    const auto a1 = message("a");
    const auto b1 = message("b");
    const auto a2 = message("a");
    finish(a1, "sent", 1);
    EXPECT_EQ(idsOf(test::waitFor(store->listUnfinishedForChat(partition, "a"))),
              QStringList({a2.operationId}));
    EXPECT_EQ(idsOf(test::waitFor(store->getMany(partition, {a2.operationId, a1.operationId,
                                                             "missing"}))),
              QStringList({a1.operationId, a2.operationId}));
    // Many ids at once.
    QStringList many;
    for (int i = 0; i < 450; ++i)
        many << message("c").operationId;
    EXPECT_EQ(test::waitFor(store->getMany(partition, many)).size(), 450);
    test::waitFor(store->fence(partition));
    EXPECT_TRUE(test::waitFor(store->getMany(partition, {b1.operationId})).isEmpty());
}
