// How the timeline follows the durable outbox: failed sends, retry, discard and flush, copies
// rebuilt after a restart, and the server's copy never turned back into a pending one.

#include "timeline_send_fixture.h"

#include "features/messages/data/message_outbox_commit.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Puts outbox operations into chosen states and checks what the timeline shows for their messages.
// A test sends while the transport has no token, so the operation stays open, then rewrites its
// row by SQL. That write goes past the outbox store, so the timeline learns of it only when the
// test emits the runtime's change signal or restarts on the same file. To let a send through, a
// test gives the token back, tells the runtime that the session was renewed and wakes the pump.
class TimelineOutboxFollow : public TimelineSendFixture {
protected:
    void SetUp() override
    {
        TimelineSendFixture::SetUp();
        messages.addTexts(kChat, kOther, 2);
        attachOutbox();
        // Sends stay in the outbox until a test lets the pump reach the server.
        transportToken.reset();
        // Comes after attachOutbox(), which creates the cache and the runtime that the store is
        // given here.
        makeSendingStore();
        test::waitFor(store->load());
        settle();
    }
    // A text send whose operation the test then shapes; returns the message id.
    QString sendText(const QString &text)
    {
        // The id is made before the send, so one value names the shown copy, the operation's
        // resource and later the server's message.
        const QString id = store->newClientId();
        EXPECT_TRUE(test::waitFor(store->send(text, id)));
        // The pump's first attempt (without a session) has ended.
        settleOutbox();
        return id;
    }
    // Finds the operation by its message id among those the runtime still lists for the chat. A
    // permanently failed one is still listed, but a sent one is not and gives an empty string, so
    // tests that go on to send keep the operation id beforehand.
    QString operationOf(const QString &id)
    {
        for (const auto &operation : openOperations()) {
            if (operation.resourceId == id)
                return operation.operationId;
        }
        return {};
    }
    // The runtime publishes every open operation again, as after a write that could not name
    // what it changed.
    void republish()
    {
        // The list is read from the file again at each call, so it carries states that a test has
        // just written by SQL.
        emit runtime->changes({test::waitFor(outboxStore->listUnfinished(partition)), {}});
    }
};

TEST_F(TimelineOutboxFollow, APermanentFailureShowsItsReasonAndOffersNoRetry)
{
    const QString id = sendText(QStringLiteral("раз"));
    failForGood(operationOf(id), false, QStringLiteral("Сообщение отклонено"));
    republish();
    // Taken by value, because held() points into the store's own list, which later changes can
    // replace.
    const Message failed = *held(id);
    EXPECT_EQ(failed.delivery, MessageDelivery::Failed);
    EXPECT_FALSE(store->canRetry(failed));
    EXPECT_EQ(store->failureReason(failed), QStringLiteral("Сообщение отклонено"));
    // The refusal holds in retry() itself, not only in the canRetry() answer that an interface
    // would ask for first.
    EXPECT_FALSE(test::waitFor(store->retry(failed)));
}

TEST_F(TimelineOutboxFollow, ARetryableFailureIsRetriedAndSent)
{
    const QString id = sendText(QStringLiteral("два"));
    // Kept now: after the send the operation is no longer open and operationOf() would find
    // nothing.
    const QString operationId = operationOf(id);
    failForGood(operationId, true, QStringLiteral("временно"));
    republish();
    ASSERT_EQ(held(id)->delivery, MessageDelivery::Failed);
    EXPECT_TRUE(store->canRetry(*held(id)));
    // The row does hold a message, "временно", but a reason is given only for a failure that
    // cannot be retried.
    EXPECT_FALSE(store->failureReason(*held(id)));

    // The transport reads the token through a callback, so it has to be back before the runtime is
    // told to go on.
    transportToken = token;
    runtime->sessionRenewed();
    settleOutbox();
    EXPECT_TRUE(test::waitFor(store->retry(*held(id))));
    EXPECT_EQ(held(id)->delivery, MessageDelivery::Pending);
    clock.advance(std::chrono::seconds(1));
    pump();
    ASSERT_TRUE(runUntil([&] { return held(id)->delivery == MessageDelivery::Stored; }));
    EXPECT_EQ(operation(operationId).state, OutboxState::Sent);
    // The first attempt had no session and made no request, so the retry's request is the only
    // one.
    EXPECT_EQ(createRequests(), 1);
}

TEST_F(TimelineOutboxFollow, DiscardRemovesTheCopyAtOnceAndCancelsItsOperation)
{
    const QString id = sendText(QStringLiteral("три"));
    const QString operationId = operationOf(id);
    failForGood(operationId, true, QStringLiteral("временно"));
    republish();
    store->discard(*held(id));
    // Checked before the event loop runs again: the copy goes at once, while the cancellation is
    // awaited below.
    EXPECT_FALSE(store->holds(id));
    expectModelMirrorsStore();
    ASSERT_TRUE(runUntil([&] {
        const auto state = operation(operationId).state;
        // Either state will do: the operation may be cancelled already or only have its
        // cancellation recorded.
        return state == OutboxState::Cancelled || state == OutboxState::CancelRequested;
    }));
    // A pending copy is not discarded.
    const QString pending = sendText(QStringLiteral("четыре"));
    store->discard(*held(pending));
    EXPECT_TRUE(store->holds(pending));
}

TEST_F(TimelineOutboxFollow, FlushStopsAtTheFirstSendThatStillFails)
{
    QStringList ids;
    for (const char *text : {"первое", "второе", "третье"})
        ids << sendText(QString::fromUtf8(text));
    // The first failure is final and the two behind it can be retried, so any progress by the
    // flush would show in the second or third.
    failForGood(operationOf(ids[0]), false, QStringLiteral("нет"));
    failForGood(operationOf(ids[1]), true, QStringLiteral("позже"));
    failForGood(operationOf(ids[2]), true, QStringLiteral("позже"));
    republish();

    test::waitFor(store->flush());
    for (const QString &id : ids)
        EXPECT_EQ(held(id)->delivery, MessageDelivery::Failed) << id.toStdString();
    // Looks at the outbox as well as the copy: the second could be retried, yet the flush left its
    // operation alone because the first still blocks the line.
    EXPECT_EQ(operation(operationOf(ids[1])).state, OutboxState::PermanentFailure);

    // Once the first is gone, the others go in order.
    store->discard(*held(ids[0]));
    test::waitFor(store->flush());
    // Pending is as far as they get here, since the transport still has no token.
    EXPECT_EQ(held(ids[1])->delivery, MessageDelivery::Pending);
    EXPECT_EQ(held(ids[2])->delivery, MessageDelivery::Pending);
}

TEST_F(TimelineOutboxFollow, ARestartShowsPendingAndFailedCopiesBeforeAnyHistory)
{
    const QString waiting = sendText(QStringLiteral("ждёт"));
    const QString refused = sendText(QStringLiteral("отказ"));
    const Message source = *held(serverIdAt(1));
    ASSERT_TRUE(test::waitFor(store->forward(source, ForwardMode::Copy)));
    settleOutbox();
    // Not republished: the new run has to find this failure in the file by itself.
    failForGood(operationOf(refused), false, QStringLiteral("Сообщение отклонено"));
    clock.advance(std::chrono::seconds(1));

    restart();
    // Only hydrate() is called, not load(), so the copies below cannot owe anything to a history
    // answer from the server.
    test::waitFor(store->hydrate());
    ASSERT_TRUE(held(waiting));
    EXPECT_EQ(held(waiting)->delivery, MessageDelivery::Pending);
    EXPECT_EQ(held(waiting)->content.display(), QStringLiteral("ждёт"));
    ASSERT_TRUE(held(refused));
    EXPECT_EQ(held(refused)->delivery, MessageDelivery::Failed);
    EXPECT_EQ(store->failureReason(*held(refused)), QStringLiteral("Сообщение отклонено"));
    EXPECT_FALSE(store->canRetry(*held(refused)));
    // The test has no id for the forwarded copy, so it is counted by its placeholder text; a
    // second one would mean that the restart rebuilt it twice.
    int forwards = 0;
    for (const Message &message : store->messages()) {
        if (message.content.display() == QStringLiteral("Пересылается…"))
            ++forwards;
    }
    EXPECT_EQ(forwards, 1);
}

TEST_F(TimelineOutboxFollow, TheServersCopyIsNeverTurnedBackIntoAPendingOne)
{
    const QString id = sendText(QStringLiteral("доставлено"));
    const QString operationId = operationOf(id);
    // The commit arrives while the outbox still lists the operation as open.
    const auto stale = test::waitFor(outboxStore->listUnfinished(partition));
    // The back-off runs out while the pump waits for the session.
    clock.advance(std::chrono::minutes(5));
    transportToken = token;
    runtime->sessionRenewed();
    pump();
    ASSERT_TRUE(runUntil([&] { return held(id)->delivery == MessageDelivery::Stored; }));
    const Message stored = *held(id);

    // This list was read before the send and still shows the operation as open. Applying it
    // blindly would turn a delivered message back into a pending one.
    emit runtime->changes({stale, {}});
    EXPECT_EQ(held(id)->delivery, MessageDelivery::Stored);
    EXPECT_EQ(held(id)->revision, stored.revision);
    // Nothing is left to retry or discard for it.
    failForGood(operationId, false, QStringLiteral("поздно"));
    republish();
    EXPECT_EQ(held(id)->delivery, MessageDelivery::Stored);
    // True because no refusal is tied to the message. Had the late, final failure been applied,
    // this would be false, as it is for a copy that was permanently refused.
    EXPECT_TRUE(store->canRetry(*held(id)));
    EXPECT_FALSE(store->failureReason(*held(id)));
}

TEST_F(TimelineOutboxFollow, ARefusedFileMarksItsAttachmentCopyScanFailed)
{
    Attachment attachment;
    attachment.id = newUuidV7();
    attachment.fileName = QStringLiteral("virus.exe");
    // The upload is an operation of its own, and its resource is the attachment, not the message.
    // The message's operation names it as its dependency below.
    const QString upload = test::waitFor(outboxStore->enqueue(
        QStringLiteral("f"), OutboxKind::Attachment, partition, QStringLiteral("{}"),
        attachment.id)).operationId;
    // The copy is shown first; passing its id as clientId makes the send that follows belong to
    // this same copy.
    const QString shown = store->beginAttachmentSend(attachment, {}, {}, std::nullopt, false, {});
    ASSERT_TRUE(test::waitFor(store->sendAttachment(
        {.attachment = attachment, .dependency = upload, .clientId = shown})));
    settleOutbox();
    // Written by hand because failForGood() records the code 'refused', while this case is about
    // 'attachment_rejected'.
    test::waitFor(cacheDatabase->database()->run([=](SqliteConnection &c) {
        c.execute(QStringLiteral("UPDATE durable_outbox_operations SET state = "
                                 "'permanent_failure', last_failure_code = 'attachment_rejected', "
                                 "last_failure_retryable = 0 WHERE operation_id = ?"),
                  {SqlValue(upload)});
    }));
    republish();
    ASSERT_TRUE(held(shown)->content.attachment());
    EXPECT_EQ(held(shown)->content.attachment()->scanStatus, ScanStatus::failed);
}

TEST_F(TimelineOutboxFollow, AFileRefusedAfterItsMessageChangedStillMarksTheCopy)
{
    Attachment attachment;
    attachment.id = newUuidV7();
    attachment.fileName = QStringLiteral("later.exe");
    const QString upload = test::waitFor(outboxStore->enqueue(
        QStringLiteral("f"), OutboxKind::Attachment, partition, QStringLiteral("{}"),
        attachment.id)).operationId;
    const QString shown = store->beginAttachmentSend(attachment, {}, {}, std::nullopt, false, {});
    ASSERT_TRUE(test::waitFor(store->sendAttachment(
        {.attachment = attachment, .dependency = upload, .clientId = shown})));
    settleOutbox();
    republish(); // the message's own operation, published before the refusal
    // Guards the check at the end: the mark must come from the second publication, not from this
    // one.
    ASSERT_NE(held(shown)->content.attachment()->scanStatus, ScanStatus::failed);

    // A publication that names only the refused upload.
    test::waitFor(cacheDatabase->database()->run([=](SqliteConnection &c) {
        c.execute(QStringLiteral("UPDATE durable_outbox_operations SET state = "
                                 "'permanent_failure', last_failure_code = 'attachment_rejected', "
                                 "last_failure_retryable = 0 WHERE operation_id = ?"),
                  {SqlValue(upload)});
    }));
    // Read after the update, so that the published operation carries the failure.
    const auto refused = test::waitFor(outboxStore->get(partition, upload));
    ASSERT_TRUE(refused);
    // The upload's resource is the attachment id, so nothing here names the message. The store has
    // to find the copy through the dependency it already knows.
    emit runtime->changes({{*refused}, {}});
    EXPECT_EQ(held(shown)->content.attachment()->scanStatus, ScanStatus::failed);
}

} // namespace
