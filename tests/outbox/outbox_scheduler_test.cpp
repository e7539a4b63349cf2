// The scheduler and the transport router on a real cache file, with scripted executors and the
// fake clock.

#include "outbox_test_support.h"
#include "scripted_outbox_transport.h"

#include "core/util/errors.h"
#include "features/outbox/data/outbox_scheduler.h"
#include "features/outbox/data/outbox_transport_router.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Builds a failed outcome for an executor's script. The message text is fixed, so tests can check
// that it reaches the stored row; retryAfter is the wait the server asked for, if there was one.
OutboxFailed failed(const char *code, bool retryable,
                    std::optional<Duration> retryAfter = std::nullopt)
{
    return {QString::fromLatin1(code), QStringLiteral("it failed"), retryable, retryAfter};
}

// Puts a scheduler on top of the store fixture, with one scripted executor for messages and one
// for uploads behind a real router. A test queues operations, scripts or holds the answers, ticks,
// and then reads the rows. An executor with an empty script answers with success.
class OutboxSchedulerTest : public OutboxTest {
protected:
    void SetUp() override
    {
        // The base comes first: makeScheduler needs the store, partition and clock it sets up.
        OutboxTest::SetUp();
        router.setAttachmentExecutor(&uploads);
        makeScheduler();
    }
    void TearDown() override
    {
        // The scheduler keeps using the store and the clock, so it has to go before the base takes
        // them down.
        scheduler.reset();
        OutboxTest::TearDown();
    }
    // Replaces the scheduler, which also drops any pause the old one was in. The new one is built
    // before the old one is destroyed, so call this only when nothing is running. With the default
    // jitter of 0.5 a first failure waits 500 ms.
    void makeScheduler(std::function<double()> jitter = scriptedJitter({0.5}),
                       std::optional<OutboxPartition> in = {})
    {
        scheduler = std::make_unique<OutboxScheduler>([this] { ++sessionInvalidCalls; },
                                                      in.value_or(partition), *store, router,
                                                      kOwner, clock, std::move(jitter));
    }
    // Returns how many operations the tick claimed. It does not wait for their execution, which is
    // why tests follow it with idle() or waitHeld().
    int tick() { return test::waitFor(scheduler->tick()); }
    void idle() { test::waitFor(scheduler->waitForIdle()); }
    // Ticks and waits until what the tick started has ended.
    int tickAndSettle()
    {
        const int claimed = tick();
        idle();
        return claimed;
    }
    // Until `count` executions of `transport` wait for their answer.
    static void waitHeld(ScriptedOutboxTransport &transport, std::size_t count = 1)
    {
        // The count must match exactly. A failed ASSERT here leaves only this helper, not the test
        // that called it.
        ASSERT_TRUE(runUntil([&] { return transport.held.size() == count; }));
    }
    // Gives the time left until the next attempt. The operation must have one, since the optional
    // is read unchecked; the difference is in microseconds and is divided down to milliseconds.
    qint64 waitMillis(const DurableOutboxOperation &operation)
    {
        return (*operation.nextAttemptAt - clock.now()).count() / 1000;
    }

    // The order of these members matters: the router is built with a reference to messages, and
    // members are destroyed from the last to the first, so the executors outlive the router.
    ScriptedOutboxTransport messages;
    ScriptedOutboxTransport uploads;
    OutboxTransportRouter router{messages};
    std::unique_ptr<OutboxScheduler> scheduler;
    int sessionInvalidCalls = 0;
};

} // namespace

TEST(OutboxRouterTest, HandsEachKindToItsExecutor)
{
    ScriptedOutboxTransport messages;
    ScriptedOutboxTransport uploads;
    OutboxTransportRouter router(messages);
    DurableOutboxOperation message;
    message.kind = OutboxKind::Message;
    DurableOutboxOperation upload;
    upload.kind = OutboxKind::Attachment;

    // With no upload executor set the router answers with a failure as a value; it neither throws
    // nor falls back to the message executor.
    EXPECT_EQ(test::waitFor(router.execute(upload)),
              OutboxTransportResult(OutboxFailed::attachmentExecutorUnavailable()));
    EXPECT_EQ(test::waitFor(router.execute(message)), OutboxTransportResult(OutboxSucceeded{}));
    router.setAttachmentExecutor(&uploads);
    uploads.script.push_back(OutboxTransportResult(OutboxManagedSuccess{}));
    EXPECT_EQ(test::waitFor(router.execute(upload)),
              OutboxTransportResult(OutboxManagedSuccess{}));
    // One upload, not two: the first attempt was answered by the router before this executor was
    // attached.
    EXPECT_EQ(messages.executed.size(), 1);
    EXPECT_EQ(uploads.executed.size(), 1);
}

TEST_F(OutboxSchedulerTest, AMessageThatSucceedsIsSentAndLetGo)
{
    const auto op = message("c1");
    EXPECT_EQ(tickAndSettle(), 1);

    ASSERT_EQ(messages.executed.size(), 1);
    // The executor is handed the row as it stands after the claim: the lease is taken and the
    // attempt already counted before anything is sent.
    EXPECT_EQ(messages.executed[0].state, OutboxState::Sending);
    EXPECT_EQ(messages.executed[0].leaseOwner, kOwner);
    EXPECT_EQ(messages.executed[0].attempt, 1);
    const auto sent = get(op.operationId);
    EXPECT_EQ(sent.state, OutboxState::Sent);
    EXPECT_FALSE(sent.leaseOwner);
    EXPECT_EQ(scheduler->running(), 0);
    // A sent operation is finished, so another tick finds nothing to claim.
    EXPECT_EQ(tick(), 0);
}

TEST_F(OutboxSchedulerTest, RunningOperationsUseUpTheSlots)
{
    // A holding executor keeps each execution open until the test releases it, so its slot stays
    // taken.
    messages.holding = true;
    uploads.holding = true;
    for (int i = 0; i < 5; ++i)
        message(QStringLiteral("c%1").arg(i));
    // Five messages are due, each in its own chat, but only four slots exist; the fifth stays
    // queued.
    EXPECT_EQ(tick(), 4);
    EXPECT_EQ(scheduler->running(), 4);
    waitHeld(messages, 4);

    // Full: nothing more is claimed, but lapsed leases are still taken back.
    const auto lapsed = message("c9");
    // Makes the row look as if another worker claimed it and its lease ran out one millisecond
    // ago.
    setRow(lapsed.operationId,
           QStringLiteral("state = 'sending', attempt = 1, lease_owner = 'gone', "
                          "lease_expires_at = %1")
               .arg(clock.now().millis() - 1));
    // The result counts claims only, so the lease taken back during this tick does not show in it.
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(get(lapsed.operationId).state, OutboxState::RetryWait);
    EXPECT_EQ(get(lapsed.operationId).lastFailureCode, QStringLiteral("lease_expired"));
    EXPECT_EQ(messages.executed.size(), 4);
    // idle() waits for every running operation, so each held one must be answered first or the
    // wait would not end.
    while (!messages.held.empty())
        messages.releaseNext();
    idle();
}

TEST_F(OutboxSchedulerTest, TwoRunningAttachmentsLeaveTheLastSlotToAMessage)
{
    messages.holding = true;
    uploads.holding = true;
    attachment();
    attachment();
    message("c1");
    EXPECT_EQ(tick(), 3);
    EXPECT_EQ(scheduler->attachmentsRunning(), 2);

    // The upload is queued before the message and a slot is free, yet the message gets it: with
    // two uploads running, no third is claimed.
    const auto waitingUpload = attachment();
    const auto nextMessage = message("c2");
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(get(nextMessage.operationId).state, OutboxState::Sending);
    EXPECT_EQ(get(waitingUpload.operationId).state, OutboxState::Queued);
    // A tick can return before its executions have reached the executors, so wait for all four
    // before releasing them.
    waitHeld(messages, 2);
    waitHeld(uploads, 2);
    while (!messages.held.empty())
        messages.releaseNext();
    while (!uploads.held.empty())
        uploads.releaseNext(OutboxManagedSuccess{});
    idle();
}

TEST(OutboxRetryDelayTest, FullJitterUnderTheCeilingUnlessTheServerAskedForMore)
{
    // The ceiling doubles from 1 s, is capped at 300 s and is multiplied by the jitter: attempt 2
    // gives 0.5 x 2 s = 1 s, attempt 9 gives 0.999 x 256 s. The result is the longer of that and
    // retryAfter: 10 min beats 500 ms, but 1 s does not shorten 150 s. Attempt 60 must hit the cap
    // without computing 2^59 s, which would overflow a 64-bit count of microseconds.
    const struct {
        qint64 attempt;
        double jitter;
        std::optional<Duration> retryAfter;
        Duration expected;
    } cases[] = {
        {1, 0.5, std::nullopt, 500ms},
        {2, 0.5, std::nullopt, 1000ms},
        {9, 0.999, std::nullopt, 255'744ms}, // ceiling 256 s
        {10, 0.999, std::nullopt, 299'700ms}, // ceiling 300 s from here on
        {12, 0.5, std::nullopt, 150'000ms},
        {60, 0.25, std::nullopt, 75'000ms},
        {3, 0.0, std::nullopt, 0ms},
        {1, 0.5, 10min, 10min},
        {12, 0.5, 1s, 150'000ms},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attempt);
        EXPECT_EQ(OutboxScheduler::retryDelay(c.attempt, c.jitter, c.retryAfter), c.expected);
    }
    // The upper bound is excluded, the lower one is not. NaN needs its own case because every
    // ordered comparison with it is false, so a check for values below 0 or from 1 up would let it
    // pass.
    for (const double outside : {1.0, -0.1, std::nan("")}) {
        try {
            OutboxScheduler::retryDelay(1, outside, std::nullopt);
            // Reached only when the call did not throw.
            ADD_FAILURE() << outside;
        } catch (const StateError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("full-jitter source must be in [0, 1)"));
        }
    }
}

TEST_F(OutboxSchedulerTest, ARetryableFailureWaitsItsBackoff)
{
    const struct {
        qint64 earlierAttempts;
        std::optional<Duration> retryAfter;
        qint64 waitMs;
    } cases[] = {
        {0, std::nullopt, 500},
        {11, std::nullopt, 150'000},
        {0, 10min, 600'000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.earlierAttempts);
        const auto op = message(newUuidV7());
        // The claim adds one to this count before the delay is worked out: 11 earlier attempts
        // make this the 12th, so the wait is 0.5 x 300 s = 150 s.
        setRow(op.operationId, QStringLiteral("attempt = %1").arg(c.earlierAttempts));
        messages.script.push_back(OutboxTransportResult(failed("http_503", true, c.retryAfter)));
        EXPECT_EQ(tickAndSettle(), 1);
        const auto waiting = get(op.operationId);
        EXPECT_EQ(waiting.state, OutboxState::RetryWait);
        EXPECT_EQ(waitMillis(waiting), c.waitMs);
        EXPECT_EQ(waiting.lastFailureCode, QStringLiteral("http_503"));
        EXPECT_EQ(waiting.lastFailureRetryable, true);
        EXPECT_FALSE(waiting.leaseOwner);
        // Moves the clock by exactly the wait: an operation is due at its time, not only after it.
        clock.advance(std::chrono::milliseconds(c.waitMs));
        EXPECT_EQ(tickAndSettle(), 1);
        EXPECT_EQ(get(op.operationId).state, OutboxState::Sent);
    }
}

TEST_F(OutboxSchedulerTest, AFailureThatMayNotBeRetriedIsFinal)
{
    const auto op = message("c1");
    messages.script.push_back(OutboxTransportResult(failed("message_not_found", false)));
    tickAndSettle();
    const auto failedOp = get(op.operationId);
    EXPECT_EQ(failedOp.state, OutboxState::PermanentFailure);
    // The row keeps why it failed but gives up its lease, so the reason can still be read while no
    // worker holds it.
    EXPECT_EQ(failedOp.lastFailureCode, QStringLiteral("message_not_found"));
    EXPECT_EQ(failedOp.lastFailureMessage, QStringLiteral("it failed"));
    EXPECT_EQ(failedOp.lastFailureRetryable, false);
    EXPECT_FALSE(failedOp.leaseOwner);
    EXPECT_FALSE(failedOp.leaseExpiresAt);
}

TEST_F(OutboxSchedulerTest, AnExecutorThatThrowsIsATransportError)
{
    const auto op = message("c1");
    // The exception does not leave the scheduler. It is recorded as a retryable failure with a
    // fixed code and text, and it waits the same backoff as a failure the executor returned.
    messages.script.push_back(ScriptedOutboxTransport::Throw{});
    tickAndSettle();
    const auto waiting = get(op.operationId);
    EXPECT_EQ(waiting.state, OutboxState::RetryWait);
    EXPECT_EQ(waiting.lastFailureCode, QStringLiteral("transport_error"));
    EXPECT_EQ(waiting.lastFailureMessage,
              QStringLiteral("The operation could not reach the server"));
    EXPECT_EQ(waitMillis(waiting), 500);
}

TEST_F(OutboxSchedulerTest, AJitterOutsideItsRangeLeavesTheOperationHeldUntilItsLeaseLapses)
{
    for (const double jitter : {1.0, -0.25}) {
        SCOPED_TRACE(jitter);
        makeScheduler(scriptedJitter({jitter}));
        const auto op = message(newUuidV7());
        messages.script.push_back(OutboxTransportResult(failed("http_500", true)));
        // The failure needs a delay, and working it out throws for this jitter, so no outcome is
        // written. The run still ends and frees its slot, which is why idle() returns.
        tickAndSettle();
        const auto held = get(op.operationId);
        EXPECT_EQ(held.state, OutboxState::Sending);
        EXPECT_EQ(held.leaseOwner, kOwner);
        EXPECT_EQ(scheduler->running(), 0);

        // Nothing renews it any more: once it lapsed, a tick takes it back and tries again.
        clock.advance(31s);
        // The lease runs 30 s, so 31 s is past it. One tick both takes the row back and claims it;
        // this time it succeeds, so the jitter is not needed.
        EXPECT_EQ(tickAndSettle(), 1);
        const auto again = get(op.operationId);
        EXPECT_EQ(again.state, OutboxState::Sent);
        // The first attempt stays counted though its outcome was not recorded.
        EXPECT_EQ(again.attempt, 2);
    }
}

TEST_F(OutboxSchedulerTest, AnInvalidSessionPausesTheSchedulerUntilTheRenewal)
{
    for (const char *code : {"session_invalid", "401"}) {
        SCOPED_TRACE(code);
        makeScheduler();
        sessionInvalidCalls = 0;
        const auto first = message(newUuidV7());
        // Both codes are treated alike: the scheduler pauses and reports the session once, and the
        // operation gets no backoff.
        messages.script.push_back(OutboxTransportResult(failed(code, true)));
        EXPECT_EQ(tickAndSettle(), 1);
        const auto waiting = get(first.operationId);
        EXPECT_EQ(waiting.state, OutboxState::RetryWait);
        EXPECT_EQ(waiting.nextAttemptAt, clock.now()); // due at once
        EXPECT_EQ(waiting.lastFailureCode, QString::fromLatin1(code));
        EXPECT_EQ(waiting.lastFailureRetryable, true);
        EXPECT_EQ(sessionInvalidCalls, 1);
        EXPECT_TRUE(scheduler->isPaused());

        const auto second = message(newUuidV7());
        // A paused scheduler leaves even due work unclaimed, so the second message keeps its
        // state.
        EXPECT_EQ(tick(), 0);
        EXPECT_EQ(get(second.operationId).state, OutboxState::Queued);

        scheduler->resumeAfterSessionRenewal();
        // Both go in one tick without moving the clock, because the first was made due at the
        // moment it failed.
        EXPECT_EQ(tickAndSettle(), 2);
        EXPECT_EQ(get(first.operationId).state, OutboxState::Sent);
        EXPECT_EQ(get(second.operationId).state, OutboxState::Sent);
        EXPECT_EQ(sessionInvalidCalls, 1);
    }
}

TEST_F(OutboxSchedulerTest, AClaimThatEndsDuringAPauseGoesBackUntouched)
{
    messages.holding = true;
    const auto first = message("c1");
    EXPECT_EQ(tick(), 1);
    waitHeld(messages);
    // The second one has been tried before: its count of attempts must not grow.
    const auto second = message("c2");
    // Written only after the first tick, so that tick cannot claim it. A next attempt at time 0
    // makes it due for the one below.
    setRow(second.operationId, "state = 'retry_wait', attempt = 1, next_attempt_at = 0, "
                               "last_failure_code = 'http_500', last_failure_retryable = 1");

    // Started but not waited for, so the pause can arrive while the claim is still under way in
    // the database.
    auto ticking = scheduler->tick(); // now awaiting the database
    messages.releaseNext(failed("session_invalid", true));
    ASSERT_TRUE(runUntil([&] { return scheduler->isPaused(); }));
    // The claim is handed back, so the tick reports nothing claimed.
    EXPECT_EQ(test::waitFor(std::move(ticking)), 0);
    idle();

    const auto back = get(second.operationId);
    EXPECT_EQ(back.state, OutboxState::RetryWait);
    // The claim would have raised this to 2. Handing back restores the count, the due time and the
    // last failure as they were before it.
    EXPECT_EQ(back.attempt, 1);
    EXPECT_FALSE(back.leaseOwner);
    EXPECT_FALSE(back.leaseExpiresAt);
    EXPECT_EQ(back.nextAttemptAt, Instant::fromMillis(0));
    EXPECT_EQ(back.lastFailureCode, QStringLiteral("http_500"));
    EXPECT_EQ(messages.executed.size(), 1);
    EXPECT_EQ(scheduler->running(), 0);
    EXPECT_EQ(sessionInvalidCalls, 1);

    messages.holding = false;
    scheduler->resumeAfterSessionRenewal();
    EXPECT_EQ(tickAndSettle(), 2);
    EXPECT_EQ(get(first.operationId).state, OutboxState::Sent);
    EXPECT_EQ(get(second.operationId).state, OutboxState::Sent);
    // The first real execution after the pause counts as the second attempt: 1 from before plus
    // this claim.
    EXPECT_EQ(get(second.operationId).attempt, 2);
}

TEST_F(OutboxSchedulerTest, AClaimThatEndsAfterStopIsPutBackWithoutRunning)
{
    const auto op = message("c1");
    auto ticking = scheduler->tick(); // now awaiting the database
    scheduler->stop();
    // Unlike a claim that ends in a pause, this one is counted. It is then recorded as a failure
    // with its own code instead of being undone, and the executor does not see it.
    EXPECT_EQ(test::waitFor(std::move(ticking)), 1);
    idle();

    EXPECT_TRUE(messages.executed.isEmpty());
    const auto putBack = get(op.operationId);
    EXPECT_EQ(putBack.state, OutboxState::RetryWait);
    EXPECT_EQ(putBack.lastFailureCode, QStringLiteral("account_fenced"));
    EXPECT_EQ(putBack.lastFailureMessage, QStringLiteral("Account generation changed"));
    EXPECT_EQ(tick(), 0);
}

TEST_F(OutboxSchedulerTest, AFencedPartitionIsNotTicked)
{
    message("c1");
    test::waitFor(store->fence(partition));
    // The tick ends normally with 0 claims; a fence is no failure for its caller.
    EXPECT_EQ(tick(), 0);
    EXPECT_TRUE(messages.executed.isEmpty());
}

TEST_F(OutboxSchedulerTest, AnUploadTheSchedulerFinishesWalksToReady)
{
    const auto op = attachment();
    uploads.script.push_back(OutboxTransportResult(OutboxSucceeded{}));
    EXPECT_EQ(tickAndSettle(), 1);
    ASSERT_EQ(uploads.executed.size(), 1);
    // Uploads pass through states of their own: by the time the executor runs, the row is in
    // Granting, where a message would be in Sending.
    EXPECT_EQ(uploads.executed[0].state, OutboxState::Granting);
    const auto ready = get(op.operationId);
    EXPECT_EQ(ready.state, OutboxState::Ready);
    EXPECT_FALSE(ready.leaseOwner);
    EXPECT_FALSE(ready.leaseExpiresAt);
}

TEST_F(OutboxSchedulerTest, WithoutAnAttachmentExecutorUploadsWaitTheirBackoff)
{
    // Takes the executor away again, so the router's own failure is the outcome. It is retryable
    // and waits the usual first backoff, 0.5 x 1 s.
    router.setAttachmentExecutor(nullptr);
    const auto op = attachment();
    tickAndSettle();
    const auto waiting = get(op.operationId);
    EXPECT_EQ(waiting.state, OutboxState::RetryWait);
    EXPECT_EQ(waiting.lastFailureCode, QStringLiteral("attachment_executor_unavailable"));
    EXPECT_EQ(waiting.lastFailureMessage, QStringLiteral("Attachment delivery is not available yet"));
    EXPECT_EQ(waiting.lastFailureRetryable, true);
    EXPECT_EQ(waitMillis(waiting), 500);
}

TEST_F(OutboxSchedulerTest, StopLetsARunningUploadFinishAndIdleWaitsForIt)
{
    uploads.holding = true;
    const auto op = attachment();
    EXPECT_EQ(tick(), 1);
    waitHeld(uploads);
    // Stopping blocks new claims but does not cut off the execution in progress.
    scheduler->stop();
    EXPECT_EQ(tick(), 0);

    bool idleNow = false;
    // Named, and declared before the task it starts, because a coroutine lambda reads its captures
    // from the lambda object, which must live until the coroutine ends.
    auto untilIdle = [&]() -> QCoro::Task<> {
        co_await scheduler->waitForIdle();
        idleNow = true;
    };
    auto waiting = untilIdle();
    // Lets pending events run, so a wait that ended too early would set the flag before the check.
    test::drain();
    EXPECT_FALSE(idleNow);
    uploads.releaseNext(OutboxSucceeded{});
    ASSERT_TRUE(runUntil([&] { return idleNow; }));
    EXPECT_EQ(get(op.operationId).state, OutboxState::Ready); // recorded before idle
}

TEST_F(OutboxSchedulerTest, TheLeaseIsRenewedEveryTenSecondsWhileTheOperationRuns)
{
    messages.holding = true;
    const auto op = message("c1");
    const Instant start = clock.now();
    tick();
    waitHeld(messages);
    // A claim holds the row for 30 s from the moment it was made.
    EXPECT_EQ(get(op.operationId).leaseExpiresAt, start + 30s);

    for (int i = 1; i <= 5; ++i) {
        clock.advance(10s);
        // Each renewal counts from the current time, not from the old expiry: after the first 10 s
        // the lease ends at start + 40 s, after the fifth at start + 80 s.
        const Instant expected = start + std::chrono::seconds(10 * i) + 30s;
        ASSERT_TRUE(runUntil([&] { return get(op.operationId).leaseExpiresAt == expected; }));
        // Long past the claim's expiry, a tick does not take it back.
        EXPECT_EQ(tick(), 0);
    }
    messages.releaseNext();
    idle();
    EXPECT_EQ(get(op.operationId).state, OutboxState::Sent);
    // The renewal timer has to go when the operation ends, or it would go on firing for a finished
    // row.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(OutboxSchedulerTest, ALeaseLostAtARenewalDropsTheOutcome)
{
    messages.holding = true;
    const auto op = message("c1");
    tick();
    waitHeld(messages);
    // Cancelling takes the lease away while the executor is still busy, so the renewal below has
    // nothing left to renew.
    test::waitFor(store->cancel(partition, op.operationId));
    clock.advance(10s); // the renewal is refused
    test::drain();
    // Even with the lease back in this worker's name, the attempt's outcome no longer counts.
    setRow(op.operationId, QStringLiteral("state = 'sending', lease_owner = '%1', "
                                          "lease_expires_at = %2")
                               .arg(kOwner)
                               .arg(clock.now().millis() + 30'000));
    ASSERT_TRUE(runUntil([&] { return get(op.operationId).state == OutboxState::Sending; }));
    messages.releaseNext();
    idle();
    EXPECT_EQ(get(op.operationId).state, OutboxState::Sending);
    // The outcome is dropped but the slot is freed all the same.
    EXPECT_EQ(scheduler->running(), 0);
}

TEST_F(OutboxSchedulerTest, ALeaseLostWhileRecordingEndsTheOperationQuietly)
{
    // One outcome for each way of recording. The invalid session must stay last: it pauses the
    // scheduler, and a later round's tick would then claim nothing.
    const OutboxTransportResult outcomes[] = {OutboxSucceeded{}, failed("http_500", true),
                                              failed("gone", false),
                                              failed("session_invalid", true)};
    for (const auto &outcome : outcomes) {
        messages.holding = true;
        const auto op = message(newUuidV7());
        tick();
        waitHeld(messages);
        // Recording requires that the row still names this worker as owner, so each outcome below
        // must leave the row as the new owner has it.
        setRow(op.operationId, "lease_owner = 'another-worker'"); // taken over
        messages.releaseNext(outcome);
        idle();
        const auto now = get(op.operationId);
        EXPECT_EQ(now.state, OutboxState::Sending);
        EXPECT_EQ(now.leaseOwner, QStringLiteral("another-worker"));
        // Takes the row out of play before the next round, so a later tick does not meet it as a
        // running operation.
        setRow(op.operationId, "state = 'cancel_requested', lease_owner = NULL, "
                               "lease_expires_at = NULL");
    }
    // The session is invalid all the same: the scheduler waits for the renewal it asks for.
    EXPECT_EQ(sessionInvalidCalls, 1);
    EXPECT_TRUE(scheduler->isPaused());
}

TEST_F(OutboxSchedulerTest, AFailedUploadFailsTheMessageThatDependsOnIt)
{
    const auto upload = attachment();
    const auto carrier = message("c1", {upload.operationId});
    uploads.script.push_back(OutboxTransportResult(failed("attachment_rejected", false)));
    EXPECT_EQ(tickAndSettle(), 1); // the message waits for its upload
    EXPECT_EQ(get(upload.operationId).state, OutboxState::PermanentFailure);

    // Nothing is claimed, yet the tick does work: it sees that the upload has failed for good and
    // fails the message without sending it.
    EXPECT_EQ(tickAndSettle(), 0);
    const auto failedMessage = get(carrier.operationId);
    EXPECT_EQ(failedMessage.state, OutboxState::PermanentFailure);
    EXPECT_EQ(failedMessage.lastFailureCode, QStringLiteral("dependency_failed"));
    EXPECT_TRUE(messages.executed.isEmpty());
}

TEST_F(OutboxSchedulerTest, AMovedSendWhoseUploadIsUnknownIsRestaged)
{
    const auto upload = attachment();
    // A ready upload no longer holds back the message that depends on it, so the message can be
    // claimed once it has moved.
    setRow(upload.operationId, "state = 'ready', attempt = 1, result_json = '{\"id\":\"x\"}'");
    // The payload names the upload by its resource id, while the dependency below uses its
    // operation id.
    const QString payload =
        QStringLiteral("{\"text\":\"see\",\"attachmentId\":\"%1\"}").arg(*upload.resourceId);
    const auto carrier = test::waitFor(
        store->enqueue(sha256Hex(payload), OutboxKind::Message, partition, payload, newUuidV7(),
                       {.chatId = QString("c1"), .dependencies = {upload.operationId}}));
    setRow(carrier.operationId, "attempt = 1");
    const auto target = test::waitFor(store->resume("s1", "u1", "w2"));
    // From here the message belongs to w2, so the scheduler made next has to work on that
    // partition to find it.
    ASSERT_EQ(test::waitFor(store->moveChat("c1", partition, "w2")),
              QStringList({carrier.operationId}));
    makeScheduler(scriptedJitter({0.5}), target);

    messages.script.push_back(OutboxTransportResult(failed("attachment_not_found", false)));
    EXPECT_EQ(tickAndSettle(), 1);
    const auto restaged = test::waitFor(store->list(target));
    // Instead of a final failure there is a new upload with a new message, both queued. Only these
    // two are listed, so the moved message was replaced and not kept beside them.
    ASSERT_EQ(restaged.size(), 2);
    EXPECT_EQ(restaged[0].kind, OutboxKind::Attachment);
    EXPECT_EQ(restaged[0].state, OutboxState::Queued);
    EXPECT_EQ(restaged[1].kind, OutboxKind::Message);
    EXPECT_EQ(restaged[1].state, OutboxState::Queued);
    EXPECT_NE(restaged[1].operationId, carrier.operationId);

    // Not a moved send: the failure is recorded as it is.
    const auto plain = message("c2", {}, target);
    messages.script.push_back(OutboxTransportResult(failed("attachment_not_found", false)));
    // Holding the restaged upload keeps it unfinished while the plain message fails.
    uploads.holding = true;
    tick();
    waitHeld(uploads);
    // Waits for the row and not for idle, since the held upload would keep the scheduler from
    // becoming idle.
    ASSERT_TRUE(runUntil(
        [&] { return get(plain.operationId, target).state == OutboxState::PermanentFailure; }));
    while (!uploads.held.empty())
        uploads.releaseNext(OutboxManagedSuccess{});
    idle();
}

TEST_F(OutboxSchedulerTest, WaitingForIdleWithNothingRunningCompletesAtOnce)
{
    idle();
    EXPECT_EQ(scheduler->running(), 0);
}

namespace {

// Switches on the handing on of freed slots and the pipelining of chats, then starts every test
// from one position: the first of three messages in one chat is held by the executor, and the
// second is claimed but not sent.
class OutboxPipelineTest : public OutboxSchedulerTest {
protected:
    void SetUp() override
    {
        OutboxSchedulerTest::SetUp();
        scheduler->handOnFreedSlots();
        scheduler->pipelineChats();
        messages.holding = true;
        for (int i = 0; i < 3; ++i) {
            // Gives each message its own creation time, so their order does not rest on a tie.
            clock.advance(1ms);
            chat << message(QStringLiteral("c1")).operationId;
        }
        // The tick reports just the first message; the second is claimed afterwards, outside this
        // count.
        EXPECT_EQ(tick(), 1);
        waitHeld(messages);
        // The claim of the next message, asked as the first went out, has come back.
        test::waitFor(store->listUnfinished(partition));
    }
    QStringList executedIds() const { return idsOf(messages.executed); }

    QStringList chat; // c1's three messages, oldest first
};

} // namespace

TEST_F(OutboxPipelineTest, TheNextMessageWaitsClaimedAndGoesOutOnceTheOneBeforeIsDelivered)
{
    // Claimed, but not sent while the first is on its way.
    EXPECT_EQ(get(chat[1]).state, OutboxState::Sending);
    EXPECT_EQ(executedIds(), QStringList{chat[0]});
    // A message that waits claimed takes up a slot, although the executor has not seen it.
    EXPECT_EQ(scheduler->running(), 2);

    // Delivered: the second goes out at once, and the third is claimed behind it.
    messages.releaseNext();
    waitHeld(messages);
    EXPECT_EQ(executedIds(), (QStringList{chat[0], chat[1]}));
    test::waitFor(store->listUnfinished(partition));
    EXPECT_EQ(get(chat[0]).state, OutboxState::Sent);
    // The third has moved into the place the second had: claimed, but not among the executed ids.
    EXPECT_EQ(get(chat[2]).state, OutboxState::Sending);
    EXPECT_EQ(executedIds().size(), 2);

    messages.releaseNext();
    waitHeld(messages);
    messages.releaseNext();
    idle();
    // In order, each once.
    EXPECT_EQ(executedIds(), chat);
    for (const QString &id : chat)
        EXPECT_EQ(get(id).state, OutboxState::Sent);
}

TEST_F(OutboxPipelineTest, WhenTheOneBeforeFailsTheNextGoesBackUnsentAndFollowsItLater)
{
    messages.releaseNext(failed("http_503", true));
    idle();
    // idle() returned although the second message had been claimed, so its claim was given up and
    // not left waiting.
    EXPECT_EQ(executedIds(), QStringList{chat[0]});
    EXPECT_EQ(get(chat[0]).state, OutboxState::RetryWait);
    // Back as it was claimed from, its attempt not counted.
    const auto second = get(chat[1]);
    // It returns to Queued and not to RetryWait, because it was never sent and has no failure to
    // wait for.
    EXPECT_EQ(second.state, OutboxState::Queued);
    EXPECT_EQ(second.attempt, 0);
    EXPECT_FALSE(second.leaseOwner.has_value());
    EXPECT_EQ(get(chat[2]).state, OutboxState::Queued);

    // Once due, the first goes again and the rest follow it, in order, once each.
    messages.holding = false;
    // Well past the 500 ms that the first failure has to wait.
    clock.advance(10s);
    // Only the first is claimed by the tick. The other two follow through the pipeline as each
    // delivery ends, without another tick.
    EXPECT_EQ(tick(), 1);
    idle();
    EXPECT_EQ(executedIds(), (QStringList{chat[0], chat[0], chat[1], chat[2]}));
    for (const QString &id : chat)
        EXPECT_EQ(get(id).state, OutboxState::Sent);
}

TEST_F(OutboxPipelineTest, ASessionRenewalThatStopsTheFirstSendsNothingAfterIt)
{
    messages.releaseNext(failed("session_invalid", true));
    // Becoming idle shows that the pause also releases the message that was waiting claimed, not
    // just the one that failed.
    idle();
    EXPECT_TRUE(scheduler->isPaused());
    EXPECT_EQ(sessionInvalidCalls, 1);
    EXPECT_EQ(executedIds(), QStringList{chat[0]});
    EXPECT_EQ(get(chat[1]).state, OutboxState::Queued);
    EXPECT_EQ(get(chat[1]).attempt, 0);
}

TEST_F(OutboxPipelineTest, EachMessageOfABurstGoesOutAfterOneWriteOfItsOwn)
{
    // Two more, queued while the first is on its way.
    for (int i = 0; i < 2; ++i) {
        clock.advance(1ms);
        chat << message(QStringLiteral("c1")).operationId;
    }
    // Five messages are unfinished at this point and the second is already claimed, so the
    // revisions counted from here belong to recording them.
    const quint64 before = store->revision();

    // The write that records each message also claims the one after the next, which waits
    // claimed behind it: nothing is claimed in a write of its own.
    for (int i = 0; i < chat.size() - 1; ++i) {
        messages.releaseNext();
        waitHeld(messages);
        // Its record has committed before the next one is delivered.
        ASSERT_TRUE(runUntil([&] { return store->revision() - before >= quint64(i + 1); }));
    }
    messages.releaseNext();
    idle();

    EXPECT_EQ(executedIds(), chat);
    for (const QString &id : chat)
        EXPECT_EQ(get(id).state, OutboxState::Sent);
    // Five messages give exactly five revisions; a claim written separately would push the
    // difference above that.
    EXPECT_EQ(store->revision() - before, quint64(chat.size()));
}
