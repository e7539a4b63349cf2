#include "download_fixture.h"

#include <QRegularExpression>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

QByteArray filled(qint64 size, char c)
{
    return QByteArray(size, c);
}

} // namespace

TEST_F(DownloadTest, SimultaneousFetchesOfOneAddressShareOneDownload)
{
    storeInStorage(QStringLiteral("a1"), {.bytes = "hello bytes"});
    server.hold(apiPath(QStringLiteral("a1")));
    Pending<QByteArray> first(downloader.fetch(apiPath(QStringLiteral("a1")), QStringLiteral("tok-1")));
    Pending<QByteArray> second(downloader.fetch(apiPath(QStringLiteral("a1")), QStringLiteral("tok-2")));
    ASSERT_TRUE(server.waitForHeld(1));
    drain();
    EXPECT_TRUE(downloader.isRunning(apiPath(QStringLiteral("a1"))));
    server.release();
    ASSERT_TRUE(first.waitDone());
    ASSERT_TRUE(second.waitDone());
    EXPECT_EQ(first.value(), QByteArray("hello bytes"));
    EXPECT_EQ(second.value(), QByteArray("hello bytes"));
    EXPECT_EQ(server.requestCount(apiPath(QStringLiteral("a1"))), 1);
    EXPECT_EQ(storage.requestCount(QStringLiteral("/files/a1")), 1);
    // The later caller's token was not used.
    EXPECT_EQ(server.lastRequest(apiPath(QStringLiteral("a1")))->header("Authorization"),
              "Bearer tok-1");
    EXPECT_FALSE(downloader.isRunning(apiPath(QStringLiteral("a1"))));
}

TEST_F(DownloadTest, CacheHitsSendNothingAndTheLeastRecentlyUsedGoesFirst)
{
    for (const char *id : {"a", "b", "c"})
        files.files.insert(QString::fromLatin1(id), filled(12 * kMiB, id[0]));
    const QString a = apiPath(QStringLiteral("a")), b = apiPath(QStringLiteral("b")),
                  c = apiPath(QStringLiteral("c"));
    fetchNow(a);
    fetchNow(b);
    EXPECT_EQ(downloader.cachedBytes(), 24 * kMiB);

    // A hit completes at once and makes `a` the most recent.
    auto hit = downloader.fetch(a, QStringLiteral("tok-1"));
    EXPECT_TRUE(hit.isReady());
    EXPECT_EQ(server.requestCount(a), 1);

    fetchNow(c); // 36 MiB > 32 MiB: `b`, the least recently used, goes
    EXPECT_EQ(downloader.cachedBytes(), 24 * kMiB);
    EXPECT_TRUE(downloader.cached(a));
    EXPECT_FALSE(downloader.cached(b));
    EXPECT_TRUE(downloader.cached(c));
    EXPECT_EQ(fetchNow(b), filled(12 * kMiB, 'b'));
    EXPECT_EQ(server.requestCount(b), 2);
}

TEST_F(DownloadTest, AFileOfTheWholeBudgetEvictsEverythingAndALargerOneIsNotCached)
{
    files.files.insert(QStringLiteral("small"), filled(1000, 's'));
    files.files.insert(QStringLiteral("budget"), filled(AttachmentDownloader::kCacheBudget, 'x'));
    files.files.insert(QStringLiteral("over"), filled(AttachmentDownloader::kCacheBudget + 1, 'y'));
    fetchNow(apiPath(QStringLiteral("small")));
    EXPECT_EQ(fetchNow(apiPath(QStringLiteral("budget"))).size(), AttachmentDownloader::kCacheBudget);
    EXPECT_EQ(downloader.cachedCount(), 1);
    EXPECT_EQ(downloader.cachedBytes(), AttachmentDownloader::kCacheBudget);
    EXPECT_FALSE(downloader.cached(apiPath(QStringLiteral("small"))));

    EXPECT_EQ(fetchNow(apiPath(QStringLiteral("over"))).size(), AttachmentDownloader::kCacheBudget + 1);
    EXPECT_EQ(downloader.cachedCount(), 1);
    EXPECT_TRUE(downloader.cached(apiPath(QStringLiteral("budget"))));
    fetchNow(apiPath(QStringLiteral("over")));
    EXPECT_EQ(server.requestCount(apiPath(QStringLiteral("over"))), 2);
}

TEST_F(DownloadTest, AFailureLeavesNothingBehind)
{
    files.files.insert(QStringLiteral("f"), "later");
    server.failNext(apiPath(QStringLiteral("f")), 500, QStringLiteral("boom"));
    const auto error = failureOf(apiPath(QStringLiteral("f")));
    EXPECT_EQ(error.message(), "Не удалось загрузить файл");
    EXPECT_EQ(error.detail(), "HTTP 500 for /v1/attachments/f/download");
    EXPECT_FALSE(error.gone());
    EXPECT_FALSE(downloader.isRunning(apiPath(QStringLiteral("f"))));
    EXPECT_EQ(downloader.cachedCount(), 0);
    EXPECT_EQ(fetchNow(apiPath(QStringLiteral("f"))), "later");
    EXPECT_EQ(server.requestCount(apiPath(QStringLiteral("f"))), 2);
}

TEST_F(DownloadTest, ClearDuringADownloadStillDeliversButCachesNothing)
{
    files.files.insert(QStringLiteral("c"), "bytes");
    files.files.insert(QStringLiteral("d"), "cached");
    fetchNow(apiPath(QStringLiteral("d")));
    server.hold(apiPath(QStringLiteral("c")));
    Pending<QByteArray> waiting(downloader.fetch(apiPath(QStringLiteral("c")), QStringLiteral("t")));
    ASSERT_TRUE(server.waitForHeld(1));
    downloader.clear();
    EXPECT_EQ(downloader.cachedBytes(), 0);
    EXPECT_FALSE(downloader.isRunning(apiPath(QStringLiteral("c"))));

    // A fetch after the clear starts its own download.
    Pending<QByteArray> after(downloader.fetch(apiPath(QStringLiteral("c")), QStringLiteral("t")));
    ASSERT_TRUE(server.waitForHeld(2));
    server.releaseNext();
    ASSERT_TRUE(waiting.waitDone());
    EXPECT_EQ(waiting.value(), QByteArray("bytes"));
    EXPECT_EQ(downloader.cachedCount(), 0);           // the old download fills no cache
    EXPECT_TRUE(downloader.isRunning(apiPath(QStringLiteral("c")))); // nor ends the new one
    server.release();
    ASSERT_TRUE(after.waitDone());
    EXPECT_EQ(downloader.cachedCount(), 1);
    EXPECT_EQ(server.requestCount(apiPath(QStringLiteral("c"))), 2);
}

TEST_F(DownloadTest, RedirectsToStorageAndRelativeLocations)
{
    storeInStorage(QStringLiteral("s"), {.bytes = "from storage"});
    files.relative.insert(QStringLiteral("r"), "from a relative location");
    EXPECT_EQ(fetchNow(apiPath(QStringLiteral("s"))), "from storage");
    EXPECT_EQ(storage.lastRequest()->rawQuery, files.signature);
    EXPECT_EQ(fetchNow(apiPath(QStringLiteral("r"))), "from a relative location");
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/storage/r")), 1);

    server.respondNext(apiPath(QStringLiteral("e")), FakeResponse{302, {{"Location", ""}}, {}});
    const auto empty = failureOf(apiPath(QStringLiteral("e")));
    EXPECT_EQ(empty.message(), "Не удалось открыть файл");
    EXPECT_EQ(empty.detail(), "redirect without a location");
    server.respondNext(apiPath(QStringLiteral("e")), FakeResponse{307, {}, {}});
    EXPECT_EQ(failureOf(apiPath(QStringLiteral("e"))).detail(), "redirect without a location");

    // Storage redirects are followed, each without credentials.
    storage.redirect(QStringLiteral("/files/hop"), storage.url(QStringLiteral("/files/final")).toEncoded());
    storage.putBytes(QStringLiteral("/files/final"), "after a hop");
    files.stored.insert(QStringLiteral("hop"), QStringLiteral("/files/hop"));
    EXPECT_EQ(fetchNow(apiPath(QStringLiteral("hop"))), "after a hop");
    EXPECT_FALSE(storage.lastRequest()->hasHeader("Authorization"));

    storage.redirect(QStringLiteral("/files/loop"), "/files/loop");
    files.stored.insert(QStringLiteral("loop"), QStringLiteral("/files/loop"));
    const auto loop = failureOf(apiPath(QStringLiteral("loop")));
    EXPECT_EQ(loop.message(), "Не удалось открыть файл");
    EXPECT_EQ(storage.requestCount(QStringLiteral("/files/loop")),
              AttachmentDownloader::kMaxStorageRedirects + 1);
}

TEST_F(DownloadTest, StatusRulesOnBothLegs)
{
    struct Case {
        const char *name;
        bool storageLeg;
        int status;
        const char *message;
        const char *detail;
        bool gone;
    };
    const Case cases[] = {
        {"api 401", false, 401, "Сессия истекла", "invalid_session (HTTP 401)", false},
        {"api 403", false, 403, "Файл недоступен", "HTTP 403", true},
        {"api 404", false, 404, "Файл недоступен", "HTTP 404", true},
        {"api 500", false, 500, "Не удалось загрузить файл", "HTTP 500 for /v1/attachments/x/download", false},
        {"api 204", false, 204, "Не удалось загрузить файл", "HTTP 204 for /v1/attachments/x/download", false},
        // An expired signature or a skewed clock: the file is still there, so it is not gone.
        {"storage 404", true, 404, "Не удалось загрузить файл", "storage HTTP 404", false},
        {"storage 403", true, 403, "Не удалось загрузить файл", "storage HTTP 403", false},
        {"storage 401", true, 401, "Сессия истекла", "invalid_session (HTTP 401)", false},
        {"storage 500", true, 500, "Не удалось загрузить файл", "HTTP 500 for /files/x", false},
        {"storage 300", true, 300, "Не удалось загрузить файл", "HTTP 300 for /files/x", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.storageLeg) {
            storeInStorage(QStringLiteral("x"), {.status = c.status, .bytes = filled(40'000, 'e')});
        } else {
            files.stored.remove(QStringLiteral("x"));
            server.respondNext(apiPath(QStringLiteral("x")),
                               FakeResponse{c.status, {}, c.status == 204 ? QByteArray() : filled(40'000, 'e')});
        }
        const auto error = failureOf(apiPath(QStringLiteral("x")));
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(error.detail(), QString::fromUtf8(c.detail));
        EXPECT_EQ(error.gone(), c.gone);
        // The signed query never reaches a failure.
        EXPECT_FALSE(error.toString().contains(QStringLiteral("s3cr3t")));
    }
    EXPECT_EQ(downloader.cachedCount(), 0);
}

TEST_F(DownloadTest, SizeLimitBeforeReadingWhenDeclaredAndPieceByPieceWhenNot)
{
    storeInStorage(QStringLiteral("declared"),
                   {.bytes = "tiny", .declaredLength = AttachmentDownloader::kByteLimit + 1});
    const auto declared = failureOf(apiPath(QStringLiteral("declared")));
    EXPECT_EQ(declared.message(), "Файл слишком большой");
    EXPECT_EQ(declared.detail(), "declared 100000001 bytes for /files/declared, over 100000000");

    storeInStorage(QStringLiteral("chunked"),
                   {.generatedSize = AttachmentDownloader::kByteLimit + 1, .chunked = true});
    const auto chunked = failureOf(apiPath(QStringLiteral("chunked")));
    EXPECT_EQ(chunked.message(), "Файл слишком большой");
    const QRegularExpression refused(
        QStringLiteral("^refused at (\\d+) bytes for /files/chunked with no declared length, over 100000000$"));
    const auto match = refused.match(chunked.detail());
    ASSERT_TRUE(match.hasMatch()) << chunked.detail().toStdString();
    EXPECT_GT(match.captured(1).toLongLong(), AttachmentDownloader::kByteLimit);
    EXPECT_EQ(downloader.cachedCount(), 0);

    // Within the limit and without a declared length, the body is collected whole.
    storeInStorage(QStringLiteral("small"), {.generatedSize = 3 * kMiB + 7, .chunked = true});
    const QByteArray bytes = fetchNow(apiPath(QStringLiteral("small")));
    ASSERT_EQ(bytes.size(), 3 * kMiB + 7);
    EXPECT_EQ(bytes[3 * kMiB + 6], FakeStorageServer::generatedByte(3 * kMiB + 6));
}

TEST_F(DownloadTest, OnlyTheHeadIsBoundedInTime)
{
    // API head: 20 s on the clock.
    server.hold(apiPath(QStringLiteral("slow")));
    Pending<QByteArray> api(downloader.fetch(apiPath(QStringLiteral("slow")), QStringLiteral("t")));
    ASSERT_TRUE(server.waitForHeld(1));
    clock.advance(20s - 1us);
    drain();
    EXPECT_FALSE(api.isDone());
    clock.advance(1us);
    ASSERT_TRUE(api.waitDone());
    auto error = api.errorAs<AttachmentDownloadException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Нет соединения");
    EXPECT_EQ(error->detail(), "request timed out after 20s");
    server.clearFaults();

    // Storage head: the same.
    storeInStorage(QStringLiteral("held"), {.bytes = "x"});
    storage.holdHeads();
    Pending<QByteArray> held(downloader.fetch(apiPath(QStringLiteral("held")), QStringLiteral("t")));
    ASSERT_TRUE(storage.waitForRequests(1));
    clock.advance(20s);
    ASSERT_TRUE(held.waitDone());
    error = held.errorAs<AttachmentDownloadException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->detail(), "request timed out after 20s");
    storage.releaseHeads();

    // A body may take longer than 20 s once the head is in.
    storeInStorage(QStringLiteral("trickle"), {.bytes = filled(100'000, 't'), .pauseAfter = 10});
    Pending<QByteArray> trickle(downloader.fetch(apiPath(QStringLiteral("trickle")), QStringLiteral("t")));
    // The head is in once its timer is gone.
    ASSERT_TRUE(runUntil([&] { return storage.pausedCount() == 1 && clock.pendingTimers() == 0; }));
    clock.advance(5min);
    drain();
    EXPECT_FALSE(trickle.isDone());
    storage.resume();
    ASSERT_TRUE(trickle.waitDone());
    EXPECT_EQ(trickle.value(), filled(100'000, 't'));
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(DownloadTest, AddressesArePathsUnlessTheyStartWithHttp)
{
    files.files.insert(QStringLiteral("p"), "by path");
    EXPECT_EQ(fetchNow(apiPath(QStringLiteral("p"))), "by path");
    EXPECT_EQ(fetchNow(server.url(apiPath(QStringLiteral("p"))).toString()), "by path");
    EXPECT_EQ(server.requestCount(apiPath(QStringLiteral("p"))), 2); // two spellings, two entries

    // Upper-case HTTP is not an absolute address: the origin goes in front and the result is
    // no address at all.
    server.clearRequests();
    const auto upper = failureOf(QStringLiteral("HTTP://127.0.0.1:1/v1/attachments/p/download"));
    EXPECT_EQ(upper.message(), "Не удалось открыть файл");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(DownloadTest, PlainHttpToAnotherComputerIsRefusedOnEveryLeg)
{
    const auto refusedLike = [](const AttachmentDownloadException &error) {
        EXPECT_EQ(error.message(), "Файл отдаётся без шифрования (http), загрузить его нельзя");
        EXPECT_FALSE(error.detail().contains(QStringLiteral("sig")));
        EXPECT_FALSE(error.gone());
    };
    // An absolute address of another computer: nothing is sent.
    refusedLike(failureOf(QStringLiteral("http://files.example/a.pdf?sig=1")));
    // The server's redirect to storage in plain http: the storage leg is never sent.
    server.respondNext(apiPath(QStringLiteral("r")),
                       FakeResponse{302, {{"Location", "http://10.1.2.3:9000/files/r?sig=1"}}, {}});
    refusedLike(failureOf(apiPath(QStringLiteral("r"))));
    // A storage redirect on the way that drops to plain http.
    storage.redirect(QStringLiteral("/files/down"), "http://storage.example/files/final?sig=1");
    files.stored.insert(QStringLiteral("down"), QStringLiteral("/files/down"));
    refusedLike(failureOf(apiPath(QStringLiteral("down"))));
    EXPECT_EQ(storage.requestCount(QStringLiteral("/files/down")), 1);
    EXPECT_EQ(downloader.cachedCount(), 0);

    // Plain http to this computer (the fake servers, the demo) is fetched.
    files.files.insert(QStringLiteral("p"), "on loopback");
    EXPECT_EQ(fetchNow(server.url(apiPath(QStringLiteral("p"))).toString()), "on loopback");
}
