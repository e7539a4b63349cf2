// Which requests of a download carry the session's credentials: only those to the server's own
// origin. Everything else is fetched bare, and addresses that are not http(s) are refused.

#include "download_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Neither the token nor the contract header. (The shared client still names the workspace on
// requests to the own origin; other origins never get that either.)
bool bare(const FakeRequest &request)
{
    return !request.hasHeader("Authorization") && !request.hasHeader("X-Quillora-Client-Contract");
}

} // namespace

TEST_F(DownloadTest, CredentialsGoOnlyToTheOwnOrigin)
{
    files.files.insert(QStringLiteral("own"), "own bytes");
    storage.putBytes(QStringLiteral("/elsewhere/file"), "other bytes");
    storeInStorage(QStringLiteral("signed"), {.bytes = "signed bytes"});

    // Own origin, by path and by absolute address: token, contract and workspace.
    for (const QString &url : {apiPath(QStringLiteral("own")),
                               server.url(apiPath(QStringLiteral("own"))).toString()}) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_EQ(fetchNow(url, QStringLiteral("tok-own")), "own bytes");
        const FakeRequest request = *server.lastRequest();
        EXPECT_EQ(request.header("Authorization"), "Bearer tok-own");
        EXPECT_EQ(request.header("X-Quillora-Client-Contract"), "1");
        EXPECT_EQ(request.header("X-Workspace-Id"), "w1");
        EXPECT_FALSE(request.hasHeader("Accept"));
        downloader.clear();
    }

    // Another origin (another port of the same host): fetched without any credential.
    EXPECT_EQ(fetchNow(storage.url(QStringLiteral("/elsewhere/file")).toString()), "other bytes");
    EXPECT_TRUE(bare(*storage.lastRequest()));
    EXPECT_FALSE(storage.lastRequest()->hasHeader("X-Workspace-Id"));

    // The API's redirect to storage on another host: the storage leg is bare too.
    EXPECT_EQ(fetchNow(apiPath(QStringLiteral("signed"))), "signed bytes");
    EXPECT_TRUE(bare(*storage.lastRequest()));
    EXPECT_FALSE(storage.lastRequest()->hasHeader("X-Workspace-Id"));
    // A redirect back to the own origin still goes without credentials.
    files.relative.insert(QStringLiteral("back"), "back home");
    EXPECT_EQ(fetchNow(apiPath(QStringLiteral("back"))), "back home");
    EXPECT_TRUE(bare(*server.lastRequest(QStringLiteral("/v1/storage/back"))));
}

TEST_F(DownloadTest, APlainHttpAddressOfAnHttpsServerGetsNoCredentials)
{
    // The server is configured at https; the same host and port over http is another origin.
    QUrl httpsOrigin = server.baseUrl();
    httpsOrigin.setScheme(QStringLiteral("https"));
    AttachmentDownloader secure(httpsOrigin, client, clock);
    files.files.insert(QStringLiteral("h"), "bytes");
    Pending<QByteArray> pending(secure.fetch(server.url(apiPath(QStringLiteral("h"))).toString(),
                                             QStringLiteral("tok-1")));
    ASSERT_TRUE(pending.waitDone());
    EXPECT_TRUE(bare(*server.lastRequest()));
    // Without a token the fake server refuses, as a real one would.
    EXPECT_EQ(pending.errorAs<AttachmentDownloadException>()->message(), "Сессия истекла");
}

TEST_F(DownloadTest, AddressesThatAreNotHttpAreRefusedWithoutARequest)
{
    struct Case {
        const char *name;
        QString url;        // fetched directly
        bool asRedirect;    // or given as the API's redirect location
    };
    const Case cases[] = {
        {"file address", QStringLiteral("file:///etc/passwd"), true},
        {"resource address", QStringLiteral("qrc:/qt/etc/qt.conf"), true},
        {"unknown scheme starting with http", QStringLiteral("httpx://127.0.0.1/x"), false},
        {"data address", QStringLiteral("data:text/plain,hello"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        const int storageBefore = static_cast<int>(storage.requests().size());
        const QString url = c.asRedirect ? apiPath(QStringLiteral("redir")) : c.url;
        if (c.asRedirect) {
            server.respondNext(apiPath(QStringLiteral("redir")),
                               FakeResponse{302, {{"Location", c.url.toUtf8()}}, {}});
        }
        const auto error = failureOf(url);
        EXPECT_EQ(error.message(), "Не удалось открыть файл");
        EXPECT_EQ(server.requests().size(), c.asRedirect ? 1 : 0);
        EXPECT_EQ(storage.requests().size(), storageBefore);
    }

    // A storage redirect to a file address is refused the same way.
    storage.redirect(QStringLiteral("/files/to-file"), "file:///etc/passwd");
    files.stored.insert(QStringLiteral("to-file"), QStringLiteral("/files/to-file"));
    const auto error = failureOf(apiPath(QStringLiteral("to-file")));
    EXPECT_EQ(error.message(), "Не удалось открыть файл");
    EXPECT_EQ(error.detail(), "refused address scheme file");
}
