// The per-account outbox pump against the fake server, a real cache file and the fake clock:
// sends from enqueue to sent, backoff, the session pause, leases, dependencies, publishing,
// housekeeping and disposal.

#include "message_outbox_fixture.h"

#include <random>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

class MessageOutboxRuntimeTest : public MessageOutboxFixture { };

MessageOutboxPayload text(const char *body)
{
    return MessageOutboxPayload::ofText(QString::fromUtf8(body));
}

} // namespace

TEST_F(MessageOutboxRuntimeTest, ASendGoesFromEnqueueToSentWithTheCommitFirst)
{
    start();
    // What the store holds when the commit arrives: read in the commit's handler, so the read
    // queues before the scheduler's write.
    std::optional<OutboxState> stateAtCommit;
    QObject::connect(runtime.get(), &MessageOutboxRuntime::commits,
                     [this, &stateAtCommit](const MessageOutboxCommit &commit) {
                         auto read = [](DurableOutboxStore &s, OutboxPartition p, QString id,
                                        std::optional<OutboxState> &out) -> QCoro::Task<> {
                             out = (co_await s.get(p, id))->state;
                         };
                         read(*store, partition, commit.operationId, stateAtCommit);
                     });

    const auto op = enqueue(text("привет"));
    EXPECT_EQ(op.state, OutboxState::Queued);
    EXPECT_EQ(op.fingerprint, text("привет").fingerprint());
    EXPECT_EQ(op.payload, text("привет").encode());
    // The enqueue publishes the new operation; it does not send.
    ASSERT_FALSE(published.isEmpty());
    EXPECT_EQ(idsOfOperations(published.last().changed), QStringList{op.operationId});
    EXPECT_TRUE(published.last().finished.isEmpty());
    EXPECT_EQ(createRequests(), 0);

    pump();
    ASSERT_EQ(commits.size(), 1);
    EXPECT_EQ(commits[0].operationId, op.operationId);
    EXPECT_EQ(commits[0].message.id, *op.resourceId);
    ASSERT_TRUE(runUntil([&] { return stateAtCommit.has_value(); }));
    EXPECT_EQ(stateAtCommit, OutboxState::Sending);

    const auto sent = get(op.operationId);
    EXPECT_EQ(sent.state, OutboxState::Sent);
    EXPECT_FALSE(sent.leaseOwner.has_value());
    EXPECT_EQ(state.message(QStringLiteral("c1"), *op.resourceId)->plainText(),
              QStringLiteral("привет"));
    // The drain publishes the operation as finished, and nothing as changed.
    EXPECT_TRUE(published.last().changed.isEmpty());
    EXPECT_EQ(published.last().finished, QStringList{op.operationId});
    EXPECT_TRUE(test::waitFor(runtime->pendingForChat(QStringLiteral("c1"))).isEmpty());
}

TEST_F(MessageOutboxRuntimeTest, RetryableFailuresBackOffUnderTheCeiling)
{
    // A seeded jitter source; its twin predicts each wait.
    std::mt19937_64 source(20260301), twin(20260301);
    jitter = [&source] { return std::uniform_real_distribution<double>(0, 1)(source); };
    start();
    const auto op = enqueue(text("later"));
    server.failNext(QStringLiteral("/v1/chats/c1/messages"), 503, std::nullopt, 4);
    for (qint64 attempt = 1; attempt <= 4; ++attempt) {
        SCOPED_TRACE(attempt);
        const Instant attemptAt = clock.now();
        pump();
        const auto waiting = get(op.operationId);
        EXPECT_EQ(waiting.state, OutboxState::RetryWait);
        EXPECT_EQ(waiting.attempt, attempt);
        EXPECT_EQ(waiting.lastFailureCode, QStringLiteral("http_503"));
        const qint64 ceiling = 1'000LL << (attempt - 1);
        const qint64 wait = static_cast<qint64>(
            ceiling * std::uniform_real_distribution<double>(0, 1)(twin));
        ASSERT_TRUE(waiting.nextAttemptAt.has_value());
        EXPECT_EQ(waiting.nextAttemptAt->millis() - attemptAt.millis(), wait);
        EXPECT_LT(wait, ceiling);
        // Not due before its time.
        if (wait > 0) {
            pump();
            EXPECT_EQ(get(op.operationId).attempt, attempt);
        }
        clock.advanceTo(*waiting.nextAttemptAt);
    }
    pump();
    EXPECT_EQ(get(op.operationId).state, OutboxState::Sent);
    EXPECT_EQ(createRequests(), 5);
    EXPECT_EQ(state.chat(QStringLiteral("c1"))->messages.size(), 1);
}

TEST_F(MessageOutboxRuntimeTest, TheServersRetryAfterWinsWhenItIsLonger)
{
    uploads.script.push_back(
        OutboxTransportResult(OutboxFailed{QStringLiteral("rate_limited"), QStringLiteral("slow"),
                                           true, std::chrono::minutes(10)}));
    router.setAttachmentExecutor(&uploads);
    start();
    const auto upload = test::waitFor(store->enqueue(QStringLiteral("f"), OutboxKind::Attachment,
                                                     partition, QStringLiteral("{}"), newUuidV7()));
    const Instant at = clock.now();
    pump();
    const auto waiting = get(upload.operationId);
    EXPECT_EQ(waiting.state, OutboxState::RetryWait);
    EXPECT_EQ(*waiting.nextAttemptAt, at + std::chrono::minutes(10));
}

TEST_F(MessageOutboxRuntimeTest, ASignedOutSendPausesUntilTheSessionIsRenewed)
{
    heldToken.reset();
    start();
    const auto first = enqueue(text("one"));
    pump();
    // (A pass already under way when the failure came in may take the operation once more and
    // put it back with "account_fenced" and a short backoff.)
    EXPECT_EQ(get(first.operationId).state, OutboxState::RetryWait);
    EXPECT_EQ(sessionInvalidCalls, 1);
    EXPECT_TRUE(runtime->scheduler().isPaused());

    // Nothing more is claimed while paused, the timer's wakes included.
    const auto second = enqueue(text("two"));
    clock.advance(3s);
    settleDrain();
    EXPECT_EQ(get(second.operationId).state, OutboxState::Queued);
    EXPECT_EQ(createRequests(), 0);
    EXPECT_EQ(sessionInvalidCalls, 1);

    heldToken = token;
    runtime->sessionRenewed();
    settleDrain();
    clock.advance(2s);
    settleDrain();
    EXPECT_EQ(get(first.operationId).state, OutboxState::Sent);
    EXPECT_EQ(get(second.operationId).state, OutboxState::Sent);
    const auto &messages = state.chat(QStringLiteral("c1"))->messages;
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].plainText(), QStringLiteral("one"));
    EXPECT_EQ(messages[1].plainText(), QStringLiteral("two"));
}

TEST_F(MessageOutboxRuntimeTest, ARevokedSessionAlsoPauses)
{
    start();
    state.revokeSession(token);
    const auto op = enqueue(text("hi"));
    pump();
    EXPECT_EQ(get(op.operationId).state, OutboxState::RetryWait);
    EXPECT_EQ(sessionInvalidCalls, 1);
    EXPECT_TRUE(runtime->scheduler().isPaused());
    token = state.issueSession(QStringLiteral("u1"));
    heldToken = token;
    runtime->sessionRenewed();
    settleDrain();
    clock.advance(2s);
    settleDrain();
    EXPECT_EQ(get(op.operationId).state, OutboxState::Sent);
}

TEST_F(MessageOutboxRuntimeTest, TheLeaseIsRenewedWhileTheServerTakesItsTime)
{
    start();
    const auto op = enqueue(text("slow"));
    ASSERT_TRUE(wakeWithSendsHeld());
    const Instant claimedAt = clock.now();
    EXPECT_EQ(get(op.operationId).leaseExpiresAt, claimedAt + 30s);
    // (A request is bounded to 20 s, so one renewal is what a held request sees.)
    clock.advance(10s);
    const Instant renewed = clock.now() + 30s;
    ASSERT_TRUE(runUntil([&] { return get(op.operationId).leaseExpiresAt == renewed; }));
    clock.advance(9s);
    EXPECT_EQ(get(op.operationId).leaseExpiresAt, renewed);
    EXPECT_EQ(get(op.operationId).state, OutboxState::Sending);
    server.release(kCreatePath);
    settleDrain();
    EXPECT_EQ(get(op.operationId).state, OutboxState::Sent);
    EXPECT_EQ(state.chat(QStringLiteral("c1"))->messages.size(), 1);
}

TEST_F(MessageOutboxRuntimeTest, AnOutcomeIsDroppedWhenTheLeaseWasLost)
{
    start();
    // Directly on the file: another worker (a scheduler of an older attach) holds the send now.
    auto setRow = [this](const QString &operationId, const char *assignments) {
        test::waitFor(cache->database()->run([operationId, assignments](SqliteConnection &c) {
            c.execute(QStringLiteral("UPDATE durable_outbox_operations SET %1 "
                                     "WHERE operation_id = ?")
                          .arg(QLatin1String(assignments)),
                      {operationId});
        }));
    };
    auto takeOver = [&](const QString &operationId) {
        setRow(operationId, "lease_owner = 'app-outbox-worker-0'");
    };
    // The user withdraws the send while it is on its way: the store takes the lease away.
    auto withdraw = [this](const QString &operationId) {
        test::waitFor(store->cancel(partition, operationId));
    };
    const struct {
        const char *name;
        std::function<void(const QString &)> loseLease;
    } cases[] = {{"taken over", takeOver}, {"withdrawn", withdraw}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto op = enqueue(text(c.name));
        ASSERT_TRUE(wakeWithSendsHeld());
        c.loseLease(op.operationId);
        const auto lost = get(op.operationId);
        // The scheduler's write of the success is refused and the outcome dropped quietly.
        server.stopHolding(kCreatePath);
        server.release(kCreatePath);
        EXPECT_NO_THROW(settleDrain());
        EXPECT_EQ(get(op.operationId), lost);
        EXPECT_EQ(runtime->scheduler().running(), 0);
        EXPECT_EQ(commits.size(), 1); // the server did take it
        commits.clear();
        // Out of the way of the chat's later sends.
        setRow(op.operationId, "state = 'cancelled', lease_owner = NULL, lease_expires_at = NULL");
    }
    // The next pass still works.
    const auto next = enqueue(text("next"));
    pump();
    EXPECT_EQ(get(next.operationId).state, OutboxState::Sent);
}

TEST_F(MessageOutboxRuntimeTest, AMessageWaitsForItsUploadAndFailsWithIt)
{
    state.addAttachment(QStringLiteral("a1"), QStringLiteral("cat.png"),
                        QStringLiteral("image/png"));
    router.setAttachmentExecutor(&uploads);
    start();
    QStringList consumed;
    runtime->enableAttachmentConsumption([&consumed](QString operationId) -> QCoro::Task<> {
        consumed << operationId;
        co_return;
    });
    auto enqueueUpload = [&] {
        return test::waitFor(store->enqueue(QStringLiteral("f"), OutboxKind::Attachment,
                                            partition, QStringLiteral("{}"), newUuidV7()));
    };
    const auto photo = MessageOutboxPayload::ofAttachment(QStringLiteral("a1"),
                                                          QStringLiteral("image"));

    // An upload that succeeds: the message follows and consumes it.
    const auto upload = enqueueUpload();
    const auto carrier = enqueue(photo, {upload.operationId});
    pump();
    EXPECT_EQ(get(upload.operationId).state, OutboxState::Ready);
    pump();
    EXPECT_EQ(get(carrier.operationId).state, OutboxState::Sent);
    ASSERT_TRUE(runUntil([&] { return !consumed.isEmpty(); }));
    EXPECT_EQ(consumed, QStringList{upload.operationId});

    // An upload that fails for good takes its message with it; nothing is sent.
    uploads.script.push_back(OutboxTransportResult(
        OutboxFailed{QStringLiteral("too_large"), QStringLiteral("big"), false, std::nullopt}));
    const auto refused = enqueueUpload();
    const auto orphan = enqueue(photo, {refused.operationId});
    pump();
    pump();
    EXPECT_EQ(get(refused.operationId).state, OutboxState::PermanentFailure);
    const auto failed = get(orphan.operationId);
    EXPECT_EQ(failed.state, OutboxState::PermanentFailure);
    EXPECT_EQ(failed.lastFailureCode, QStringLiteral("dependency_failed"));
    EXPECT_EQ(state.chat(QStringLiteral("c1"))->messages.size(), 1);

    // A message without dependencies marks nothing consumed.
    enqueue(text("plain"));
    pump();
    drain();
    EXPECT_EQ(consumed.size(), 1);
}

TEST_F(MessageOutboxRuntimeTest, WakesDuringADrainStartNoSecondOne)
{
    start();
    enqueue(text("one"));
    ASSERT_TRUE(wakeWithSendsHeld());
    const auto before = published.size();
    for (int i = 0; i < 10; ++i)
        runtime->wake();
    enqueue(text("two"));
    for (int i = 0; i < 10; ++i)
        runtime->wake();
    drain();
    EXPECT_EQ(server.heldCount(kCreatePath), 1);
    EXPECT_TRUE(runtime->isDraining());
    server.stopHolding(kCreatePath);
    server.release(kCreatePath);
    settleDrain();
    // The running drain took the later send along once its slot was free, and published once.
    EXPECT_FALSE(runtime->isDraining());
    EXPECT_EQ(state.chat(QStringLiteral("c1"))->messages.size(), 2);
    EXPECT_EQ(published.size(), before + 2); // the enqueue's changes and the drain's
    // The timer's wake a second later starts the next drain.
    enqueue(text("three"));
    clock.advance(1s);
    EXPECT_TRUE(runtime->isDraining());
    settleDrain();
    EXPECT_EQ(state.chat(QStringLiteral("c1"))->messages.size(), 3);
}

TEST_F(MessageOutboxRuntimeTest, AWakeDuringTheLastPassSendsWithoutWaitingForTheTimer)
{
    start();
    enqueue(text("one"));
    // When the drain publishes that "one" went out, its last pass has run: a send enqueued and
    // woken for right then is taken by one more round of the same drain, not a second later.
    bool enqueued = false;
    std::optional<QCoro::Task<DurableOutboxOperation>> late;
    QObject::connect(runtime.get(), &MessageOutboxRuntime::changes, [&](const OutboxChanges &c) {
        if (enqueued || c.finished.isEmpty())
            return;
        enqueued = true;
        late.emplace(runtime->enqueue(QStringLiteral("c1"), newUuidV7(), clock.now(),
                                      text("two")));
        EXPECT_TRUE(runtime->isDraining());
        runtime->wake();
    });
    runtime->wake();
    ASSERT_TRUE(test::runUntil([&] { return state.chat(QStringLiteral("c1"))->messages.size() == 2; }));
    EXPECT_TRUE(enqueued);
    test::waitFor(std::move(*late));
    settleDrain();
    EXPECT_FALSE(runtime->isDraining());
}

TEST_F(MessageOutboxRuntimeTest, ABacklogGoesOutInOneDrain)
{
    start();
    for (int i = 0; i < 12; ++i)
        enqueue(text("backlog"));
    pump();
    EXPECT_EQ(state.chat(QStringLiteral("c1"))->messages.size(), 12);
}

TEST_F(MessageOutboxRuntimeTest, ABacklogInOneChatLetsASendInAnotherGoOutAtOnce)
{
    state.addChat(QStringLiteral("c2"), {QStringLiteral("u1")});
    start();
    for (int i = 0; i < 3; ++i)
        enqueue(text("backlog"));
    ASSERT_TRUE(wakeWithSendsHeld());
    // The backlog's first send waits for the server; a send in another chat does not wait for
    // it, nor for the rest of the backlog.
    enqueue(text("elsewhere"), {}, QStringLiteral("c2"));
    runtime->wake();
    ASSERT_TRUE(runUntil([&] { return state.chat(QStringLiteral("c2"))->messages.size() == 1; }));
    EXPECT_EQ(server.heldCount(kCreatePath), 1);
    EXPECT_TRUE(state.chat(QStringLiteral("c1"))->messages.empty());

    // Released, the backlog goes out in order within the same drain.
    server.stopHolding(kCreatePath);
    server.release(kCreatePath);
    settleDrain();
    EXPECT_EQ(state.chat(QStringLiteral("c1"))->messages.size(), 3);
    EXPECT_TRUE(test::waitFor(runtime->pendingForChat(QStringLiteral("c1"))).isEmpty());
    EXPECT_EQ(runtime->scheduler().running(), 0);
}

TEST_F(MessageOutboxRuntimeTest, ASendQueuedBehindARunningOneOfItsChatCostsNoPassAndFollowsIt)
{
    // The statements that look for the chats' heads: one per scheduling pass or hand-over.
    StatementCounter walks(*cache->database(), "heads AS");
    state.addChat(QStringLiteral("c2"), {QStringLiteral("u1")});
    start();
    enqueue(text("first"));
    ASSERT_TRUE(wakeWithSendsHeld());

    // Nothing of the chat can be claimed while its first message runs: no pass looks.
    walks.reset();
    for (const char *body : {"second", "third", "fourth"}) {
        enqueue(text(body));
        runtime->wakeAfterEnqueue(QStringLiteral("c1"));
    }
    test::waitFor(store->listUnfinished(partition)); // after any pass the wakes started
    EXPECT_EQ(walks.count(), 0);
    // A send in a chat with nothing running does wake a pass, and goes out meanwhile.
    enqueue(text("elsewhere"), {}, QStringLiteral("c2"));
    runtime->wakeAfterEnqueue(QStringLiteral("c2"));
    ASSERT_TRUE(runUntil([&] { return state.chat(QStringLiteral("c2"))->messages.size() == 1; }));
    EXPECT_GE(walks.count(), 1);

    // Once the first is recorded, each of the rest takes the slot its predecessor leaves, in
    // order, once each.
    server.stopHolding(kCreatePath);
    server.release(kCreatePath);
    settleDrain();
    QStringList texts;
    for (const FakeMessage &message : state.chat(QStringLiteral("c1"))->messages)
        texts << message.plainText();
    EXPECT_EQ(texts, (QStringList{"first", "second", "third", "fourth"}));
    EXPECT_EQ(createRequests(), 4);
    EXPECT_TRUE(test::waitFor(store->listUnfinished(partition)).isEmpty());
}

TEST_F(MessageOutboxRuntimeTest, PipelinedSendsReachTheServerInOrderAndOnceAfterADroppedConnection)
{
    start();
    const QStringList bodies{"1", "2", "3", "4", "5"};
    QStringList ids;
    for (const QString &body : bodies)
        ids << enqueue(MessageOutboxPayload::ofText(body)).operationId;
    ASSERT_TRUE(wakeWithSendsHeld());
    // The second is claimed while the first waits for the server, but not sent before it.
    test::waitFor(store->listUnfinished(partition));
    EXPECT_EQ(get(ids[1]).state, OutboxState::Sending);
    EXPECT_EQ(createRequests(), 1);

    // The server takes the first; the connection of the second drops before any answer, as
    // often as Qt sends it again by itself when a kept-alive connection drops.
    server.dropAll(kCreatePath);
    server.stopHolding(kCreatePath);
    server.release(kCreatePath);
    settleDrain();
    server.clearFaults();
    const auto texts = [this] {
        QStringList texts;
        for (const FakeMessage &message : state.chat(QStringLiteral("c1"))->messages)
            texts << message.plainText();
        return texts;
    };
    EXPECT_EQ(texts(), QStringList{"1"});
    const int sentBeforeRetry = createRequests();
    EXPECT_GE(sentBeforeRetry, 3);

    // Once its retry is due, the rest goes out after it: in order, each once.
    clock.advance(1s);
    pump();
    EXPECT_EQ(texts(), bodies);
    EXPECT_EQ(createRequests(), sentBeforeRetry + 4);
    EXPECT_TRUE(test::waitFor(store->listUnfinished(partition)).isEmpty());
}

TEST_F(MessageOutboxRuntimeTest, AnIdleWakePublishesNothing)
{
    start();
    enqueue(text("one"));
    pump();
    const auto after = published.size();
    for (int i = 0; i < 5; ++i) {
        clock.advance(1s);
        settleDrain();
    }
    EXPECT_EQ(published.size(), after);
    // A change in between is published by the next drain.
    const auto waiting = enqueue(text("two"));
    EXPECT_EQ(published.size(), after + 1);
    heldToken.reset();
    pump();
    EXPECT_EQ(published.size(), after + 2);
    EXPECT_EQ(idsOfOperations(published.last().changed), QStringList{waiting.operationId});
}

TEST_F(MessageOutboxRuntimeTest, PendingForChatListsUnfinishedMessagesOfThatChatOldestFirst)
{
    state.addChat(QStringLiteral("c2"), {QStringLiteral("u1")});
    heldToken.reset(); // nothing leaves
    start();
    const auto a = enqueue(text("a"));
    const auto other = enqueue(text("b"), {}, QStringLiteral("c2"));
    const auto c = enqueue(text("c"));
    const auto cancelled = enqueue(text("d"));
    test::waitFor(store->cancel(partition, cancelled.operationId));
    pump();
    EXPECT_EQ(idsOfOperations(test::waitFor(runtime->pendingForChat(QStringLiteral("c1")))),
              (QStringList{a.operationId, c.operationId}));
    EXPECT_EQ(idsOfOperations(test::waitFor(runtime->pendingForChat(QStringLiteral("c2")))),
              QStringList{other.operationId});
}

TEST_F(MessageOutboxRuntimeTest, FinishedOperationsArePurgedAfterAWeek)
{
    start();
    const auto old = enqueue(text("old"));
    const auto recent = enqueue(text("recent"));
    pump();
    // The first finished a week and a second ago, the other just under a week ago.
    auto lastChanged = [&](const QString &operationId, Duration ago) {
        const qint64 at = (clock.now() - ago).millis();
        test::waitFor(cache->database()->run([operationId, at](SqliteConnection &c) {
            c.execute(QStringLiteral("UPDATE durable_outbox_operations SET updated_at = ? "
                                     "WHERE operation_id = ?"),
                      {at, operationId});
        }));
    };
    lastChanged(old.operationId, std::chrono::hours(24 * 7) + 1s);
    lastChanged(recent.operationId, std::chrono::hours(24 * 7) - 1h);
    // Housekeeping runs at most hourly.
    clock.advance(1h);
    settleDrain();
    EXPECT_FALSE(test::waitFor(store->get(partition, old.operationId)).has_value());
    EXPECT_EQ(get(recent.operationId).state, OutboxState::Sent);
}

TEST_F(MessageOutboxRuntimeTest, DisposeAwaitsTheRunningSendThenGoesQuiet)
{
    start();
    const auto op = enqueue(text("in flight"));
    ASSERT_TRUE(wakeWithSendsHeld());

    bool disposed = false;
    // A named closure: the coroutine refers to it until it ends.
    auto dispose = [&]() -> QCoro::Task<> {
        co_await runtime->dispose();
        disposed = true;
    };
    auto disposing = dispose();
    drain();
    EXPECT_FALSE(disposed);
    server.release(kCreatePath);
    ASSERT_TRUE(runUntil([&] { return disposed; }));
    EXPECT_EQ(get(op.operationId).state, OutboxState::Sent);
    EXPECT_EQ(commits.size(), 1);

    // Later enqueues are written but published to nobody; the pump stays still.
    const auto published0 = published.size();
    const auto late = enqueue(text("late"));
    clock.advance(5s);
    drain();
    EXPECT_EQ(published.size(), published0);
    EXPECT_EQ(get(late.operationId).state, OutboxState::Queued);
    EXPECT_TRUE(transport.isClosed());
}

TEST_F(MessageOutboxRuntimeTest, APublicationNamesOnlyWhatChangedSinceTheLastOne)
{
    start();
    const auto one = enqueue(text("one"));
    EXPECT_EQ(idsOfOperations(published.last().changed), QStringList{one.operationId});
    const auto two = enqueue(text("two"));
    // The operation published before is not sent again.
    EXPECT_EQ(idsOfOperations(published.last().changed), QStringList{two.operationId});
    pump();
    EXPECT_TRUE(published.last().changed.isEmpty());
    QStringList both{one.operationId, two.operationId};
    both.sort();
    EXPECT_EQ(published.last().finished, both);

    // A write that cannot name its rows (a move to another workspace) makes the next
    // publication look at the whole partition: what left it is finished for this runtime.
    heldToken.reset();
    const auto waiting = enqueue(text("waits for a session"));
    pump();
    ASSERT_EQ(get(waiting.operationId).state, OutboxState::RetryWait);
    test::waitFor(store->moveChat(QStringLiteral("c1"), partition, QStringLiteral("w2")));
    runtime->sessionRenewed();
    settleDrain();
    EXPECT_EQ(published.last().finished, QStringList{waiting.operationId});
}

// An owner that goes without awaiting `dispose` (the composition root at its destruction) may
// take the runtime's clock with it at once, while a send is still on its way and the drain
// waits for it. Once abandoned, the answer resumes nothing that reads the clock (the sanitizers
// of the test build catch any read of the freed one), its outcome is dropped, and neither a
// pass nor a publication follows.
TEST_F(MessageOutboxRuntimeTest, AnAbandonedRuntimeReadsNoClockWhenTheRunningSendAnswers)
{
    auto ownClock = std::make_unique<FakeClock>();
    runtime = std::make_unique<MessageOutboxRuntime>(
        [] {}, partition, router, *store, transport, QStringLiteral("app-outbox-worker-1"),
        *ownClock, [] { return 0.5; });
    QObject::connect(runtime.get(), &MessageOutboxRuntime::changes,
                     [this](const OutboxChanges &changes) { published.append(changes); });
    settleDrain();
    const auto op = enqueue(text("в пути"));
    const auto second = enqueue(text("следом"));
    ASSERT_TRUE(wakeWithSendsHeld());
    const auto held = get(op.operationId);
    // Queued, or already claimed behind the first while that one is in flight.
    const auto waiting = get(second.operationId);
    const auto published0 = published.size();

    runtime->abandon();
    ownClock.reset();
    EXPECT_TRUE(runtime->isDisposed());
    server.stopHolding(kCreatePath);
    server.release(kCreatePath);
    settle();
    EXPECT_NO_THROW(settleDrain());
    for (int round = 0; round < 4; ++round)
        drain();

    EXPECT_EQ(get(op.operationId), held); // held until its lease lapses
    EXPECT_EQ(get(second.operationId), waiting);
    EXPECT_EQ(createRequests(), 1);
    EXPECT_EQ(published.size(), published0);
    EXPECT_EQ(runtime->scheduler().running(), 0);
    // Disposing afterwards has nothing left to do.
    EXPECT_NO_THROW(test::waitFor(runtime->dispose()));
}
