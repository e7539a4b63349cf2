// The attachment executor's failure table: each row set up against the fake server and
// storage, run on an operation the outbox really claimed.

#include "durable_attachment_fixture.h"
#include "features/attachments/domain/durable_attachment_payload.h"

namespace quillora::test {
namespace {

using namespace std::chrono_literals;

// Tests here put an operation in the outbox, let the store claim it and hand it to the executor,
// then look at three things: the returned result, the state left in the store and the requests
// that reached the fake server and storage. The claim has to find exactly one due operation, so a
// test that enqueues several must cancel the earlier ones or finish them first.
class DurableAttachmentExecutorTest : public DurableAttachmentFixture {
protected:
    // Claims the only due operation and runs it through the executor.
    OutboxTransportResult claimAndExecute()
    {
        auto claimed = test::waitFor(store->claim(2, 4, clock.now(), owner, partition));
        // Thrown rather than asserted, because gtest's fatal assertions can only be used in
        // functions that return void.
        if (claimed.size() != 1)
            throw std::runtime_error("expected one claimed operation");
        return test::waitFor(executor->execute(claimed.first()));
    }
};

// One way for an attachment to fail and everything the executor must report about it. The arrange
// step runs before the file is prepared and gets it by reference, so a row may replace or delete
// it. An empty state means that the row does not check the state; an empty retryAfter is compared,
// and requires that no delay is given.
struct FailureRow {
    const char *name;
    std::function<void(DurableAttachmentExecutorTest &, PickedFile &)> arrange;
    const char *code;
    const char *message;
    bool retryable;
    std::optional<Duration> retryAfter;
    int puts; // PUTs that reached storage
    std::optional<OutboxState> state; // where the operation stands afterwards
};

TEST_F(DurableAttachmentExecutorTest, FailureTable)
{
    const auto otherId = QStringLiteral("0190f0e0-0000-7000-8000-0000000000ff");
    // Read puts and state together to see how far a row gets: Granting with 0 PUTs stops before
    // the upload, Uploading may stop on either side of the PUT, Completing and Processing come
    // after it. Codes and messages are compared word for word, so a changed text in the executor
    // needs the same change here.
    const FailureRow rows[] = {
        {"no token", [](auto &t, auto &) { t.token.reset(); }, "session_invalid",
         "Session renewal is required", true, std::nullopt, 0, OutboxState::Granting},
        {"uploads service 401",
         [](auto &t, auto &) { t.server.failNext(QStringLiteral("/v1/uploads"), 401); },
         "session_invalid", "Session renewal is required", true, std::nullopt, 0, std::nullopt},
        {"grant for another id", [&](auto &t, auto &) { t.uploads.grantIdOverride = otherId; },
         "attachment_identity_mismatch", "Server returned a different attachment identity", false,
         std::nullopt, 0, OutboxState::Granting},
        {"grant without expiry", [](auto &t, auto &) { t.uploads.expiresAt.reset(); },
         "upload_grant_expired", "Upload grant expired", true, std::nullopt, 0,
         OutboxState::Granting},
        {"storage 403", [](auto &t, auto &) { t.storage.answerNext({403, {}}); },
         "upload_grant_expired", "Upload grant expired", true, std::nullopt, 1,
         OutboxState::Uploading},
        {"storage 401", [](auto &t, auto &) { t.storage.answerNext({401, {}}); },
         "upload_grant_expired", "Upload grant expired", true, std::nullopt, 1, std::nullopt},
        {"storage 503", [](auto &t, auto &) { t.storage.answerNext({503, {}}); },
         "upload_transport", "Attachment upload failed", true, std::nullopt, 1, std::nullopt},
        {"storage in plain http",
         [](auto &t, auto &) {
             // The state reaches Uploading but no PUT is counted: the address has to be refused
             // before any bytes are sent over plain http.
             t.uploads.uploadUrlOverride =
                 QStringLiteral("http://storage.example/bucket/x?X-Amz-Signature=sig");
         },
         "insecure_upload_address", "Upload address is not encrypted", false, std::nullopt, 0,
         OutboxState::Uploading},
        {"storage 400", [](auto &t, auto &) { t.storage.answerNext({400, {}}); },
         "local_file_unavailable", "The selected file is no longer readable", false, std::nullopt,
         1, std::nullopt},
        {"file gone", [](auto &, auto &file) { QFile::remove(file.locator); },
         "local_file_unavailable", "The selected file is no longer readable", false, std::nullopt,
         0, OutboxState::Uploading},
        {"complete 409",
         [](auto &t, auto &) { t.server.failNext(QStringLiteral("/v1/uploads/:id/complete"), 409); },
         "upload_verification_pending", "Upload must be reconciled", true, std::nullopt, 1,
         OutboxState::Completing},
        {"scan failed",
         [](auto &t, auto &) { t.uploads.completeOverrides = Json{{"scanStatus", "failed"}}; },
         "attachment_rejected", "Attachment failed security processing", false, std::nullopt, 1,
         OutboxState::Completing},
        {"preview pending",
         [](auto &t, auto &file) {
             // Assigning through the reference changes the caller's file, so the picture is what
             // gets prepared and uploaded. This is also the one row that expects a delay, one
             // second, before the next attempt.
             file = t.writePicture();
             t.uploads.completeOverrides = Json{{"previewStatus", "pending"}};
         },
         "attachment_processing", "Attachment is still processing", true, Duration(1s), 1,
         OutboxState::Processing},
        {"recovered with a failed scan",
         [](auto &t, auto &) { t.recoverNext(Json{{"scanStatus", "failed"}}); },
         "attachment_rejected", "Attachment failed security processing", false, std::nullopt, 0,
         OutboxState::Granting},
        {"unreachable", [](auto &t, auto &) { t.server.dropAll(QStringLiteral("/v1/uploads")); },
         "attachment_api", "Нет соединения", true, std::nullopt, 0, std::nullopt},
        {"503 without a code",
         [](auto &t, auto &) { t.server.failNext(QStringLiteral("/v1/uploads"), 503); }, "503",
         "Не удалось начать загрузку", true, std::nullopt, 0, std::nullopt},
        {"400 refused",
         [](auto &t, auto &) {
             t.server.failNext(QStringLiteral("/v1/uploads"), 400, QStringLiteral("bad"));
         },
         "invalid_request", "Такой файл отправить нельзя", false, std::nullopt, 0, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        PickedFile picked = file();
        // Storage keeps its PUTs across rows, so only the difference belongs to this row. The 403
        // and 401 rows send one each; the 503 row then starts at 2, ends at 3 and counts 1.
        const int putsBefore = int(storage.puts().size());
        row.arrange(*this, picked);
        const auto prepared = queue->prepare(picked);
        // A recovered attachment is stored under its id, which exists only after prepare(). The
        // row therefore just notes the fields it wants changed, and here they are laid over an
        // ordinary attachment for this file. It must happen before the executor runs, and the note
        // is cleared so that the next row does not inherit it.
        if (pendingRecovery) {
            Json attachment = FakeUploadsState::attachmentJson(
                prepared.attachmentId, {picked.name, picked.mimeType, picked.byteSize, {}, {}});
            attachment.update(*pendingRecovery);
            uploads.recovered.insert(prepared.attachmentId, attachment);
            pendingRecovery.reset();
        }
        const auto operation = test::waitFor(queue->enqueuePrepared(prepared, QStringLiteral("c1")));
        const auto result = claimAndExecute();
        const auto *failed = std::get_if<OutboxFailed>(&result);
        // Fatal on purpose: the lines below read through the pointer, which is null when the
        // result is not a failure.
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->code, QString::fromUtf8(row.code));
        EXPECT_EQ(failed->message, QString::fromUtf8(row.message));
        EXPECT_EQ(failed->retryable, row.retryable);
        EXPECT_EQ(failed->retryAfter, row.retryAfter);
        EXPECT_EQ(int(storage.puts().size()) - putsBefore, row.puts);
        if (row.state)
            EXPECT_EQ(get(operation.operationId).state, *row.state);
        // A failed attempt must not leave a transport counted as running.
        EXPECT_EQ(executor->runningTransports(), 0);
        // Leave nothing due for the next row.
        test::waitFor(store->cancel(partition, operation.operationId));
        // The first row removes the token, so it is put back for the rows after it.
        token = QStringLiteral("t0k3n-secret");
        // Drops the overrides, the changed expiry and the recovered attachments by starting from
        // defaults, but carries over the uploads already recorded.
        uploads = FakeUploadsState{.uploads = uploads.uploads};
        server.clearFaults();
    }
}

TEST_F(DurableAttachmentExecutorTest, OperationsItCannotRunAreRefusedWithoutARequest)
{
    // Another kind.
    const auto message = test::waitFor(store->enqueue(
        QStringLiteral("fp"), OutboxKind::Message, partition, QStringLiteral("{}"), newUuidV7(),
        {.chatId = QStringLiteral("c1")}));
    // Given to the executor directly, without a claim, as the check is only about its refusal of
    // the wrong kind.
    auto result = test::waitFor(executor->execute(message));
    EXPECT_EQ(std::get<OutboxFailed>(result),
              (OutboxFailed{"invalid_attachment_operation", "Attachment operation is invalid",
                            false, std::nullopt}));
    // Still in the store after the refusal; left there, it could be claimed along with the broken
    // operation, and claimAndExecute() accepts only one.
    test::waitFor(store->cancel(partition, message.operationId));

    // A payload without "locator".
    const auto broken = test::waitFor(store->enqueue(
        QStringLiteral("fp"), OutboxKind::Attachment, partition,
        QStringLiteral(R"({"fileName":"a","contentType":"b","size":1,"purpose":"p"})"),
        newUuidV7()));
    result = claimAndExecute();
    EXPECT_EQ(std::get<OutboxFailed>(result),
              (OutboxFailed{"invalid_local_payload", "Attachment metadata is unavailable", false,
                            std::nullopt}));
    // Counts over both halves of the test: neither the wrong kind nor the broken payload may get
    // as far as asking for an upload.
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/uploads")), 0);
}

TEST_F(DurableAttachmentExecutorTest, StorageThatAlreadyHoldsTheObjectCountsAsUploaded)
{
    const auto picked = file();
    // The first PUT stores the object; a second attempt's PUT is answered 412.
    const auto operation = enqueue(picked);
    storage.answerNext({200, {}});
    // Storage accepts the first PUT, but the completion answer is still pending, so the attempt
    // fails with the object already stored.
    uploads.completeOverrides = Json{{"status", "pending"}};
    auto result = claimAndExecute();
    ASSERT_TRUE(std::holds_alternative<OutboxFailed>(result));
    // Moves the failed operation to a state from which the next claimAndExecute() can take it
    // again.
    test::waitFor(store->transition(partition, operation.operationId, OutboxState::RetryWait));

    uploads.completeOverrides = Json::object();
    // Removes the finished attachment from the server's record and keeps the upload itself, so the
    // second attempt cannot simply be handed the result of the first.
    uploads.uploads[*operation.resourceId].attachment.reset();
    // 412 Precondition Failed is normally an error, but here it says that the object is already
    // there. The executor has to go on to completion and end in Ready instead of reporting a
    // failed upload.
    storage.answerNext({412, {}});
    result = claimAndExecute();
    EXPECT_TRUE(std::holds_alternative<OutboxManagedSuccess>(result));
    EXPECT_EQ(get(operation.operationId).state, OutboxState::Ready);
}

TEST(UploadSentFraction, StaysANumberWithinZeroAndOne)
{
    // The edges matter more than the middle: 1200 of 1000 is held at 1, -1 of 10 at 0, and a size
    // of 0 gives 1 without dividing, since 0 / 0 would not be a number. Exact comparison works
    // because 0, 0.25 and 1 have exact binary forms.
    const struct {
        qint64 sent;
        qint64 size;
        double fraction;
    } cases[] = {
        {0, 1000, 0.0}, {250, 1000, 0.25}, {1000, 1000, 1.0}, {1200, 1000, 1.0},
        {0, 0, 1.0},    {5, 0, 1.0},       {-1, 10, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sent << " of " << c.size);
        EXPECT_EQ(sentFraction(c.sent, c.size), c.fraction);
    }
}

TEST(DurableAttachmentPayloadTest, WritesAllKeysAndReadsOnlyWhatFollowsTheRules)
{
    PickedFile picked{QStringLiteral("счёт.pdf"), 5, QStringLiteral("application/pdf"),
                      QStringLiteral("/tmp/x.pdf"), std::nullopt, std::nullopt};
    const auto payload = DurableAttachmentPayload::fromFile(picked, QStringLiteral("message_attachment"),
                                                            std::nullopt);
    // Compared as text, so the order of the keys counts, and missing values are written as null
    // instead of being left out. The round trip below shows that decode() takes those nulls back
    // as absent.
    EXPECT_EQ(payload.encode(),
              QStringLiteral(R"({"fileName":"счёт.pdf","contentType":"application/pdf","size":5,)"
                             R"("locator":"/tmp/x.pdf","width":null,"height":null,)"
                             R"("purpose":"message_attachment","chatId":null})"));
    EXPECT_EQ(DurableAttachmentPayload::decode(payload.encode()), payload);
    EXPECT_EQ(payload.file(), picked);

    // The first two rows are not JSON objects at all and share one message. Each other row breaks
    // a single rule: size 0, no locator, width 0, a chatId that is a number, a fractional size.
    const struct {
        const char *text;
        const char *failure;
    } refused[] = {
        {"[]", "attachment outbox payload is not an object"},
        {"nope", "attachment outbox payload is not an object"},
        {R"({"fileName":"a","contentType":"b","size":0,"locator":"l","purpose":"p"})",
         "invalid attachment outbox payload"},
        {R"({"fileName":"a","contentType":"b","size":1,"purpose":"p"})",
         "invalid attachment outbox payload"},
        {R"({"fileName":"a","contentType":"b","size":1,"locator":"l","purpose":"p","width":0})",
         "invalid attachment outbox payload"},
        {R"({"fileName":"a","contentType":"b","size":1,"locator":"l","purpose":"p","chatId":3})",
         "invalid attachment outbox payload"},
        {R"({"fileName":"a","contentType":"b","size":1.5,"locator":"l","purpose":"p"})",
         "invalid attachment outbox payload"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatFailureOf([&] { DurableAttachmentPayload::decode(QString::fromUtf8(c.text)); }),
                  QString::fromUtf8(c.failure));
    }
    // The fingerprint covers name, type, size and purpose only.
    auto elsewhere = payload;
    // All three fields change at once and the fingerprint must stay equal, so adding any of them
    // to it would fail this check.
    elsewhere.locator = QStringLiteral("/other");
    elsewhere.chatId = QStringLiteral("c9");
    elsewhere.width = 3;
    EXPECT_EQ(elsewhere.fingerprint(), payload.fingerprint());
    EXPECT_EQ(payload.fingerprint().size(), 64);
    auto renamed = payload;
    renamed.fileName = QStringLiteral("b.pdf");
    EXPECT_NE(renamed.fingerprint(), payload.fingerprint());
}

} // namespace
} // namespace quillora::test
