// The storage PUT against the fake storage on loopback: streaming with the grant's headers,
// cancellation, answers that are not success, and files that changed or vanished.

#include "core/async/spawn.h"
#include "event_loop.h"
#include "failures.h"
#include "fake_clock.h"
#include "fake_server_uploads.h"
#include "features/attachments/data/qt_upload_transport.h"
#include "upload_files.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Runs QtUploadTransport against a fake storage: each test writes a file into a temporary folder,
// sends it, then checks what the storage recorded or which exception came back. The put helper
// joins these parts, always using key k and collecting the progress reports. The storage lives as
// long as the test, so puts() adds up over several sends. The last two tests call the transport
// directly, because they need a URL that does not lead to the fake storage.
class QtUploadTransportTest : public ::testing::Test {
protected:
    TempDir dir;
    FakeClock clock;
    FakeUploadStorage storage;
    // Held by pointer so that a test can replace the transport between sends.
    std::shared_ptr<QtUploadTransport> transport = std::make_shared<QtUploadTransport>(clock);
    std::vector<qint64> progress;

    QString urlFor(const QString &key)
    {
        // The query ends in a recognisable signature value, so tests can search error texts for it
        // and prove that the signed URL does not leak.
        return storage.url(QStringLiteral("/bucket/") + key + QStringLiteral("?X-Amz-Signature=sig"))
            .toString();
    }
    QCoro::Task<> put(const PickedFile &file, UploadHeaders headers = {})
    {
        // The callback captures the fixture, so the task must finish before the fixture is
        // destroyed.
        return transport->put(file, std::move(headers), [this](qint64 sent) { progress.push_back(sent); },
                              urlFor(QStringLiteral("k")));
    }
};

TEST_F(QtUploadTransportTest, StreamsTheFileWithTheGrantHeadersOnly)
{
    // Three full chunks and a 17 byte tail make the stream end on a partial chunk.
    const QByteArray bytes = patternBytes(3 * QtUploadTransport::kChunkBytes + 17);
    const auto file = writePicked(dir, QStringLiteral("a.pdf"), bytes);
    // Content-Length and Host in odd letter case must be dropped whatever their spelling; a
    // declared length of 1 or 2 would contradict the body.
    test::waitFor(put(file, {{"Content-Type", "application/pdf"},
                             {"x-amz-meta-id", "k"},
                             {"CONTENT-LENGTH", "1"},
                             {"host", "evil.example"},
                             {"Content-length", "2"}}));

    ASSERT_EQ(storage.puts().size(), 1);
    const auto &put = storage.puts().first();
    EXPECT_EQ(put.request.method, "PUT");
    EXPECT_EQ(put.request.path, QStringLiteral("/bucket/k"));
    EXPECT_EQ(put.declared, bytes.size());
    EXPECT_EQ(put.sha256, sha256Of(bytes));
    EXPECT_EQ(put.request.header("Content-Type"), "application/pdf");
    EXPECT_EQ(put.request.header("x-amz-meta-id"), "k");
    EXPECT_NE(put.request.header("Host"), "evil.example");
    // The signature in the URL authorises the request, so workspace credentials and headers must
    // not reach the storage.
    EXPECT_FALSE(put.request.hasHeader("Authorization"));
    EXPECT_FALSE(put.request.hasHeader("X-Workspace-Id"));
    EXPECT_FALSE(put.request.hasHeader("X-Quillora-Client-Contract"));
    // One report per chunk gives 3 + 1 = 4, and each value is a running total, so the last equals
    // the file size.
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress.back(), bytes.size());
}

TEST_F(QtUploadTransportTest, ACancelledTransportRefusesAtOnceAndACancelEndsThePut)
{
    const auto file = writePicked(dir, QStringLiteral("a.pdf"), patternBytes(1000));
    storage.hold();
    // Shared between the spawned task and the test; an empty value means the put is still running.
    auto running = std::make_shared<std::optional<QString>>();
    spawnCall([this, file, running]() -> QCoro::Task<> {
        try {
            co_await put(file);
            *running = QStringLiteral("done");
        } catch (const UploadCancelledException &) {
            *running = QStringLiteral("cancelled");
        } catch (const std::exception &error) {
            *running = QString::fromUtf8(error.what());
        }
    });
    // The request must have reached the storage before the cancel, otherwise this would only test
    // refusal before sending.
    ASSERT_TRUE(storage.waitForHeld(1));
    transport->cancel();
    ASSERT_TRUE(runUntil([&] { return running->has_value(); }));
    EXPECT_EQ(**running, QStringLiteral("cancelled"));

    storage.release();
    // Cancellation is permanent for this transport: the second put fails without a request, so the
    // count below stays at 1.
    EXPECT_TRUE(failureOf<UploadCancelledException>(put(file)));
    EXPECT_EQ(storage.puts().size(), 1);
}

TEST_F(QtUploadTransportTest, AnswersThatAreNotSuccessCarryTheirStatus)
{
    const auto file = writePicked(dir, QStringLiteral("a.pdf"), patternBytes(100));
    const struct {
        int status;
        bool retryable;
    } cases[] = {{301, false}, {307, false}, {403, false}, {412, false}, {500, true}, {503, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        // If a redirect were followed, the error would no longer carry the 301 or 307 status
        // checked below.
        storage.answerNext({c.status, {{"Location", "http://127.0.0.1:1/elsewhere"}}});
        transport = std::make_shared<QtUploadTransport>(clock);
        const auto error = failureOf<UploadTransportException>(put(file));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->statusCode(), c.status);
        EXPECT_EQ(error->retryable(), c.retryable);
        EXPECT_EQ(error->message(),
                  QStringLiteral("storage refused the upload with HTTP %1").arg(c.status));
        EXPECT_FALSE(error->toString().contains(QStringLiteral("sig")));
    }
    // One request per case also shows that the transport does not resend after a 500 or 503;
    // retryable only informs the caller.
    EXPECT_EQ(storage.puts().size(), 6); // the redirects were not followed
}

TEST_F(QtUploadTransportTest, AFileThatVanishedOrChangedIsUnreadable)
{
    auto gone = writePicked(dir, QStringLiteral("gone.pdf"), patternBytes(100));
    QFile::remove(gone.locator);
    auto changed = writePicked(dir, QStringLiteral("changed.pdf"), patternBytes(100));
    changed.byteSize = 60; // picked before it grew
    // One file is missing and the other holds 100 bytes where 60 were promised; both must fail
    // with the same message prefix, without a status, and before the storage records a put.
    for (const auto &file : {gone, changed}) {
        SCOPED_TRACE(file.name.toStdString());
        const auto error = failureOf<UploadTransportException>(put(file));
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->message().startsWith(QStringLiteral("could not read the chosen file: ")))
            << error->message().toStdString();
        EXPECT_FALSE(error->retryable());
        EXPECT_FALSE(error->statusCode());
    }
    EXPECT_TRUE(storage.puts().isEmpty());
}

TEST_F(QtUploadTransportTest, AClosedConnectionIsARetryableFailure)
{
    const auto file = writePicked(dir, QStringLiteral("a.pdf"), patternBytes(100));
    // Nothing is expected to listen on this loopback port, so the connection itself fails and no
    // HTTP answer exists.
    const QString url = QStringLiteral("http://127.0.0.1:1/bucket/k?X-Amz-Signature=sig");
    const auto error = failureOf<UploadTransportException>(transport->put(file, {}, {}, url));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->retryable());
    EXPECT_FALSE(error->message().contains(QStringLiteral("sig")));
}

} // namespace
} // namespace quillora::test

namespace quillora::test {
namespace {

TEST_F(QtUploadTransportTest, PlainHttpToAnotherComputerIsRefusedBeforeAnythingIsSent)
{
    const auto file = writePicked(dir, QStringLiteral("a.pdf"), patternBytes(100));
    // The upper-case scheme shows that the check ignores case, and the private network address
    // shows that only this computer is exempt, not the local network.
    for (const char *url : {"http://storage.example/bucket/k?X-Amz-Signature=sig",
                            "HTTP://10.0.0.7:9000/bucket/k?X-Amz-Signature=sig"}) {
        SCOPED_TRACE(url);
        const auto error = failureOf<ClearTextUploadException>(
            transport->put(file, {}, {}, QString::fromLatin1(url)));
        ASSERT_TRUE(error);
        // Sending again to the same URL would be refused again, so a retry is pointless.
        EXPECT_FALSE(error->retryable());
        EXPECT_FALSE(error->statusCode());
        EXPECT_FALSE(error->message().contains(QStringLiteral("sig")));
        EXPECT_EQ(ClearTextUploadException::userMessage(),
                  QStringLiteral("Файл нельзя отправить без шифрования (http)"));
    }
}

} // namespace
} // namespace quillora::test
