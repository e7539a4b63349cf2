// The upload tray of one chat against real parts: intake rules, the durable road (prepared at
// intake, queued at send, a cancel while queueing), the direct road (grant, PUT, complete and
// processing polls on the fake clock) with its failures, and what happens to copies the client
// made when nobody is left to send them.

#include "upload_tray_fixture.h"

#include "core/identity/uuid_v7_generator.h"
#include "features/attachments/data/platform_clipboard_attachments.h"
#include "features/attachments/data/uploads_api_exception.h"
#include "features/attachments/domain/mime_type_of.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>

namespace quillora::test {
namespace {

using namespace std::chrono_literals;
namespace texts = upload_tray_texts;

// Takes files through the tray's whole life: in by a drop, the clipboard, the dialog or a
// photograph, then out through takeForSend. makeTray(true) gives a tray with the durable queue,
// where a send writes outbox operations and returns without uploading; makeTray(false) gives one
// that uploads by itself and returns once the attachments are ready. A case that needs the middle
// of a send keeps the task, acts on the storage, clock or tray, and only then waits for it.
// Uploads that fail stay in the tray with an error and a retry flag.
class UploadTrayTest : public UploadTrayFixture {
protected:
    // A processing poll sleeps: the next timer is a poll's, not the time limit of a request in
    // flight (those are at least 20 s away and must not be moved past).
    bool pollDue() const
    {
        // Gives false while no timer is armed. The comparison includes equality, so a poll exactly
        // kLongestPoll away still counts.
        const auto next = clock.nextDeadline();
        return next && *next - clock.now() <= AttachmentUploadStore::kLongestPoll;
    }

    // The single upload of the tray.
    static PendingUpload only(const AttachmentUploadStore &tray)
    {
        const auto uploads = tray.uploads();
        EXPECT_EQ(uploads.size(), 1);
        // EXPECT_EQ reports a wrong count but lets the test go on, and first() must not be called
        // on an empty list, so a default upload stands in.
        return uploads.isEmpty() ? PendingUpload() : uploads.first();
    }
};

// A PUT that fails with something no handler of the tray names.
class BrokenTransport final : public UploadTransport {
public:
    QCoro::Task<> put(PickedFile, UploadHeaders, UploadProgress, QString) override
    {
        // The co_return after the throw is never reached, but it makes put a coroutine: the
        // exception is stored in the task and surfaces where the tray awaits it, not at the call.
        throw std::logic_error("broken transport");
        co_return;
    }
    void cancel() override {}
};

// A queue whose preparation fails, as one that could not stage a file would.
class RefusingQueue final : public DurableAttachmentQueue {
public:
    using DurableAttachmentQueue::DurableAttachmentQueue;
    // Only the preparation is replaced, so the failure strikes at intake, before any operation
    // could be written.
    PreparedDurableAttachment prepare(const PickedFile &) const override
    {
        throw std::runtime_error("no room to stage the file");
    }
};

TEST_F(UploadTrayTest, RefusesWhatCannotBeSent)
{
    // A row describes a file as its source did: size is the stated length, withPath false leaves
    // the locator empty, and an error of nullopt means the file is accepted.
    struct Case {
        const char *name;
        qint64 size;
        bool withPath;
        std::optional<QString> error;
    };
    // The limit is inclusive: 100,000,000 bytes pass and one byte more is refused.
    const Case cases[] = {
        {"empty.pdf", 0, true, texts::kEmpty},
        {"exactly.pdf", 100'000'000, true, std::nullopt},
        {"over.pdf", 100'000'001, true, texts::kTooLarge},
        {"run.sh", 10, true, texts::kBlocked},
        {"page.html", 10, true, texts::kBlocked},
        {"empty.svg", 0, true, texts::kEmpty}, // the size is checked before the type
        {"nowhere.pdf", 10, false, texts::kUnreadable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        PickedFile file;
        file.name = name;
        file.byteSize = c.size;
        file.mimeType = mimeTypeOf(name);
        file.locator = c.withPath ? dir.filePath(name) : QString();
        // The rule needs no tray and works from the PickedFile alone; at this point the file has
        // not been written yet.
        EXPECT_EQ(AttachmentUploadStore::refusalOf(file), c.error);
        // The drop reader skips items without a path, so nowhere.pdf could not reach a tray this
        // way.
        if (!c.withPath)
            continue;
        // The same through a drop whose source knew the length.
        auto tray = makeTray(true);
        // At most 10 bytes are really written. The length stated by the drop wins over the disk,
        // so the rows of 100 MB need no such files.
        writePicked(dir, name, patternBytes(std::min<qint64>(c.size, 10)));
        // The drop succeeds even for a refused file: the refusal is shown as a failed upload in
        // the tray, not by turning the intake away.
        ASSERT_TRUE(test::waitFor(tray->attachDropped({{file.locator, c.size}})));
        const PendingUpload upload = only(*tray);
        EXPECT_EQ(upload.file.byteSize, c.size);
        EXPECT_EQ(upload.error, c.error);
        EXPECT_EQ(upload.phase, c.error ? UploadPhase::failed : UploadPhase::preparing);
        // A refusal lies in the file itself, so trying again could not help; an accepted upload
        // starts out as retryable.
        EXPECT_EQ(upload.isRetryable, !c.error);
        EXPECT_EQ(tray->canRequestSend(), !c.error);
    }
}

TEST_F(UploadTrayTest, WithAQueueFilesArePreparedAtIntakeAndQueuedOnlyAtSend)
{
    auto tray = makeTray(true);
    const auto first = writePicked(dir, QStringLiteral("plan.pdf"), patternBytes(1200));
    const auto second = writePicture();
    ASSERT_TRUE(drop(*tray, {first, second}));
    ASSERT_EQ(tray->uploads().size(), 2);
    // The files are prepared by now, but neither an outbox operation nor a request may exist until
    // the person sends.
    EXPECT_TRUE(operations().isEmpty());
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/uploads")), 0);

    const QList<PendingUpload> sent = test::waitFor(tray->takeForSend());
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(tray->uploads().isEmpty());
    EXPECT_FALSE(tray->canRequestSend());
    const auto queued = operations();
    ASSERT_EQ(queued.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const PendingUpload &upload = sent.at(i);
        // The results keep the order of the intake, and the operations were written in that same
        // order, which is why one index serves both lists.
        EXPECT_EQ(upload.file, i == 0 ? first : second);
        EXPECT_EQ(upload.operationId, queued.at(i).operationId);
        EXPECT_EQ(upload.phase, UploadPhase::preparing);
        ASSERT_TRUE(upload.attachment);
        // The attachment is the operation's UUIDv7, not the tray's id: the pending message
        // stays keyed by the tray id.
        EXPECT_EQ(upload.attachment->id, queued.at(i).resourceId);
        EXPECT_TRUE(isCanonicalUuidV7(upload.attachment->id));
        EXPECT_NE(upload.attachment->id, upload.clientId);
        // The address can be built before anything is uploaded, because the id is already fixed
        // when the operation is written.
        EXPECT_EQ(upload.attachment->downloadUrl,
                  QStringLiteral("/v1/attachments/%1/download").arg(upload.attachment->id));
        EXPECT_EQ(queued.at(i).state, OutboxState::Queued);
    }
    // Nothing went out before the send; the outbox uploads from here.
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/uploads")), 0);
    // The send itself left the operation Queued; running the outbox is what brings it to Ready.
    runOnce();
    EXPECT_EQ(get(*sent.first().operationId).state, OutboxState::Ready);
}

// A chat opened before the account's cache attached gets a tray without the queue; it takes the
// queue at the first intake after the attach while it holds nothing, never halfway through.
TEST_F(UploadTrayTest, ATrayMadeBeforeTheCacheAttachedTakesTheQueueAtAnEmptyIntake)
{
    auto tray = makeTray(false);
    std::shared_ptr<DurableAttachmentQueue> attached;
    // The lambda captures the variable by reference, so the later assignment reaches the tray
    // without a second call. The tray has to ask again at an intake instead of keeping the first,
    // null answer.
    tray->followAttachedQueue([&attached] { return attached; });
    ASSERT_TRUE(drop(*tray, {file()}));
    EXPECT_FALSE(tray->hasQueue()); // nothing attached yet: the direct road
    // The empty deleter leaves ownership with the fixture: this pointer only lends the queue and
    // must not delete it.
    attached = std::shared_ptr<DurableAttachmentQueue>(queue.get(), [](DurableAttachmentQueue *) {});
    ASSERT_TRUE(drop(*tray, {writePicture()}));
    EXPECT_FALSE(tray->hasQueue()); // the tray still holds a direct upload
    // Cancelling everything empties the tray, the condition for the switch. Changing over earlier
    // would leave direct and queued uploads side by side in one send.
    for (const PendingUpload &upload : tray->uploads())
        tray->cancel(upload.clientId);

    // The intake that finds the queue already uses it: this same file becomes the single operation
    // checked below.
    ASSERT_TRUE(drop(*tray, {file()}));
    EXPECT_TRUE(tray->hasQueue());
    const QList<PendingUpload> sent = test::waitFor(tray->takeForSend());
    ASSERT_EQ(sent.size(), 1);
    ASSERT_TRUE(sent.first().attachment);
    EXPECT_TRUE(isCanonicalUuidV7(sent.first().attachment->id));
    ASSERT_EQ(operations().size(), 1);
    EXPECT_EQ(sent.first().operationId, operations().first().operationId);
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/uploads")), 0);
}

TEST_F(UploadTrayTest, ACancelWhileQueueingCancelsTheNewOperation)
{
    auto tray = makeTray(true);
    ASSERT_TRUE(drop(*tray, {file()}));
    const QString id = only(*tray).clientId;
    auto sending = tray->takeForSend(); // now writing the operation on the database's worker
    EXPECT_TRUE(tray->uploads().isEmpty()); // taken: hidden while the send runs
    // The upload is no longer listed, yet its id must still be known to cancel while the send is
    // running.
    tray->cancel(id);
    EXPECT_TRUE(test::waitFor(std::move(sending)).isEmpty());
    // One operation in the state Cancelled is expected, not an empty outbox: the write was already
    // under way, so it is undone by cancelling what it produced. That happens on the worker, hence
    // the wait.
    ASSERT_TRUE(runUntil([&] {
        const auto all = operations();
        return all.size() == 1 && all.first().state == OutboxState::Cancelled;
    }));
    EXPECT_TRUE(tray->uploads().isEmpty());
}

TEST_F(UploadTrayTest, QueueFailuresStayInTheTrayAsRetryable)
{
    RefusingQueue refusing(*store, partition, &staging);
    auto refused = makeTray(true, {}, &refusing);
    // The intake counts as successful although the preparation threw; the upload is in the tray as
    // failed.
    ASSERT_TRUE(drop(*refused, {file()}));
    PendingUpload upload = only(*refused);
    EXPECT_EQ(upload.phase, UploadPhase::failed);
    EXPECT_EQ(upload.error, texts::kPrepareFailed);
    EXPECT_TRUE(upload.isRetryable);
    // Created after the intake, so the spy counts only what the send emits.
    QSignalSpy quiet(refused.get(), &AttachmentUploadStore::changed);
    EXPECT_TRUE(test::waitFor(refused->takeForSend()).isEmpty());
    EXPECT_EQ(quiet.count(), 0); // only failures: nothing taken, nothing told

    auto tray = makeTray(true);
    ASSERT_TRUE(drop(*tray, {file()}));
    // The fence comes after the intake, so the preparation has succeeded and the failure falls on
    // the enqueue step, which has a text of its own.
    test::waitFor(store->fence(partition)); // the account's outbox no longer takes operations
    EXPECT_TRUE(test::waitFor(tray->takeForSend()).isEmpty());
    // The upload was hidden when the send took it and has to reappear here, or the person would
    // lose the file without a word.
    upload = only(*tray);
    EXPECT_EQ(upload.phase, UploadPhase::failed);
    EXPECT_EQ(upload.error, texts::kEnqueueFailed);
    EXPECT_TRUE(upload.isRetryable);
    // Retryable is not the same as ready to send: a failed upload does not count until it has been
    // retried.
    EXPECT_FALSE(tray->canRequestSend());
}

TEST_F(UploadTrayTest, AfterSignOutAPastedPictureIsLetGo)
{
    auto tray = makeTray(true);
    // Ends the session after the tray was made, so the tray must look at the token at each intake.
    token.reset();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QGuiApplication::clipboard()->setImage(picture);
    EXPECT_FALSE(test::waitFor(tray->attachFromClipboard()));
    EXPECT_TRUE(tray->uploads().isEmpty());
    // The pasted picture may be staged before the missing session is noticed, and the copy is
    // removed in the background, so the test waits for the folder to become empty.
    EXPECT_TRUE(runUntil([&] { return stagedFiles().isEmpty(); })) << stagedFiles().join(u',').toStdString();
    // Nothing else is even read without a session.
    EXPECT_FALSE(test::waitFor(tray->attachDropped({{file().locator, std::nullopt}})));
    EXPECT_FALSE(test::waitFor(tray->attachPhotograph(QByteArray("png"))));
    EXPECT_TRUE(stagedFiles().isEmpty());
}

TEST_F(UploadTrayTest, CancelRemovesOneUploadAndIgnoresUnknownIds)
{
    auto tray = makeTray(true);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(test::waitFor(tray->attachFromClipboard()));
    // One staged file is the pasted copy itself; preparing it for the queue must not add a second
    // one.
    ASSERT_EQ(stagedFiles().size(), 1);
    const PendingUpload pasted = only(*tray);
    EXPECT_EQ(pasted.file.name, kPastedPictureName);

    // Created after the paste, so the spy counts signals of the two cancels only: none for the
    // unknown id, one for the real one.
    QSignalSpy changes(tray.get(), &AttachmentUploadStore::changed);
    tray->cancel(QStringLiteral("not-in-the-tray"));
    EXPECT_EQ(changes.count(), 0);
    tray->cancel(pasted.clientId);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(tray->uploads().isEmpty());
    // The private copy has no further use once its upload is cancelled. It is deleted in the
    // background, so the check waits for it.
    EXPECT_TRUE(runUntil([&] { return stagedFiles().isEmpty(); }));
}

TEST_F(UploadTrayTest, ThePickerAndThePhotographFeedTheTray)
{
    auto tray = makeTray(true);
    const auto picked = writePicture();
    dialogs.choose({QUrl::fromLocalFile(picked.locator)});
    test::waitFor(tray->attach(AttachmentKind::media));
    EXPECT_EQ(only(*tray).file.locator, picked.locator);
    dialogs.fail(); // a failing dialog takes nothing
    test::waitFor(tray->attach(AttachmentKind::document));
    // The failed dialog leaves the earlier upload in place and adds none of its own.
    EXPECT_EQ(tray->uploads().size(), 1);

    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    ASSERT_TRUE(test::waitFor(tray->attachPhotograph(png)));
    // New uploads go to the end of the tray, so the photograph is last, after the picked file.
    const PendingUpload taken = tray->uploads().last();
    EXPECT_EQ(taken.file.name, QStringLiteral("Фото.png"));
    EXPECT_EQ(taken.file.byteSize, png.size());
    EXPECT_EQ(taken.file.width, 64);
    EXPECT_TRUE(staging.owns(taken.file.locator));
}

// --- the direct road -------------------------------------------------------------------------

TEST_F(UploadTrayTest, DirectUploadsStartAtSendAndHandOverReadyAttachments)
{
    auto tray = makeTray(false);
    const QByteArray bytes = patternBytes(300'000);
    const auto picked = writePicked(dir, QStringLiteral("notes.pdf"), bytes);
    ASSERT_TRUE(drop(*tray, {picked}));
    // Like the queue, the direct road sends no request at intake, so an upload removed before the
    // send costs the server nothing.
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/uploads")), 0);

    const QList<PendingUpload> sent = test::waitFor(tray->takeForSend());
    ASSERT_EQ(sent.size(), 1);
    const PendingUpload &upload = sent.first();
    EXPECT_EQ(upload.phase, UploadPhase::ready);
    EXPECT_EQ(upload.sentBytes, bytes.size());
    // There is no operation behind a direct upload; the attachment comes from the server's
    // answers.
    EXPECT_FALSE(upload.operationId);
    ASSERT_TRUE(upload.attachment);
    EXPECT_TRUE(upload.isSendable());
    // The stored object is found by the attachment's id, and the hash shows that all 300,000 bytes
    // arrived unchanged, which the byte count alone would not.
    const auto put = storage.stored(QStringLiteral("/bucket/") + upload.attachment->id);
    ASSERT_TRUE(put);
    EXPECT_EQ(put->sha256, sha256Of(bytes));
    // The server reports the file as finished in its first answer, so one call to complete is
    // enough and no poll follows.
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/uploads/:id/complete")), 1);
    EXPECT_TRUE(tray->uploads().isEmpty());
    EXPECT_TRUE(QFile::exists(picked.locator)); // the person's own file stays
}

TEST_F(UploadTrayTest, ATakenUploadIsHiddenWhileNewIntakesStayInTheTray)
{
    auto tray = makeTray(false);
    ASSERT_TRUE(drop(*tray, {file(200'000)}));
    // The storage must be held before the send starts. Waiting for one held request then proves
    // that the send is in the middle of its PUT, not still asking for the grant.
    storage.hold();
    auto sending = tray->takeForSend();
    ASSERT_TRUE(storage.waitForHeld(1));
    EXPECT_TRUE(tray->uploads().isEmpty());
    // The hidden upload does not count as something to send, so a second send cannot be asked for
    // while the tray looks empty.
    EXPECT_FALSE(tray->canRequestSend());

    ASSERT_TRUE(drop(*tray, {writePicked(dir, QStringLiteral("later.pdf"), patternBytes(10))}));
    ASSERT_EQ(tray->uploads().size(), 1);
    EXPECT_EQ(tray->uploads().first().file.name, QStringLiteral("later.pdf"));
    EXPECT_EQ(tray->uploads().first().phase, UploadPhase::preparing); // not part of this send
    EXPECT_TRUE(tray->canRequestSend());

    storage.release();
    // Only the upload taken at the start is handed over. later.pdf arrived during the send and
    // waits for the next one.
    EXPECT_EQ(test::waitFor(std::move(sending)).size(), 1);
    EXPECT_EQ(tray->uploads().size(), 1);
}

TEST_F(UploadTrayTest, ProcessingThatNeverEndsGivesUpAfter44Point9Seconds)
{
    auto tray = makeTray(false);
    // Every answer to complete now says that the scan is still running, so only the tray's own
    // limit can end the polling.
    uploads.completeOverrides = Json{{"scanStatus", "pending"}};
    ASSERT_TRUE(drop(*tray, {file()}));
    auto sending = tray->takeForSend();
    ASSERT_TRUE(runUntil([&] { return pollDue(); }));
    // The start is read once the first poll is sleeping, so the grant, the PUT and the first
    // complete add nothing to the measured time.
    const Instant start = clock.now();
    const auto failed = [&] {
        const auto all = tray->uploads();
        return !all.isEmpty() && all.first().phase == UploadPhase::failed;
    };
    while (!failed()) {
        // Each poll is a real request that has to come back before the next timer is armed. The
        // wait therefore ends on either the next sleep or the final failure.
        ASSERT_TRUE(runUntil([&] { return pollDue() || failed(); }));
        // The check is repeated because the wait may have ended with the failure, and then there
        // may be no deadline to read. Jumping exactly to the deadline makes the elapsed time the
        // plain sum of the waits.
        if (!failed())
            clock.advanceTo(*clock.nextDeadline());
    }
    EXPECT_EQ(clock.now() - start, 44'900ms);
    // One call follows the PUT and eleven more are polls, whose waits add up to the 44.9 seconds.
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/uploads/:id/complete")), 1 + 11);
    const PendingUpload upload = only(*tray);
    EXPECT_EQ(upload.error, texts::kStillProcessing);
    EXPECT_TRUE(upload.isRetryable);
    EXPECT_TRUE(test::waitFor(std::move(sending)).isEmpty());
}

TEST_F(UploadTrayTest, ProcessingThatEndsLetsTheUploadThrough)
{
    auto tray = makeTray(false);
    // For a picture a pending preview holds the upload back just as a pending scan does.
    uploads.completeOverrides = Json{{"previewStatus", "pending"}};
    ASSERT_TRUE(drop(*tray, {writePicture()}));
    auto sending = tray->takeForSend();
    ASSERT_TRUE(runUntil([&] { return pollDue(); }));
    // The first poll, after 700 ms, still reads pending and puts the tray back to sleep.
    clock.advance(700ms);
    ASSERT_TRUE(runUntil([&] { return pollDue(); }));
    // The answer is changed while the tray sleeps, with no request in flight, so the second poll,
    // 1400 ms later, is the one that reads ready.
    uploads.completeOverrides = Json{{"previewStatus", "ready"}};
    clock.advance(1400ms);
    const auto sent = test::waitFor(std::move(sending));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().attachment->previewStatus, PreviewStatus::ready);
}

TEST_F(UploadTrayTest, DirectFailuresFailTheUploadWithTheirText)
{
    // arrange sets up one fault and receives the fixture as an argument, so the lambdas need no
    // capture. revalidations is how often the session must be checked again after the failure.
    struct Case {
        const char *name;
        std::function<void(UploadTrayTest &)> arrange;
        QString error;
        bool retryable;
        int revalidations;
    };
    // Only the 401 row calls for a new look at the session. A 503 from the storage may pass, so
    // the upload can be retried; a 403 or a failed scan is final for the upload.
    const Case cases[] = {
        {"session expired",
         [](UploadTrayTest &t) { t.server.failNext(QStringLiteral("/v1/uploads"), 401); },
         QStringLiteral("Сессия истекла"), false, 1},
        {"storage down",
         [](UploadTrayTest &t) { t.storage.answerNext({503, {}}); }, texts::kNotUploaded, true, 0},
        {"storage refused",
         [](UploadTrayTest &t) { t.storage.answerNext({403, {}}); }, texts::kUnreadable, false, 0},
        {"stored but refused by the scan",
         [](UploadTrayTest &t) { t.uploads.completeOverrides = Json{{"scanStatus", "failed"}}; },
         texts::kRejected, false, 0},
        // Scanned but not yet stored is no failed check: the file may be sent again.
        {"scanned, not yet stored",
         [](UploadTrayTest &t) { t.uploads.completeOverrides = Json{{"status", "pending"}}; },
         texts::kStillProcessing, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one fixture, so the counter and the overrides are reset first; otherwise
        // the failed scan of one row would also spoil the next.
        revalidations = 0;
        uploads.completeOverrides = Json::object();
        c.arrange(*this);
        // A new tray for each row keeps the failed upload of the row before out of the single
        // upload read below.
        auto tray = makeTray(false);
        ASSERT_TRUE(drop(*tray, {file()}));
        EXPECT_TRUE(test::waitFor(tray->takeForSend()).isEmpty());
        const PendingUpload upload = only(*tray);
        EXPECT_EQ(upload.phase, UploadPhase::failed);
        EXPECT_EQ(upload.error, c.error);
        EXPECT_EQ(upload.isRetryable, c.retryable);
        // The session check may still be running when the send returns, so the count is waited
        // for.
        EXPECT_TRUE(runUntil([&] { return revalidations == c.revalidations; }));
    }
}

TEST_F(UploadTrayTest, AnUnexpectedFailureFailsTheUploadInsteadOfHangingTheSend)
{
    // The logic_error is none of the failures the tray expects. It must still end the upload with
    // a general, retryable error, because a send waiting for this upload would otherwise never
    // finish.
    auto tray = makeTray(false, [] { return std::make_shared<BrokenTransport>(); });
    ASSERT_TRUE(drop(*tray, {file()}));
    EXPECT_TRUE(test::waitFor(tray->takeForSend()).isEmpty());
    const PendingUpload upload = only(*tray);
    EXPECT_EQ(upload.error, texts::kNotUploaded);
    EXPECT_TRUE(upload.isRetryable);
}

TEST_F(UploadTrayTest, WithoutASessionADirectUploadFailsAtOnce)
{
    auto tray = makeTray(false);
    ASSERT_TRUE(drop(*tray, {file()}));
    // The session ends after the intake, since an intake without one would take nothing and leave
    // no upload to fail.
    token.reset();
    EXPECT_TRUE(test::waitFor(tray->takeForSend()).isEmpty());
    EXPECT_EQ(only(*tray).error, texts::kNoAccount);
    // The missing session is noticed before the first request, so not even a grant is asked for.
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/uploads")), 0);
}

TEST_F(UploadTrayTest, DisposeWakesAWaitingSendWithNothing)
{
    auto tray = makeTray(false);
    ASSERT_TRUE(drop(*tray, {file(200'000)}));
    storage.hold();
    auto sending = tray->takeForSend();
    ASSERT_TRUE(storage.waitForHeld(1));
    // The spy starts in the middle of the send, so it covers dispose and everything after it:
    // listeners must not be told about a tray that is closing.
    QSignalSpy changes(tray.get(), &AttachmentUploadStore::changed);
    tray->dispose();
    // The storage is still holding the PUT here, so the send can only end because dispose wakes
    // it.
    EXPECT_TRUE(test::waitFor(std::move(sending)).isEmpty());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(tray->uploads().isEmpty());
    storage.release();
    // Even with the storage free again, the interrupted upload must not go on to its complete
    // step.
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/uploads/:id/complete")), 0);
    // The session is still valid here, so the refusal comes from the disposed state alone.
    EXPECT_FALSE(test::waitFor(tray->attachDropped({{file().locator, std::nullopt}})));
}

TEST_F(UploadTrayTest, DeletingTheTrayDuringASendEndsTheSendWithNothing)
{
    auto tray = makeTray(false);
    ASSERT_TRUE(drop(*tray, {file(200'000)}));
    storage.hold();
    auto sending = tray->takeForSend();
    ASSERT_TRUE(storage.waitForHeld(1));
    // The task of the send outlives the tray. It has to end with an empty list and must not touch
    // the deleted object when it resumes.
    tray.reset();
    EXPECT_TRUE(test::waitFor(std::move(sending)).isEmpty());
    // Released only after the send has ended, which shows that the result did not depend on the
    // PUT finishing.
    storage.release();
}

} // namespace
} // namespace quillora::test
