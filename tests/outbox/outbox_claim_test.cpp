/*
 * Drives the outbox store through the life of an operation in its SQLite table: claiming due work
 * under a lease, moving between states, recovering lapsed leases, cancelling, retrying and putting
 * claims back. Tests create operations with message() and attachment(), write rows directly with
 * putInState or setRow where a state is hard to reach, call the store, then read the row with
 * get(). Expected times come from the fixture's clock, which tests advance by hand, so due times
 * and expiries are compared to the millisecond. failureOf turns a refused call into its text.
 */
#include "outbox_test_support.h"

#include "features/outbox/data/outbox_claims.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

class OutboxClaimTest : public OutboxTest {
protected:
    qint64 nowMs() const { return clock.now().millis(); }
    // Puts an operation into `state` as a worker left it (a lease for the active states).
    void putInState(const QString &operationId, OutboxState state, qint64 attempt = 1)
    {
        // The row is written past the store, so the helper itself keeps the rule that active
        // states have an owner and an expiry and other states have neither. The lease runs 30 s,
        // as long as the one claim() gives.
        const bool active = OutboxStateRules::isActive(state);
        setRow(operationId,
               QStringLiteral("state = '%1', attempt = %2, lease_owner = %3, "
                              "lease_expires_at = %4")
                   .arg(persistedName(state))
                   .arg(attempt)
                   .arg(active ? QStringLiteral("'%1'").arg(kOwner) : QStringLiteral("NULL"))
                   .arg(active ? QString::number(nowMs() + 30'000) : QStringLiteral("NULL")));
    }
};

} // namespace

TEST_F(OutboxClaimTest, AClaimWalksTheChatsHeadsAtMostOnce)
{
    struct Case {
        const char *name;
        int attachmentSlots;
        int freeSlots;
        int chats;
        int backlogPerChat;
        int dueAttachments;
        // How many operations the claim must return, messages and attachments together.
        int claimed;
        int walks;
    };
    // With 2 of 4 slots set aside for attachments, 2 go to messages first. In the third case 2
    // messages and the single attachment leave one slot, which a further message takes; as only
    // one walk is allowed, that message must come from the first look at the heads. In the last
    // case attachments may use both slots, so no walk is needed at all.
    const Case cases[] = {
        // One chat sending a burst: its head goes, the slots left over find nothing more.
        {"one chat with a backlog", 2, 4, 1, 50, 0, 1, 1},
        {"messages, attachments and no slot left", 2, 4, 5, 2, 3, 4, 1},
        {"messages after the attachments", 2, 4, 5, 1, 1, 4, 1},
        {"attachments take every slot", 2, 2, 3, 1, 3, 2, 0},
    };
    // The statements that look for the chats' heads (each seeks every chat with unfinished
    // operations in the partition).
    StatementCounter walks(db(), "heads AS");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases count what is claimed, so operations left over from the case before must not
        // be in reach.
        startOverInAFreshPartition();
        for (int i = 0; i < c.dueAttachments; ++i)
            attachment();
        // The outer loop runs over the backlog, so the chats' messages are interleaved: chat0,
        // chat1 and so on, then chat0 again.
        for (int n = 0; n < c.backlogPerChat; ++n) {
            for (int i = 0; i < c.chats; ++i)
                message(QStringLiteral("chat%1").arg(i));
        }
        // Reset after the set-up, so that only statements run by the claim itself are counted.
        walks.reset();
        EXPECT_EQ(claim(c.attachmentSlots, c.freeSlots).size(), c.claimed);
        EXPECT_EQ(walks.count(), c.walks);
    }
}

TEST_F(OutboxClaimTest, AClaimTakesMessagesThenAttachmentsThenMoreMessages)
{
    struct Case {
        const char *name;
        int attachmentSlots;
        int freeSlots;
        int dueMessages; // each of its own chat
        int dueAttachments;
        QStringList expected; // m<i> / a<i> in the order of the answer
    };
    // Messages first get the free slots minus the attachment slots, then attachments take up to
    // their own number, then messages fill what is left. With 2 and 4 and five messages but no
    // attachment, m0 and m1 come in the first step and m2 and m3 in the last. Unused message slots
    // do not pass to attachments: one message and three attachments give m0, a0, a1 and leave a
    // slot free. Negative attachment slots claim nothing.
    const Case cases[] = {
        {"messages, then attachments", 2, 4, 5, 3, {"m0", "m1", "a0", "a1"}},
        {"no due attachment: more messages", 2, 4, 5, 0, {"m0", "m1", "m2", "m3"}},
        {"no attachment slot, no message due", 0, 4, 0, 3, {}},
        {"no attachment slot", 0, 3, 5, 3, {"m0", "m1", "m2"}},
        {"few messages leave room for attachments", 2, 4, 1, 3, {"m0", "a0", "a1"}},
        {"attachment slots above the free slots", 2, 1, 3, 3, {"a0"}},
        {"no free slot", 2, 0, 3, 3, {}},
        {"negative attachment slots", -1, 4, 3, 3, {}},
        {"one slot for a message", 1, 2, 3, 0, {"m0", "m1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startOverInAFreshPartition();
        // Operation ids are generated, so this maps them to the short names that the expected
        // lists use.
        QMap<QString, QString> names;
        // Attachments and messages are created in turns, a0 before m0, so an answer that begins
        // with m0 shows that the kind goes before the age.
        for (int i = 0; i < std::max(c.dueMessages, c.dueAttachments); ++i) {
            clock.advance(1ms); // creation order is claim order
            if (i < c.dueAttachments)
                names.insert(attachment().operationId, QStringLiteral("a%1").arg(i));
            if (i < c.dueMessages)
                names.insert(message(QStringLiteral("chat%1").arg(i)).operationId,
                             QStringLiteral("m%1").arg(i));
        }
        const auto claimed = claim(c.attachmentSlots, c.freeSlots);
        QStringList got;
        for (const auto &op : claimed) {
            got << names.value(op.operationId);
            // A message goes straight to sending, while an attachment starts with the granting
            // step of its upload.
            EXPECT_EQ(op.state,
                      op.kind == OutboxKind::Message ? OutboxState::Sending
                                                     : OutboxState::Granting);
            // The claim itself counts the attempt, from 0 to 1, before any work is done.
            EXPECT_EQ(op.attempt, 1);
            EXPECT_EQ(op.leaseOwner, kOwner);
            EXPECT_EQ(op.leaseExpiresAt, Instant::fromMillis(nowMs() + 30'000));
            EXPECT_EQ(op.updatedAt, Instant::fromMillis(nowMs()));
        }
        EXPECT_EQ(got, c.expected);
        // Compares the table with the answer, so an operation that was leased but not returned
        // would show. The count covers all partitions and therefore needs a fresh start that
        // leaves no tried rows behind.
        EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_operations WHERE attempt > 0"),
                  c.expected.size());
    }
}

TEST_F(OutboxClaimTest, AMessageWaitsBehindEveryEarlierMessageOfItsChatThatCanStillGoOut)
{
    struct Case {
        OutboxState earlier;
        bool laterClaimed;
    };
    // The first five states can still lead to a send, so a later message of the chat would
    // overtake the earlier one. The other four no longer hold the chat up, and that includes a
    // cancellation that is only requested.
    const Case cases[] = {
        {OutboxState::Queued, false},          {OutboxState::WaitingAttachments, false},
        {OutboxState::Ready, false},           {OutboxState::Sending, false},
        {OutboxState::RetryWait, false},       {OutboxState::Sent, true},
        {OutboxState::Cancelled, true},        {OutboxState::CancelRequested, true},
        {OutboxState::PermanentFailure, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(persistedName(c.earlier).toStdString());
        startOverInAFreshPartition();
        const auto earlier = message("c1");
        const auto later = message("c1");
        const auto otherChat = message("c2");
        putInState(earlier.operationId, c.earlier);
        // The earlier one is not due itself, so only the order rule decides.
        setRow(earlier.operationId, QStringLiteral("next_attempt_at = %1").arg(nowMs() + 60'000));
        // No attachment slots and four free ones leave room for all three messages, so a message
        // that is missing was held back by a rule and not by a lack of slots.
        const QStringList claimed = idsOf(claim(0, 4));
        EXPECT_EQ(claimed.contains(later.operationId), c.laterClaimed);
        // The other chat goes in all cases, which shows that a blocked head stops its own chat
        // only.
        EXPECT_TRUE(claimed.contains(otherChat.operationId));
        EXPECT_FALSE(claimed.contains(earlier.operationId));
    }
}

TEST_F(OutboxClaimTest, DueTimeAndDependenciesDecideEligibility)
{
    const auto file = attachment();
    // The carrier names the file as a dependency; it is due from the start and waits for nothing
    // else.
    const auto carrier = message("c1", {file.operationId});
    const auto waiting = message("c2");
    // Due one millisecond from now, the smallest step by which the claim can be too early.
    setRow(waiting.operationId,
           QStringLiteral("state = 'retry_wait', next_attempt_at = %1").arg(nowMs() + 1));
    putInState(file.operationId, OutboxState::Uploading);
    // Nothing can go yet: the carrier's file is still uploading and the other message is 1 ms
    // short of its time.
    EXPECT_TRUE(claim(0, 4).isEmpty());

    clock.advance(1ms); // due exactly now
    EXPECT_EQ(idsOf(claim(0, 4)), QStringList({waiting.operationId}));

    // An attachment counts as done both when it is ready and when it is already consumed.
    for (OutboxState settled : {OutboxState::Ready, OutboxState::Consumed}) {
        putInState(file.operationId, settled);
        // Takes back the claim of the round before, which left the carrier sending under a lease;
        // without this the second round would find nothing to claim.
        setRow(carrier.operationId,
               "state = 'queued', lease_owner = NULL, "
               "lease_expires_at = NULL");
        EXPECT_EQ(idsOf(claim(0, 4)), QStringList({carrier.operationId}));
    }
}

TEST_F(OutboxClaimTest, BrokenDependenciesFailTheirOperationsEvenWhenHeld)
{
    struct Case {
        OutboxState dependency;
        OutboxState dependent;
        OutboxState after;
    };
    // A dependency that failed for good or was cancelled can no longer complete, so its dependent
    // fails, even while a worker holds it or a cancellation is requested. Dependents already sent
    // or cancelled keep their state. A dependency waiting for a retry may still complete, so its
    // dependent stays queued.
    const Case cases[] = {
        {OutboxState::PermanentFailure, OutboxState::Queued, OutboxState::PermanentFailure},
        {OutboxState::Cancelled, OutboxState::Sending, OutboxState::PermanentFailure},
        {OutboxState::Cancelled, OutboxState::CancelRequested, OutboxState::PermanentFailure},
        {OutboxState::Cancelled, OutboxState::Sent, OutboxState::Sent},
        {OutboxState::Cancelled, OutboxState::Cancelled, OutboxState::Cancelled},
        {OutboxState::RetryWait, OutboxState::Queued, OutboxState::Queued},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(persistedName(c.dependency).toStdString() + " / "
                     + persistedName(c.dependent).toStdString());
        const auto file = attachment();
        // A chat of its own for each case, since the partition is shared and an unfinished message
        // of an earlier case would otherwise stand in front.
        const auto carrier = message("c" + newUuidV7(), {file.operationId});
        putInState(file.operationId, c.dependency);
        setRow(file.operationId, QStringLiteral("next_attempt_at = %1").arg(nowMs() + 60'000));
        putInState(carrier.operationId, c.dependent);
        // Moves the time on, so that the updatedAt checked below can only come from the claim.
        clock.advance(1s);
        // The claim is called for its side effect: it settles operations with broken dependencies,
        // and what it returns does not matter here.
        claim(0, 4);
        const auto after = get(carrier.operationId);
        EXPECT_EQ(after.state, c.after);
        if (c.after == OutboxState::PermanentFailure) {
            EXPECT_EQ(after.lastFailureCode, "dependency_failed");
            EXPECT_EQ(after.lastFailureMessage, "A required attachment did not complete");
            EXPECT_EQ(after.lastFailureRetryable, false);
            // False only if all three are empty: a failed operation keeps neither a lease nor a
            // time for another try.
            EXPECT_FALSE(after.leaseOwner || after.leaseExpiresAt || after.nextAttemptAt);
            EXPECT_EQ(after.updatedAt, Instant::fromMillis(nowMs()));
            // Its worker finds the lease gone.
            EXPECT_EQ(failureOf(store->transition(partition, carrier.operationId,
                                                  OutboxState::PermanentFailure,
                                                  {.expectedLeaseOwner = kOwner})),
                      "lease lost");
        }
    }
}

TEST_F(OutboxClaimTest, LeasesLapseAtTheirExpiryInclusive)
{
    struct Case {
        OutboxState state;
        qint64 expiryOffsetMs; // from now
        bool recovered;
    };
    // An expiry equal to the current time has lapsed, while one a millisecond later still holds.
    // The rule is the same for the active states of messages and of attachments.
    const Case cases[] = {
        {OutboxState::Sending, -1, true},   {OutboxState::Sending, 0, true},
        {OutboxState::Sending, 1, false},   {OutboxState::Granting, 0, true},
        {OutboxState::Uploading, 0, true},  {OutboxState::Completing, 0, true},
        {OutboxState::Processing, 0, true}, {OutboxState::Processing, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(persistedName(c.state).toStdString() + " " + std::to_string(c.expiryOffsetMs));
        // Sending is a state of messages; the other states in the table belong to attachments, so
        // the kind is chosen to match.
        const auto op = c.state == OutboxState::Sending ? message("c" + newUuidV7()) : attachment();
        putInState(op.operationId, c.state);
        setRow(op.operationId,
               QStringLiteral("lease_expires_at = %1").arg(nowMs() + c.expiryOffsetMs));
        // The answer is the number of operations taken back.
        EXPECT_EQ(test::waitFor(store->recoverExpiredLeases(partition, clock.now())),
                  c.recovered ? 1 : 0);
        const auto after = get(op.operationId);
        if (c.recovered) {
            EXPECT_EQ(after.state, OutboxState::RetryWait);
            EXPECT_FALSE(after.leaseOwner || after.leaseExpiresAt);
            // Due at once: the interrupted operation does not wait out another delay after its
            // lease has lapsed.
            EXPECT_EQ(after.nextAttemptAt, Instant::fromMillis(nowMs()));
            EXPECT_EQ(after.lastFailureCode, "lease_expired");
            EXPECT_EQ(after.lastFailureMessage, "The previous attempt was interrupted");
            EXPECT_EQ(after.lastFailureRetryable, true);
            // Recovery is not a try of its own; the count goes up again with the next claim.
            EXPECT_EQ(after.attempt, 1);
        } else {
            EXPECT_EQ(after.state, c.state);
        }
        // Settles the row without a lease, so that the number recovered in the next case speaks of
        // its own operation alone.
        setRow(op.operationId,
               "state = 'cancelled', lease_owner = NULL, "
               "lease_expires_at = NULL");
    }
}

TEST_F(OutboxClaimTest, ResumingTakesBackLeasesThatLapsedWhileNobodyRan)
{
    const auto file = attachment();
    const auto text = message("c1");
    const auto fresh = message("c2");
    claim(2, 4);
    putInState(file.operationId, OutboxState::Uploading); // an upload aborted at shutdown
    putInState(fresh.operationId, OutboxState::Sending);
    // The leases of the file and of the text end 30 s from now, this one 10 s later.
    setRow(fresh.operationId, QStringLiteral("lease_expires_at = %1").arg(nowMs() + 40'000));
    // Lands exactly on the first two expiries, which counts as lapsed, with 10 s left on the
    // third.
    clock.advance(30s);
    test::waitFor(store->fence(partition));
    // Resuming after a fence alone gives back the same partition, generation included, and
    // recovers lapsed leases on the way without a separate call.
    EXPECT_EQ(test::waitFor(store->resume("s1", "u1", "w1")), partition);
    EXPECT_EQ(get(file.operationId).state, OutboxState::RetryWait);
    EXPECT_EQ(get(text.operationId).state, OutboxState::RetryWait);
    EXPECT_EQ(get(fresh.operationId).state, OutboxState::Sending); // still held
}

TEST_F(OutboxClaimTest, WritesOnAnOlderGenerationAreFenced)
{
    const auto op = message("c1");
    claim(0, 1);
    // The copy keeps the old generation, as a worker would that has not heard of the change.
    const OutboxPartition old = partition;
    test::waitFor(store->fence(old));
    // Deleting is what makes the next resume start a new generation, here 1; a fence by itself
    // does not.
    test::waitFor(store->deletePartition(old));
    partition = test::waitFor(store->resume("s1", "u1", "w1"));
    ASSERT_EQ(partition.generation, 1);
    const QString id = op.operationId;
    const Instant now = clock.now();
    // The old partition is refused first: these calls name the right operation and owner and are
    // still answered with "fenced".
    EXPECT_EQ(failureOf(store->renewLease(old, id, kOwner, now + 30s, now)), "fenced");
    EXPECT_EQ(failureOf(store->transition(old, id, OutboxState::Sent, {})), "fenced");
    EXPECT_EQ(failureOf(store->updateProgress(old, id, kOwner, now, now, 0.5)), "fenced");
    EXPECT_EQ(failureOf(store->updateResult(old, id, "{}", kOwner, now)), "fenced");
    EXPECT_EQ(failureOf(store->retry(old, id)), "fenced");
    EXPECT_EQ(failureOf(store->cancel(old, id)), "fenced");
    EXPECT_EQ(failureOf(store->supersedeMovedSend(old, id, kOwner, now)), "fenced");
    EXPECT_EQ(failureOf(store->enqueue("f", OutboxKind::Message, old, "{}", newUuidV7())),
              "fenced");
    // Claiming, recovering, moving a chat and listing do not fail on an old generation; they find
    // nothing there.
    EXPECT_TRUE(test::waitFor(store->claim(2, 4, now, kOwner, old)).isEmpty());
    // An hour ahead is far beyond the 30 s lease, so a lease of the old generation would certainly
    // count as lapsed.
    EXPECT_EQ(test::waitFor(store->recoverExpiredLeases(old, now + 1h)), 0);
    EXPECT_TRUE(test::waitFor(store->moveChat("c1", old, "w2")).isEmpty());
    EXPECT_TRUE(test::waitFor(store->list(old)).isEmpty());
}

TEST_F(OutboxClaimTest, TransitionsFollowTheRulesAndReplaceLeaseAndFailureAsAWhole)
{
    const auto op = message("c1");
    const QString id = op.operationId;
    // A queued operation gets to sending through claim(), which also sets the lease and the
    // attempt; a bare transition is refused.
    EXPECT_EQ(failureOf(store->transition(partition, id, OutboxState::Sending, {})),
              "queued cannot become sending");
    claim(0, 1);
    // An owner that does not match is refused before anything is written, and the state stays as
    // it was.
    EXPECT_EQ(failureOf(store->transition(partition, id, OutboxState::Sent,
                                          {.expectedLeaseOwner = QString("someone-else")})),
              "lease lost");
    EXPECT_EQ(get(id).state, OutboxState::Sending);

    clock.advance(1s);
    // expectedLeaseOwner only checks who holds the row. The new lease is what leaseOwner and
    // leaseExpiresAt say, and as they are left out here, the lease is cleared.
    test::waitFor(store->transition(partition, id, OutboxState::RetryWait,
                                    {.expectedLeaseOwner = kOwner,
                                     .failureCode = QString("transport_error"),
                                     .failureMessage = QString("down"),
                                     .failureRetryable = true,
                                     .nextAttemptAt = clock.now() + 2s}));
    auto after = get(id);
    EXPECT_EQ(after.state, OutboxState::RetryWait);
    EXPECT_EQ(after.attempt, 1);
    EXPECT_FALSE(after.leaseOwner || after.leaseExpiresAt || after.progress);
    EXPECT_EQ(after.nextAttemptAt, clock.now() + 2s);
    EXPECT_EQ(after.lastFailureCode, "transport_error");
    EXPECT_EQ(after.lastFailureRetryable, true);
    EXPECT_EQ(after.updatedAt, clock.now());

    // Fields that are not passed are cleared and not kept: this second move to the same state
    // wipes the due time and the failure of the first. The given `now` takes the place of the
    // clock for updatedAt.
    test::waitFor(
        store->transition(partition, id, OutboxState::RetryWait, {.now = Instant::fromMillis(5)}));
    after = get(id);
    EXPECT_FALSE(after.nextAttemptAt || after.lastFailureCode || after.lastFailureRetryable);
    EXPECT_EQ(after.updatedAt, Instant::fromMillis(5));

    setRow(id, "state = 'sent'");
    EXPECT_EQ(failureOf(store->transition(partition, id, OutboxState::RetryWait, {})),
              "sent cannot become retry_wait");
    EXPECT_EQ(failureOf(store->transition(partition, id, OutboxState::CancelRequested, {})),
              "sent cannot become cancel_requested");
    // Without an expected owner a missing row is reported as such; with one, the same missing row
    // reads as a lost lease, because no row is held by that owner.
    EXPECT_EQ(failureOf(store->transition(partition, "missing", OutboxState::Sent, {})),
              "operation does not exist");
    EXPECT_EQ(failureOf(store->transition(partition, "missing", OutboxState::Sent,
                                          {.expectedLeaseOwner = kOwner})),
              "lease lost");
}

TEST_F(OutboxClaimTest, AnUploadReportsProgressAndResultsUnderItsLease)
{
    const auto file = attachment();
    const QString id = file.operationId;
    claim(1, 1);
    const Instant now = clock.now();
    // A worker that goes on to the next step must name itself again as the owner, with a new
    // expiry, since a transition replaces the lease as a whole.
    test::waitFor(store->transition(partition, id, OutboxState::Uploading,
                                    {.expectedLeaseOwner = kOwner,
                                     .leaseExpiresAt = now + 30s,
                                     .leaseOwner = kOwner,
                                     .progress = 0.0}));
    test::waitFor(store->updateProgress(partition, id, kOwner, now + 40s, now, 0.6));
    // A report that arrives late must not move anything backwards: of 0.6 and 0.4 the larger
    // progress stays, and of 40 s and 35 s the later expiry.
    test::waitFor(store->updateProgress(partition, id, kOwner, now + 35s, now, 0.4));
    auto after = get(id);
    EXPECT_EQ(after.progress, 0.6);
    EXPECT_EQ(after.leaseExpiresAt, now + 40s);

    // NaN is listed because it compares false with both limits, so a check for "below 0 or above
    // 1" alone would let it through.
    for (double bad : {1.2, -0.1, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(failureOf(store->updateProgress(partition, id, kOwner, now + 90s, now, bad)),
                  "progress: must be within [0, 1]");
    }
    EXPECT_EQ(failureOf(store->updateProgress(partition, id, "other", now, now, 0.9)),
              "lease lost");
    // Compares the whole row: none of the five refused reports changed it, not even the expiry of
    // 90 s that came with the bad values.
    EXPECT_EQ(get(id), after);

    test::waitFor(store->updateResult(partition, id, "{\"id\":\"a1\"}", kOwner, now));
    EXPECT_EQ(get(id).resultJson, "{\"id\":\"a1\"}");
    EXPECT_EQ(failureOf(store->updateResult(partition, id, "{}", "other", now)), "lease lost");

    test::waitFor(store->renewLease(partition, id, kOwner, now + 70s, now));
    EXPECT_EQ(get(id).leaseExpiresAt, now + 70s);
    EXPECT_EQ(failureOf(store->renewLease(partition, id, "other", now + 90s, now)), "lease lost");
    test::waitFor(store->transition(
        partition, id, OutboxState::Completing,
        {.expectedLeaseOwner = kOwner, .leaseExpiresAt = now + 30s, .leaseOwner = kOwner}));
    // Progress belongs to uploads only.
    EXPECT_EQ(failureOf(store->updateProgress(partition, id, kOwner, now, now, 1.0)), "lease lost");
    // The steps are taken in order, completing and then processing, with the lease passed on at
    // both.
    test::waitFor(store->transition(
        partition, id, OutboxState::Processing,
        {.expectedLeaseOwner = kOwner, .leaseExpiresAt = now + 30s, .leaseOwner = kOwner}));
    // Ready needs no worker, so the transition names the expected owner but no new one.
    test::waitFor(
        store->transition(partition, id, OutboxState::Ready, {.expectedLeaseOwner = kOwner}));
    // No longer held: a transition without the lease cleared it.
    EXPECT_EQ(failureOf(store->renewLease(partition, id, kOwner, now + 90s, now)), "lease lost");
}

TEST_F(OutboxClaimTest, CancelChoosesCancelRequestedWhenTheServerMayHaveTheMessage)
{
    struct Case {
        const char *name;
        OutboxKind kind;
        OutboxState state;
        qint64 attempt;
        OutboxState after;
    };
    // The attempt count decides for a message: at 0 no send was begun and it can be cancelled
    // outright, above 0 the server may have it, so the cancellation is only requested. An
    // attachment is cancelled outright even after a try. Sent, consumed and cancelled operations
    // stay as they are.
    const Case cases[] = {
        {"message never tried", OutboxKind::Message, OutboxState::Queued, 0,
         OutboxState::Cancelled},
        {"message tried once, waiting", OutboxKind::Message, OutboxState::RetryWait, 1,
         OutboxState::CancelRequested},
        {"message being sent", OutboxKind::Message, OutboxState::Sending, 1,
         OutboxState::CancelRequested},
        {"message failed for good after a try", OutboxKind::Message, OutboxState::PermanentFailure,
         2, OutboxState::CancelRequested},
        {"legacy failure never tried", OutboxKind::Message, OutboxState::PermanentFailure, 0,
         OutboxState::Cancelled},
        {"attachment uploading", OutboxKind::Attachment, OutboxState::Uploading, 1,
         OutboxState::Cancelled},
        {"attachment ready", OutboxKind::Attachment, OutboxState::Ready, 1, OutboxState::Cancelled},
        {"sent message", OutboxKind::Message, OutboxState::Sent, 1, OutboxState::Sent},
        {"consumed attachment", OutboxKind::Attachment, OutboxState::Consumed, 1,
         OutboxState::Consumed},
        {"cancelled message", OutboxKind::Message, OutboxState::Cancelled, 0,
         OutboxState::Cancelled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto op = c.kind == OutboxKind::Message ? message("c" + newUuidV7()) : attachment();
        putInState(op.operationId, c.state, c.attempt);
        const auto before = get(op.operationId);
        // Without this step a rewritten updatedAt would equal the old one, and the comparison of
        // whole rows could not tell that an unchanged operation was written again.
        clock.advance(1s);
        test::waitFor(store->cancel(partition, op.operationId));
        const auto after = get(op.operationId);
        EXPECT_EQ(after.state, c.after);
        if (c.after == c.state) {
            EXPECT_EQ(after, before); // nothing changes at all
        } else {
            EXPECT_FALSE(after.leaseOwner || after.leaseExpiresAt || after.nextAttemptAt);
            EXPECT_EQ(after.updatedAt, clock.now());
            EXPECT_EQ(after.attempt, c.attempt);
        }
    }
    // A missing operation is an error, unlike one that is already settled, for which cancel does
    // nothing.
    EXPECT_EQ(failureOf(store->cancel(partition, "missing")), "operation does not exist");
}

TEST_F(OutboxClaimTest, RetryRevivesOnlyWaitingOrRetryablyFailedOperations)
{
    struct Case {
        const char *name;
        // SQL assignments put into the row as they stand; the loop adds the attempt count.
        const char *assignments;
        // The refusal expected from retry, or empty where it must succeed.
        QString failure;
    };
    // A permanent failure can be revived only if it is marked retryable; a missing mark counts
    // like a 0. The second case has a due time far ahead, which the retry has to bring forward to
    // now.
    const Case cases[] = {
        {"retryable permanent failure",
         "state = 'permanent_failure', last_failure_code = 'x', last_failure_retryable = 1", ""},
        {"waiting for its retry", "state = 'retry_wait', next_attempt_at = 9999999999999", ""},
        {"final permanent failure",
         "state = 'permanent_failure', last_failure_code = 'x', last_failure_retryable = 0",
         "permanent failure requires a new operation"},
        {"permanent failure without a mark", "state = 'permanent_failure'",
         "permanent failure requires a new operation"},
        {"queued", "state = 'queued'", "operation is not retryable"},
        {"sent", "state = 'sent'", "operation is not retryable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto op = message("c" + newUuidV7());
        setRow(op.operationId, QString::fromUtf8(c.assignments) + ", attempt = 3");
        const auto before = get(op.operationId);
        clock.advance(1s);
        EXPECT_EQ(failureOf(store->retry(partition, op.operationId)), c.failure);
        const auto after = get(op.operationId);
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(after.state, OutboxState::RetryWait);
        // Both revived cases become due now, whatever due time they had before.
        EXPECT_EQ(after.nextAttemptAt, clock.now());
        EXPECT_EQ(after.lastFailureRetryable, true);
        EXPECT_EQ(after.lastFailureCode, before.lastFailureCode);
        // A retry leaves the count at 3; the claim that follows is what adds the next attempt.
        EXPECT_EQ(after.attempt, 3);
        // The single slot goes to this operation, so it is really due and not merely marked as
        // waiting.
        EXPECT_EQ(idsOf(claim(0, 1)), QStringList({op.operationId}));
        // Ends the operation and clears the lease just claimed, so that it cannot take the slot in
        // a later case.
        setRow(op.operationId, "state = 'sent', lease_owner = NULL, lease_expires_at = NULL");
    }
    EXPECT_EQ(failureOf(store->retry(partition, "missing")), "operation does not exist");
}

TEST_F(OutboxClaimTest, ClaimStatementsStayOnIndexes)
{
    // Plans of an empty table can differ from those of a full one; fill it first.
    for (int i = 0; i < 20; ++i)
        message(QStringLiteral("c%1").arg(i % 4));
    exec("UPDATE durable_outbox_operations SET state = 'sent'");
    // Gathers the statistics by which SQLite's planner chooses between indexes, so it has to run
    // after the rows are in place.
    exec("ANALYZE");
    // Goes through the statements that the outbox code itself supplies, with their bound values,
    // so the plans are not those of a copy kept in the test.
    for (const auto &statement : outboxClaimStatements(partition, nowMs())) {
        SCOPED_TRACE(statement.name.toStdString());
        // The statement is captured by value, so the task has its own copy wherever and whenever
        // the database runs it.
        const auto plan = test::waitFor(db().run([statement](SqliteConnection &c) {
            QStringList lines;
            // EXPLAIN QUERY PLAN makes SQLite describe its access path without running the
            // statement; the `detail` column holds one step of it per row.
            for (const auto &row : c.query("EXPLAIN QUERY PLAN " + statement.sql, statement.values))
                lines << row.text("detail").value_or(QString());
            return lines;
        }));
        // An empty plan would let the loop below pass without checking anything.
        ASSERT_FALSE(plan.isEmpty());
        for (const QString &line : plan) {
            // Every look at the operations table seeks by state through the due index, or by
            // a whole key; a scan may only walk the chats found and their heads (rows of the
            // statement's own, never the table's).
            if (line.startsWith("SCAN "))
                EXPECT_TRUE(line.startsWith("SCAN heads") || line.startsWith("SCAN chats")
                            || line == "SCAN CONSTANT ROW" || line.startsWith("SCAN (subquery"))
                    << line.toStdString();
            // SQLite names in the detail text the columns an index is searched by. A search that
            // reaches neither the state nor the ordinal would read far more operations than the
            // claim needs, so it fails here.
            if (line.contains(" USING INDEX sqlite_autoindex_durable_outbox_operations_2")
                || line.contains(" USING INDEX durable_outbox_due")) {
                EXPECT_TRUE(line.contains("enqueue_ordinal=?") || line.contains("state=?"))
                    << line.toStdString();
            }
        }
    }
}

TEST_F(OutboxClaimTest, AClaimPutBackIsAsItWasUnlessAnotherWorkerHasItNow)
{
    const auto queued = message("c1");
    const auto waiting = message("c2");
    // Starts at attempt 2, so that putting it back can be told apart from a plain reset to 0.
    putInState(waiting.operationId, OutboxState::RetryWait, 2);
    const auto upload = attachment();
    const auto taken = message("c3");
    const auto claimed = claim(2, 4);
    // Three messages of three chats and one attachment fill the four slots: two messages, the
    // attachment, then the third message.
    ASSERT_EQ(claimed.size(), 4);
    // Changes the owner alone, so the row is still sending and only the owner check can keep it
    // from being put back.
    setRow(taken.operationId, "lease_owner = 'another-worker'");

    // The number counts what was really put back: 3 of the 4, as one has another owner now.
    EXPECT_EQ(test::waitFor(store->releaseClaims(partition, claimed, kOwner, clock.now())), 3);
    const struct {
        QString id;
        OutboxState state;
        qint64 attempt;
    } expected[] = {{queued.operationId, OutboxState::Queued, 0},
                    {waiting.operationId, OutboxState::RetryWait, 2},
                    {upload.operationId, OutboxState::Queued, 0}};
    for (const auto &e : expected) {
        const auto back = get(e.id);
        EXPECT_EQ(back.state, e.state);
        EXPECT_EQ(back.attempt, e.attempt);
        EXPECT_FALSE(back.leaseOwner);
        EXPECT_FALSE(back.leaseExpiresAt);
    }
    // The other worker's row keeps both its state and its owner.
    EXPECT_EQ(get(taken.operationId).state, OutboxState::Sending);
    EXPECT_EQ(get(taken.operationId).leaseOwner, QStringLiteral("another-worker"));
    // Put back, they are due again at once.
    EXPECT_EQ(claim(2, 4).size(), 3);
}
