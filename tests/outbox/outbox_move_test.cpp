/*
 * Follows messages of one chat as store->moveChat carries them from one workspace's partition to
 * another. What happens depends on the state and history of each message: plain text keeps its
 * identity, a file message that was never tried is rebuilt as a new upload and message, and one
 * already tried moves with its upload and a record of the workspace it was staged in. If the new
 * workspace turns out not to know that upload, supersedeMovedSend replaces the pair, which
 * requires the caller to hold the lease. Tests set states directly with setRow and then read rows
 * back by partition.
 */
#include "outbox_test_support.h"

#include "core/json/json.h"
#include "features/outbox/data/outbox_rows.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// The fixture's partition is the source, in workspace w1, and target is w2 of the same account.
class OutboxMoveTest : public OutboxTest {
protected:
    void SetUp() override
    {
        OutboxTest::SetUp();
        // Opened before every test, so w2 is active. The test for a workspace that was never
        // opened uses w3 instead.
        target = test::waitFor(store->resume("s1", "u1", "w2"));
    }
    // Moves one chat to w2 and returns the ids of the operations as they are named there, which
    // differ from the old ids for a restaged message.
    QStringList move(const QString &chatId = QStringLiteral("c1"))
    {
        return test::waitFor(store->moveChat(chatId, partition, QStringLiteral("w2")));
    }
    // The message `message` with its attachment, the attachment uploaded and ready.
    std::pair<DurableOutboxOperation, DurableOutboxOperation> fileMessage(qint64 attempt)
    {
        // The attempt count decides which path a move takes: 0 leads to a restaged pair, 1 to a
        // moved send.
        const auto file = attachment();
        setRow(file.operationId, "state = 'ready', attempt = 1, result_json = '{\"id\":\"x\"}'");
        // The payload names the upload by its resource id, while the dependency list uses its
        // operation id. Restaging has to replace both.
        const QString payload =
            QStringLiteral("{\"text\":\"see\",\"attachmentId\":\"%1\"}").arg(*file.resourceId);
        const auto carrier = test::waitFor(
            store->enqueue(sha256Hex(payload), OutboxKind::Message, partition, payload, newUuidV7(),
                           {.chatId = QString("c1"), .dependencies = {file.operationId}}));
        setRow(carrier.operationId, QStringLiteral("attempt = %1").arg(attempt));
        // Read again because setRow changed the rows after they were enqueued.
        return {get(file.operationId), get(carrier.operationId)};
    }

    OutboxPartition target;
};

} // namespace

TEST_F(OutboxMoveTest, WaitingMessagesMoveInOrderAndKeepTheirIdentity)
{
    // Takes ordinal 1 of c1 in the target, so the three moved messages must follow as 2, 3 and 4.
    const auto alreadyThere = message("c1", {}, target); // ordinal 1 in the target
    const auto first = message("c1");
    const auto second = message("c1");
    const auto third = message("c1");
    const auto elsewhere = message("c2");
    claim(0, 1); // the first is being sent
    // A failure because the chat was not found can be cured by the move, so this message goes
    // along although it is marked as not retryable.
    setRow(second.operationId,
           "state = 'permanent_failure', last_failure_code = "
           "'chat_not_found', last_failure_retryable = 0");
    // Separates the time of the move from the time of creation: createdAt must stay, updatedAt
    // must change.
    clock.advance(1s);

    EXPECT_EQ(move(), QStringList({first.operationId, second.operationId, third.operationId}));
    // Only c1 moves. The message of c2 stays in the source.
    EXPECT_EQ(idsOf(test::waitFor(store->list(partition))), QStringList({elsewhere.operationId}));
    QList<qint64> ordinals;
    for (const auto &op : {first, second, third}) {
        const auto moved = get(op.operationId, target);
        ordinals << *moved.enqueueOrdinal;
        EXPECT_EQ(moved.partition(), target);
        EXPECT_EQ(moved.resourceId, op.resourceId);
        EXPECT_EQ(moved.payload, op.payload);
        EXPECT_EQ(moved.createdAt, op.createdAt);
        EXPECT_EQ(moved.updatedAt, clock.now());
    }
    EXPECT_EQ(ordinals, QList<qint64>({2, 3, 4}));

    // Sending and failed-for-the-chat messages are due again at once, without a lease.
    for (const auto &op : {first, second}) {
        const auto moved = get(op.operationId, target);
        EXPECT_EQ(moved.state, OutboxState::RetryWait);
        EXPECT_EQ(moved.nextAttemptAt, clock.now());
        EXPECT_FALSE(moved.leaseOwner || moved.leaseExpiresAt);
        EXPECT_EQ(moved.lastFailureRetryable, true);
    }
    // The claim before the move counted as one attempt, and the move does not reset it.
    EXPECT_EQ(get(first.operationId, target).attempt, 1);
    EXPECT_EQ(get(second.operationId, target).lastFailureCode, "chat_not_found");
    EXPECT_EQ(get(third.operationId, target).state, OutboxState::Queued);
    // The worker that held the first one in the old workspace has lost it.
    EXPECT_EQ(failureOf(store->transition(partition, first.operationId, OutboxState::Sent,
                                          {.expectedLeaseOwner = kOwner})),
              "lease lost");
    // In the target they go out in their order, behind what was there first.
    setRow(alreadyThere.operationId, "state = 'sent'");
    // There is room for four, but only the first comes out: the second and third wait behind it in
    // the same chat.
    EXPECT_EQ(idsOf(claim(0, 4, target)), QStringList({first.operationId}));
}

// Each case adds another message to c1 and leaves it there, so later moves also pass over the ones
// before.
TEST_F(OutboxMoveTest, WhatCannotGoOutAgainStaysBehind)
{
    struct Case {
        const char *name;
        const char *assignments;
    };
    // The last case differs from the failed message that does move only in its failure code, which
    // here has nothing to do with the chat.
    const Case cases[] = {
        {"sent", "state = 'sent'"},
        {"cancelled", "state = 'cancelled'"},
        {"cancel requested", "state = 'cancel_requested', attempt = 1"},
        {"waiting for attachments", "state = 'waiting_attachments'"},
        {"failed for another reason",
         "state = 'permanent_failure', last_failure_code = 'forbidden'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto op = message("c1");
        setRow(op.operationId, c.assignments);
        EXPECT_TRUE(move().isEmpty());
        EXPECT_EQ(get(op.operationId).partition(), partition);
    }
    // Naming the source's own workspace as the destination moves nothing.
    EXPECT_TRUE(test::waitFor(store->moveChat("c1", partition, "w1")).isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_operations WHERE workspace_id = 'w2'"), 0);
}

TEST_F(OutboxMoveTest, AMoveIntoAWorkspaceNeverOpenedWaitsForItsActivation)
{
    const auto op = message("c1");
    // No partition exists for w3 yet, so the move has to create one. It gets generation 0 and the
    // user of the source.
    const auto moved = test::waitFor(store->moveChat("c1", partition, "w3"));
    EXPECT_EQ(moved, QStringList({op.operationId}));
    const OutboxPartition w3{"s1", "w3", 0};
    EXPECT_FALSE(test::waitFor(store->isLatest(w3)));
    // Stored as not latest, which keeps the worker from sending into a workspace the user has not
    // opened.
    EXPECT_EQ(count("SELECT count(*) FROM outbox_partitions WHERE workspace_id = 'w3' "
                    "AND is_latest = 0 AND user_id = 'u1'"),
              1);
    EXPECT_TRUE(claim(0, 4, w3).isEmpty());
    // Resume must adopt the waiting partition. A new generation would leave the moved message
    // behind in the old one.
    EXPECT_EQ(test::waitFor(store->resume("s1", "u1", "w3")), w3);
    EXPECT_EQ(idsOf(claim(0, 4, w3)), QStringList({op.operationId}));
}

TEST_F(OutboxMoveTest, ANeverTriedFileMessageIsRestagedAsANewPair)
{
    const auto [file, carrier] = fileMessage(0);
    clock.advance(1s);
    const QStringList moved = move();
    ASSERT_EQ(moved.size(), 1);
    // Both operations get new ids, so the returned id is the only way to find the message in the
    // target.
    EXPECT_NE(moved.front(), carrier.operationId);
    EXPECT_TRUE(test::waitFor(store->list(partition)).isEmpty());

    const auto newMessage = get(moved.front(), target);
    const auto dependencies = test::waitFor(store->dependencies(target, newMessage.operationId));
    ASSERT_EQ(dependencies.size(), 1);
    const auto newFile = get(dependencies.front(), target);
    EXPECT_NE(newFile.operationId, file.operationId);
    // The upload is a new resource for w2, with its own UUIDv7.
    EXPECT_NE(newFile.resourceId, file.resourceId);
    EXPECT_TRUE(isCanonicalUuidV7(*newFile.resourceId));
    EXPECT_EQ(newFile.kind, OutboxKind::Attachment);
    EXPECT_EQ(newFile.state, OutboxState::Queued);
    EXPECT_EQ(newFile.attempt, 0);
    // The earlier upload's result is dropped and the state is queued again, so the file is
    // uploaded anew for the new workspace.
    EXPECT_FALSE(newFile.resultJson || newFile.chatId);
    EXPECT_EQ(newFile.payload, file.payload);
    EXPECT_EQ(newFile.fingerprint, file.fingerprint);
    EXPECT_EQ(newFile.createdAt, file.createdAt);

    EXPECT_EQ(newMessage.state, OutboxState::Queued);
    EXPECT_NE(newMessage.resourceId, carrier.resourceId);
    EXPECT_EQ(newMessage.enqueueOrdinal, 1);
    // Only the attachment id changes inside the payload. The rest of the text stays as it was
    // written.
    EXPECT_EQ(
        newMessage.payload,
        QStringLiteral("{\"text\":\"see\",\"attachmentId\":\"%1\"}").arg(*newFile.resourceId));
    // The fingerprint is the hash of the payload, so it has to be computed again after the id was
    // replaced.
    EXPECT_EQ(newMessage.fingerprint, sha256Hex(newMessage.payload));
    EXPECT_EQ(newMessage.createdAt, carrier.createdAt);
    EXPECT_EQ(newMessage.updatedAt, clock.now());
    // The pair starts afresh in w2, so there is no earlier staging to remember.
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_moved_sends"), 0);
}

TEST_F(OutboxMoveTest, ATriedFileMessageMovesAsAMovedSendAndIsSupersededWhenItsUploadIsMissing)
{
    const auto [file, carrier] = fileMessage(1);
    // Having been tried once, the message may already have reached the server. It therefore keeps
    // its id, and its finished upload goes with it.
    EXPECT_EQ(move(), QStringList({carrier.operationId}));
    const auto movedFile = get(file.operationId, target);
    EXPECT_EQ(movedFile.state, OutboxState::Ready);
    EXPECT_EQ(movedFile.resultJson, file.resultJson);
    EXPECT_FALSE(movedFile.enqueueOrdinal);
    EXPECT_EQ(test::waitFor(store->dependencies(target, carrier.operationId)),
              QStringList({file.operationId}));
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_moved_sends WHERE "
                    "staged_workspace_id = 'w1'"),
              1);

    // Moved on again, it still names the workspace its upload was made in.
    const auto w3 = test::waitFor(store->resume("s1", "u1", "w3"));
    // The source is now w2, yet the record must still say w1: a second move carries it along and
    // does not overwrite it.
    EXPECT_EQ(test::waitFor(store->moveChat("c1", target, "w3")),
              QStringList({carrier.operationId}));
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_moved_sends WHERE "
                    "staged_workspace_id = 'w1'"),
              1);

    // The new workspace does not know the upload: the send is replaced by a restaged pair.
    ASSERT_EQ(idsOf(claim(0, 1, w3)), QStringList({carrier.operationId}));
    // Read before superseding, which removes this row. The replacement must take over the same
    // place in the chat.
    const qint64 ordinal = *get(carrier.operationId, w3).enqueueOrdinal;
    // Another worker's name is refused with an error. The false answer is kept for messages that
    // cannot be replaced.
    EXPECT_EQ(failureOf(store->supersedeMovedSend(w3, carrier.operationId, "other", clock.now())),
              "lease lost");
    EXPECT_TRUE(
        test::waitFor(store->supersedeMovedSend(w3, carrier.operationId, kOwner, clock.now())));
    const auto remaining = test::waitFor(store->list(w3));
    ASSERT_EQ(remaining.size(), 2);
    EXPECT_FALSE(idsOf(remaining).contains(carrier.operationId));
    EXPECT_FALSE(idsOf(remaining).contains(file.operationId));
    for (const auto &op : remaining) {
        EXPECT_EQ(op.state, OutboxState::Queued);
        if (op.kind == OutboxKind::Message)
            EXPECT_EQ(op.enqueueOrdinal, ordinal);
    }
    // The record goes with the send it described. The new pair is staged in w3 itself.
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_moved_sends"), 0);
}

TEST_F(OutboxMoveTest, SupersedingAnswersFalseForWhatItCannotReplace)
{
    // Plain text that was never moved has no record of a moved send, so there is nothing to
    // replace even though the lease is held.
    const auto text = message("c2");
    claim(0, 1);
    EXPECT_FALSE(
        test::waitFor(store->supersedeMovedSend(partition, text.operationId, kOwner, clock.now())));

    // A moved send whose payload is no JSON object stays as it is.
    const auto file = attachment();
    setRow(file.operationId, "state = 'ready'");
    // An array is valid JSON but has no attachmentId field in which a new id could be put.
    const auto odd = test::waitFor(
        store->enqueue("f", OutboxKind::Message, partition, "[1]", newUuidV7(),
                       {.chatId = QString("c3"), .dependencies = {file.operationId}}));
    setRow(odd.operationId,
           QStringLiteral("state = 'sending', attempt = 1, lease_owner = '%1', "
                          "lease_expires_at = 9999999999999")
               .arg(kOwner));
    // Lease, dependency and record are all in place now, so the payload is the only reason left
    // for the refusal.
    exec(QStringLiteral("INSERT INTO durable_outbox_moved_sends VALUES ('%1', 'w0')")
             .arg(odd.operationId));
    EXPECT_FALSE(
        test::waitFor(store->supersedeMovedSend(partition, odd.operationId, kOwner, clock.now())));
    EXPECT_EQ(get(odd.operationId).state, OutboxState::Sending);

    // Never tried, it cannot be restaged by a move either: it stays where it was.
    setRow(odd.operationId,
           "state = 'queued', attempt = 0, lease_owner = NULL, "
           "lease_expires_at = NULL");
    // With attempt 0 the move takes the restaging path and meets the same payload. The message is
    // passed over without failing the move.
    EXPECT_TRUE(test::waitFor(store->moveChat("c3", partition, "w2")).isEmpty());
    EXPECT_EQ(get(odd.operationId).partition(), partition);
}

TEST_F(OutboxMoveTest, AMessageWithTwoDependenciesFailsTheWholeMove)
{
    // This message could move on its own. It comes first to show that a later failure takes back
    // the whole move.
    const auto plain = message("c1");
    const auto a = attachment();
    const auto b = attachment();
    const auto carrier = message("c1", {a.operationId, b.operationId});
    EXPECT_EQ(failureOf(store->moveChat("c1", partition, "w2")),
              "a moved message depends on more than one operation");
    EXPECT_EQ(get(plain.operationId).partition(), partition);
    EXPECT_EQ(get(carrier.operationId).partition(), partition);
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_operations WHERE workspace_id = 'w2'"), 0);
}

TEST_F(OutboxMoveTest, AConvertedLegacyMessageKeepsItsMigrationRecord)
{
    // One legacy entry for w1, converted by the resume that follows.
    exec("INSERT INTO accounts VALUES ('w1:u1', 'w1', 'u1', 1);"
         "INSERT INTO outbox VALUES ('w1:u1', 'k1', 'c1', '{\"text\":\"old\"}', 0, 1)");
    test::waitFor(store->resume("s1", "u1", "w1"));
    const auto converted = test::waitFor(store->list(partition));
    ASSERT_EQ(converted.size(), 1);
    EXPECT_EQ(move(), QStringList({converted.front().operationId}));
    EXPECT_EQ(get(converted.front().operationId, target).legacyIdentity, "k1");
    // The record stays under w1 although the operation is now in w2. It is what tells the next
    // activation of w1 that k1 has been converted.
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_legacy_migrations "
                    "WHERE workspace_id = 'w1' AND legacy_identity = 'k1'"),
              1);
    // Activating the old workspace again does not convert the row a second time.
    test::waitFor(store->resume("s1", "u1", "w1"));
    // Counted over all workspaces: a second conversion would leave one operation in w2 and another
    // in w1.
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_operations"), 1);
}
