// The durable upload road from the tray's preparation to consumption, through the real outbox
// scheduler: progress and result, cancel during the PUT, a restart in the middle of an upload,
// a file changed after it was picked, and the private folder of stashed files.

#include "durable_attachment_fixture.h"
#include "features/attachments/domain/attachment.h"
#include "features/attachments/domain/durable_attachment_payload.h"

#include "core/async/spawn.h"

#include <utime.h>

namespace quillora::test {
namespace {

using namespace std::chrono_literals;

// Drives the queue, executor and scheduler as one chain and judges them by three traces: the row
// in the store, the requests the fake server and storage saw, and the files left on disk. A test
// prepares a picked file, enqueues it as a durable row and runs a scheduling pass that asks for a
// grant, sends the PUT and completes the upload. Rows are read again after a pass, because the
// operation returned by enqueuing is a value from that earlier moment. Retries and leases come due
// when a test advances the fake clock, and staged files become stale when a test dates them back
// against it.
class DurableAttachmentQueueTest : public DurableAttachmentFixture {
protected:
    // A picture the client made itself, in the staging folder.
    PickedFile stashedPicture(const QString &name)
    {
        // The bytes are a pattern, not a real image. The recorded size has to match what is
        // stashed, since an upload whose file differs in size from its row fails for good.
        const QByteArray bytes = patternBytes(3000);
        PickedFile picked;
        picked.name = name;
        picked.byteSize = bytes.size();
        picked.mimeType = QStringLiteral("image/png");
        picked.locator = test::waitFor(staging.stash(bytes, QStringLiteral(".png")));
        return picked;
    }
    // Dates a file or folder back past the sweep's age.
    void makeStale(const QString &path)
    {
        // Counts from the fake clock the staging folder was built with, not from the wall clock.
        // `utime` takes whole seconds, so the milliseconds are divided down and one more second is
        // taken off, which puts the file strictly past the limit rather than on it.
        const qint64 seconds = (clock.now() - AttachmentStagingFolder::kStaleAfter).millis() / 1000 - 1;
        const struct utimbuf times{seconds, seconds};
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    }
};

TEST_F(DurableAttachmentQueueTest, UploadsFromPreparationToConsumption)
{
    // Three full chunks and a last one of 5 bytes, so both the chunk boundaries and a short final
    // read are covered by the hash compared at the end.
    const QByteArray bytes = patternBytes(3 * QtUploadTransport::kChunkBytes + 5);
    const auto picked = writePicked(dir, QStringLiteral("plan.pdf"), bytes);
    const auto prepared = queue->prepare(picked);
    EXPECT_TRUE(isCanonicalUuidV7(prepared.attachmentId));
    EXPECT_EQ(prepared.file, picked);
    const auto operation = test::waitFor(queue->enqueuePrepared(prepared, QStringLiteral("c1")));
    EXPECT_EQ(operation.kind, OutboxKind::Attachment);
    // The identifier made during preparation becomes the row's resource, and the server's
    // attachment carries the same one later. That lets a repeated attempt find what an earlier one
    // left.
    EXPECT_EQ(operation.resourceId, prepared.attachmentId);
    // The chat is kept inside the payload and not on the row itself, as the decoded payload shows
    // below.
    EXPECT_FALSE(operation.chatId);
    // The expected value is built without the attachment identifier, so the fingerprint describes
    // the file and its purpose and not this one preparation.
    EXPECT_EQ(operation.fingerprint,
              DurableAttachmentPayload::fromFile(picked, QStringLiteral("message_attachment"), {})
                  .fingerprint());
    EXPECT_EQ(DurableAttachmentPayload::decode(operation.payload).chatId, QStringLiteral("c1"));

    runOnce();

    // Reads the row afresh, as `operation` still holds the state from before the pass. `get`
    // throws if the row is gone.
    const auto ready = get(operation.operationId);
    EXPECT_EQ(ready.state, OutboxState::Ready);
    EXPECT_EQ(ready.progress, 1.0);
    EXPECT_FALSE(ready.leaseOwner);
    ASSERT_TRUE(ready.resultJson);
    const auto stored = Attachment::fromJson(parseJson(ready.resultJson->toUtf8()));
    EXPECT_EQ(stored.id, prepared.attachmentId);
    EXPECT_EQ(stored.byteSize, bytes.size());
    const auto put = storage.stored(QStringLiteral("/bucket/") + prepared.attachmentId);
    ASSERT_TRUE(put);
    EXPECT_EQ(put->sha256, sha256Of(bytes));
    EXPECT_FALSE(put->request.hasHeader("Authorization")); // the session token stays home
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/uploads/:id/complete")), 1);

    // Ready is not the end of the road: the row keeps its result until the caller says it has used
    // it.
    test::waitFor(queue->markConsumed(operation.operationId));
    EXPECT_EQ(get(operation.operationId).state, OutboxState::Consumed);
    EXPECT_TRUE(QFile::exists(picked.locator)); // the person's own file is never deleted
}

TEST_F(DurableAttachmentQueueTest, AProcessingAttachmentIsRecoveredReadyOnALaterAttempt)
{
    const auto operation = enqueue(writePicture());
    // The PUT and the completion succeed, but the answer says the preview is not done, so the
    // attempt ends in a wait and not in Ready.
    uploads.completeOverrides = Json{{"previewStatus", "pending"}};
    runOnce();
    auto waiting = get(operation.operationId);
    EXPECT_EQ(waiting.state, OutboxState::RetryWait);
    EXPECT_EQ(waiting.lastFailureCode, QStringLiteral("attachment_processing"));
    // A lower bound here. The pass after the clock moves by exactly 1 s finds the row due, so
    // together they place the retry one second after the first attempt.
    EXPECT_GE(*waiting.nextAttemptAt, clock.now() + 1s);

    test::waitFor(queue->markConsumed(operation.operationId)); // not ready: unchanged
    EXPECT_EQ(get(operation.operationId).state, OutboxState::RetryWait);

    // The second attempt gets the finished attachment back when it asks for its upload again,
    // which is why the PUT and completion counts below both stay at 1.
    uploads.recoverOverrides = Json{{"previewStatus", "ready"}};
    clock.advance(1s);
    runOnce();
    EXPECT_EQ(get(operation.operationId).state, OutboxState::Ready);
    EXPECT_EQ(storage.puts().size(), 1); // recovered: nothing sent again
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/uploads/:id/complete")), 1);
}

TEST_F(DurableAttachmentQueueTest, ACancelDuringThePutEndsTheOperationCancelled)
{
    const auto operation = enqueue(file(200'000));
    // Storage keeps the PUT unanswered from here on. The test therefore calls `tick` alone:
    // `runOnce` would also wait for the scheduler to become idle, which cannot happen while the
    // PUT hangs.
    storage.hold();
    test::waitFor(scheduler->tick());
    // Waits until the PUT has reached storage, so that the cancel meets a running transfer and not
    // a row still waiting for its turn.
    ASSERT_TRUE(storage.waitForHeld(1));
    EXPECT_EQ(get(operation.operationId).state, OutboxState::Uploading);

    // Cancelling reaches the running transport through the abort callback the fixture gave the
    // queue. Storage is still holding the PUT, so the wait for idle below can end only because the
    // transport was stopped.
    test::waitFor(queue->cancel(operation.operationId));
    test::waitFor(scheduler->waitForIdle());
    const auto cancelled = get(operation.operationId);
    EXPECT_EQ(cancelled.state, OutboxState::Cancelled);
    // A cancel is the person's choice and leaves no failure code on the row.
    EXPECT_FALSE(cancelled.lastFailureCode);
    EXPECT_EQ(executor->runningTransports(), 0);
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/uploads/:id/complete")), 0);
}

// A restart in the middle of a PUT: the account's outbox objects are torn down while the upload
// runs and rebuilt on the same cache file. Once the lost lease has lapsed, the next attempt asks
// again with the same identifier and either uploads again or recovers what the server holds.
TEST_F(DurableAttachmentQueueTest, ARestartInTheMiddleOfAnUploadResumesIt)
{
    // The last column counts the PUTs sent after the restart: one when the server holds nothing
    // finished, none when it already has the attachment.
    const struct {
        const char *name;
        bool serverCompletedMeanwhile;
        int putsAfterRestart;
    } cases[] = {{"uploads again", false, 1}, {"recovers", true, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = patternBytes(500'000);
        const auto picked = writePicked(dir, QStringLiteral("%1.pdf").arg(c.name), bytes);
        const auto operation = enqueue(picked);
        storage.hold();
        test::waitFor(scheduler->tick());
        ASSERT_TRUE(storage.waitForHeld(1));
        // The storage and its list of PUTs outlive both rows of the table, so the check below
        // compares a difference and not a total.
        const int putsBefore = int(storage.puts().size());

        // The shutdown stops the upload; nothing records the outcome and the lease stays.
        auto finaliser = test::waitFor(queue->prepareShutdown());
        // The order matters: the queue prepares while it is alive, the account is torn down, and
        // the finaliser runs after the queue and store are gone, so it must not rely on them. The
        // held PUT is let go last, when no object of the old account is left to receive its
        // answer.
        stop();
        test::waitFor(finaliser());
        storage.release();
        EXPECT_TRUE(QFile::exists(picked.locator));
        if (c.serverCompletedMeanwhile) {
            // The grant has already made this entry. Giving it an attachment makes the server look
            // as if the upload had been completed while the client was away.
            auto &upload = uploads.uploads[*operation.resourceId];
            upload.attachment = FakeUploadsState::attachmentJson(*operation.resourceId, upload);
        }

        // Generation 1 gives a different lease owner, `app-outbox-worker-1`, so the row still
        // leased to `app-outbox-worker-0` looks like another worker's and cannot simply be
        // continued.
        start(1);
        EXPECT_EQ(get(operation.operationId).state, OutboxState::Uploading);
        runOnce(); // the old lease still holds
        EXPECT_EQ(get(operation.operationId).state, OutboxState::Uploading);
        // The clock has stood still since the lease was taken, so the pass above ran at 0 s of its
        // life and the next one runs at 31 s, when it has lapsed.
        clock.advance(31s);
        runOnce();
        const auto ready = get(operation.operationId);
        EXPECT_EQ(ready.state, OutboxState::Ready);
        EXPECT_EQ(int(storage.puts().size()) - putsBefore, c.putsAfterRestart);
        if (!c.serverCompletedMeanwhile)
            EXPECT_EQ(storage.stored(QStringLiteral("/bucket/") + *operation.resourceId)->sha256,
                      sha256Of(bytes));
        EXPECT_EQ(Attachment::fromJson(parseJson(ready.resultJson->toUtf8())).id,
                  *operation.resourceId);
        // The next row of the table needs generation 0 again. `stop` has to come first, as it
        // closes the cache before `start` opens it anew; `TearDown` later stops the objects made
        // here.
        stop();
        start(0);
    }
}

TEST_F(DurableAttachmentQueueTest, AFileChangedAfterItWasPickedFailsForGoodWithoutAPut)
{
    auto picked = file(1000);
    const auto operation = enqueue(picked);
    // The row was written with 1000 bytes and the file grows to 1004. Closing flushes the four
    // added bytes to the disk before the pass looks at it.
    QFile grown(picked.locator);
    ASSERT_TRUE(grown.open(QIODevice::Append));
    grown.write("more");
    grown.close();

    runOnce();
    const auto failed = get(operation.operationId);
    EXPECT_EQ(failed.state, OutboxState::PermanentFailure);
    EXPECT_EQ(failed.lastFailureCode, QStringLiteral("local_file_unavailable"));
    EXPECT_EQ(failed.lastFailureMessage, QStringLiteral("The selected file is no longer readable"));
    // The change is noticed before any byte is sent, so storage never sees a file that differs
    // from its grant.
    EXPECT_TRUE(storage.puts().isEmpty());
}

TEST_F(DurableAttachmentQueueTest, PreparationsGetTheirOwnIdentifierAndShareTheFingerprint)
{
    const auto picked = file();
    const auto first = queue->prepare(picked);
    const auto second = queue->prepare(picked);
    // Picking the same file twice gives two separate attachments; what they share is the
    // fingerprint, which depends on the content of the request.
    EXPECT_NE(first.attachmentId, second.attachmentId);
    const auto a = test::waitFor(queue->enqueuePrepared(first, std::nullopt));
    const auto b = test::waitFor(queue->enqueuePrepared(second, std::nullopt));
    EXPECT_EQ(a.fingerprint, b.fingerprint);
    const auto payload = parseJson(a.payload.toUtf8());
    // Unknown dimensions and a missing chat are stored as explicit nulls. `at` fails on an absent
    // key, so leaving one out would break these checks as well.
    EXPECT_TRUE(payload.at("width").is_null());
    EXPECT_TRUE(payload.at("height").is_null());
    EXPECT_TRUE(payload.at("chatId").is_null());
}

TEST_F(DurableAttachmentQueueTest, StashedFilesAreDeletedOnceTheirUploadNoLongerNeedsThem)
{
    const QByteArray bytes = patternBytes(5000);
    const auto stash = [&](const QString &name) {
        PickedFile picked;
        picked.name = name;
        picked.byteSize = bytes.size();
        picked.mimeType = QStringLiteral("image/png");
        picked.locator = test::waitFor(staging.stash(bytes, QStringLiteral(".png")));
        return picked;
    };
    const auto consumed = stash(QStringLiteral("pasted.png"));
    const auto permissions = QFileInfo(staging.path()).permissions();
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner));
    // Masks out the six group and other bits, and not one may be set: pasted pictures are private
    // to the account that runs the client.
    EXPECT_FALSE(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                | QFileDevice::WriteOther | QFileDevice::ExeOther));
    const auto readyOp = enqueue(consumed);
    runOnce();
    ASSERT_EQ(get(readyOp.operationId).state, OutboxState::Ready);
    // A finished upload still keeps its staged copy; it goes when the row is consumed.
    EXPECT_TRUE(QFile::exists(consumed.locator));
    test::waitFor(queue->markConsumed(readyOp.operationId));
    EXPECT_FALSE(QFile::exists(consumed.locator));

    const auto cancelled = stash(QStringLiteral("cancelled.png"));
    // No pass has run for this row, so it is the cancel itself that deletes the file and not the
    // executor.
    test::waitFor(queue->cancel(enqueue(cancelled).operationId));
    EXPECT_FALSE(QFile::exists(cancelled.locator));

    const auto refused = stash(QStringLiteral("refused.png"));
    server.failNext(QStringLiteral("/v1/uploads"), 400, QStringLiteral("invalid_request"));
    const auto refusedOp = enqueue(refused);
    // Nothing but the scheduling pass runs between the refusal and the check, so a permanent
    // failure has to release the staged file without any call to the queue.
    runOnce();
    EXPECT_EQ(get(refusedOp.operationId).state, OutboxState::PermanentFailure);
    EXPECT_FALSE(QFile::exists(refused.locator));

    // At start, stale files go unless an unfinished upload still needs them.
    const auto waiting = stash(QStringLiteral("waiting.png"));
    enqueue(waiting);
    const auto orphan = stash(QStringLiteral("orphan.png"));
    const QDateTime old = (clock.now() - AttachmentStagingFolder::kStaleAfter - 1s).toDateTime();
    for (const auto &stale : {waiting, orphan}) {
        QFile dated(stale.locator);
        // Qt sets a file's time only through an open file, hence the opening without any write.
        ASSERT_TRUE(dated.open(QIODevice::ReadWrite));
        ASSERT_TRUE(dated.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // Both files are equally old, and the count of 1 shows that the row still waiting in the store
    // is what protects the first.
    EXPECT_EQ(test::waitFor(queue->sweepStaging()), 1);
    EXPECT_TRUE(QFile::exists(waiting.locator));
    EXPECT_FALSE(QFile::exists(orphan.locator));
}

TEST_F(DurableAttachmentQueueTest, AShutdownThatDeletesThePartitionReleasesUnfinishedFilesToo)
{
    const QByteArray bytes = patternBytes(5000);
    PickedFile pasted;
    pasted.name = QStringLiteral("pasted.png");
    pasted.byteSize = bytes.size();
    pasted.mimeType = QStringLiteral("image/png");
    pasted.locator = test::waitFor(staging.stash(bytes, QStringLiteral(".png")));
    // Both uploads stay queued, since no pass is run. They differ in where the file lies: one in
    // the staging folder, one picked by the person.
    const auto own = file();
    enqueue(pasted);
    enqueue(own);

    // An update keeps the partition: the waiting upload keeps its file for the next start.
    auto keep = test::waitFor(queue->prepareShutdown(AttachmentShutdown::KeepPartition));
    test::waitFor(keep());
    EXPECT_TRUE(QFile::exists(pasted.locator));

    // A sign-out deletes it: the private copy goes, the person's own file stays where it is.
    auto drop = test::waitFor(queue->prepareShutdown(AttachmentShutdown::DeletePartition));
    test::waitFor(drop());
    EXPECT_FALSE(QFile::exists(pasted.locator));
    EXPECT_TRUE(QFile::exists(own.locator));
}

TEST_F(DurableAttachmentQueueTest, ReleasingNeverReachesOutsideThePrivateFolder)
{
    const auto outside = file();
    EXPECT_FALSE(staging.owns(outside.locator));
    // The path begins with the staging folder yet leads out of it, to the `report.pdf` beside it.
    // Comparing prefixes without resolving `..` would take it for a private file and let it be
    // deleted.
    EXPECT_FALSE(staging.owns(staging.path() + QStringLiteral("/../report.pdf")));
    // The folder itself does not count as one of its files, so releasing can never remove the
    // whole folder.
    EXPECT_FALSE(staging.owns(staging.path()));
    test::waitFor(queue->releasePrepared(queue->prepare(outside)));
    EXPECT_TRUE(QFile::exists(outside.locator));
}

TEST_F(DurableAttachmentQueueTest, TheSweepKeepsTheFilesOfUploadsOfEveryWorkspace)
{
    const auto here = stashedPicture(QStringLiteral("here.png"));
    const auto elsewhere = stashedPicture(QStringLiteral("elsewhere.png"));
    const auto orphan = stashedPicture(QStringLiteral("orphan.png"));
    enqueue(here);
    // An upload queued in another workspace, which the person has left for now: its partition
    // is fenced and its upload waits for the person's return.
    const OutboxPartition other = test::waitFor(
        store->resume(QStringLiteral("s1"), QStringLiteral("u1"), QStringLiteral("w2")));
    // Shares the store and the staging folder with the fixture's queue but writes to the `w2`
    // partition.
    DurableAttachmentQueue otherQueue(*store, other, &staging);
    test::waitFor(otherQueue.enqueuePrepared(otherQueue.prepare(elsewhere), QStringLiteral("c9")));
    test::waitFor(store->fence(other));
    // A folder a clipboard copy left is swept as a file is.
    const QString copy = test::waitFor(staging.stashNamed("bytes", QStringLiteral("copy.txt")));
    for (const QString &path : {here.locator, elsewhere.locator, orphan.locator,
                                QFileInfo(copy).absolutePath()})
        makeStale(path);

    // The sweep runs on the `w1` queue and removes the orphan and the clipboard folder. Looking
    // only at its own partition would delete `elsewhere.png` too and give 3.
    EXPECT_EQ(test::waitFor(queue->sweepStaging()), 2);
    EXPECT_TRUE(QFile::exists(here.locator));
    EXPECT_TRUE(QFile::exists(elsewhere.locator));
    EXPECT_FALSE(QFile::exists(orphan.locator));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).absolutePath()));
}

TEST_F(DurableAttachmentQueueTest, AStagedFileIsOnTheDiskBeforeItsRowAndAGoneOneIsRefused)
{
    const auto kept = stashedPicture(QStringLiteral("kept.png"));
    EXPECT_EQ(enqueue(kept).state, OutboxState::Queued);

    // The file went between the paste and the send: no row may name it.
    const auto gone = stashedPicture(QStringLiteral("gone.png"));
    ASSERT_TRUE(QFile::remove(gone.locator));
    EXPECT_THROW(test::waitFor(queue->enqueuePrepared(queue->prepare(gone), QStringLiteral("c1"))),
                 std::runtime_error);
    // The refused file left no row behind; the one listed is `kept.png`.
    EXPECT_EQ(test::waitFor(store->list(partition)).size(), 1);
}

} // namespace
} // namespace quillora::test
