/*
 * Lets tests fetch attachments over loopback HTTP and look at either the bytes or the error. A
 * test first puts an object into the fake storage, then passes a URL to fetchNow or failureOf,
 * which wait until the download has ended. The members are built on one another, so the order of
 * their declarations is the order of construction they need.
 */
#pragma once
// A downloader against the loopback workspace server and the fake storage on another origin,
// with the shared workspace-scoped client and a fake clock.

#include "core/net/qt_http_client.h"
#include "core/net/workspace_scoped_client.h"
#include "fake_clock.h"
#include "event_loop.h"
#include "fake_server_attachments.h"
#include "features/attachments/data/attachment_downloader.h"
#include "pending.h"

#include <gtest/gtest.h>

namespace quillora::test {

class DownloadTest : public ::testing::Test {
protected:
    QString apiPath(const QString &id) const
    {
        return QStringLiteral("/v1/attachments/%1/download").arg(id);
    }
    // Seeds an attachment that the server redirects to storage under /files/<id>.
    void storeInStorage(const QString &id, FakeStorageServer::Object object)
    {
        // Both entries must hold the same path: the storage serves the object there, and the
        // attachment state maps the id to it for the redirect. For id "a1" both hold /files/a1.
        storage.put(QStringLiteral("/files/") + id, std::move(object));
        files.stored.insert(id, QStringLiteral("/files/") + id);
    }
    QByteArray fetchNow(const QString &url, const QString &token = QStringLiteral("tok-1"))
    {
        return test::waitFor(downloader.fetch(url, token), 60'000);
    }
    AttachmentDownloadException failureOf(const QString &url)
    {
        Pending<QByteArray> pending(downloader.fetch(url, QStringLiteral("tok-1")));
        EXPECT_TRUE(pending.waitDone(60'000));
        const auto error = pending.errorAs<AttachmentDownloadException>();
        if (!error) {
            ADD_FAILURE() << "expected an AttachmentDownloadException for " << url.toStdString();
            // ADD_FAILURE does not leave the function, so the caller gets an empty exception and
            // its own checks can still run.
            return AttachmentDownloadException(QString(), QString());
        }
        return *error;
    }

    FakeWorkspaceServer server;
    FakeStorageServer storage;
    FakeAttachmentsState &files = installAttachmentRoutes(server, &storage);
    FakeClock clock;
    QtHttpClient inner;
    WorkspaceScopedClient client{inner, server.baseUrl(),
                                 [] { return std::optional<QString>(QStringLiteral("w1")); }};
    AttachmentDownloader downloader{server.baseUrl(), client, clock};
};

} // namespace quillora::test
