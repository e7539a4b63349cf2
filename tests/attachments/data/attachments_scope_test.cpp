#include "core/platform/app_paths.h"
#include "download_fixture.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "picture_bytes.h"
#include "temp_dir.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>

#include <sys/xattr.h>

using namespace quillora;
using namespace quillora::test;

namespace {

class ScopeTest : public DownloadTest {
protected:
    TempDir root;
    AppPaths paths = AppPaths::underRoot(root.path());
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(paths, clock);
    PlatformAttachmentClipboard clipboard{paths};
    std::optional<QString> session = QStringLiteral("tok-scope");
    AttachmentsScope scope{downloader, *saver, clipboard, [this] { return session; }};
};

} // namespace

TEST_F(ScopeTest, WithoutAScopeOrATokenNothingIsRequested)
{
    files.files.insert(QStringLiteral("f"), "bytes");
    for (const AttachmentsScope *reader : {static_cast<const AttachmentsScope *>(nullptr), static_cast<const AttachmentsScope *>(&scope)}) {
        session.reset();
        Pending<QByteArray> pending(fetchThroughScope(reader, apiPath(QStringLiteral("f"))));
        ASSERT_TRUE(pending.waitDone());
        const auto error = pending.errorAs<AttachmentDownloadException>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message(), "Файл недоступен");
        EXPECT_FALSE(error->hasDetail());
        EXPECT_FALSE(error->gone());
        EXPECT_EQ(error->toString(), "AttachmentDownloadException: Файл недоступен");
    }
    EXPECT_TRUE(server.requests().isEmpty());

    session = QStringLiteral("tok-scope");
    EXPECT_EQ(test::waitFor(fetchThroughScope(&scope, apiPath(QStringLiteral("f")))), "bytes");
    EXPECT_EQ(server.lastRequest()->header("Authorization"), "Bearer tok-scope");
}

TEST_F(ScopeTest, SavesAndReportsTheSavedPathWithoutOpeningIt)
{
    files.files.insert(QStringLiteral("doc"), "document bytes");
    QSignalSpy saved(&scope, &AttachmentsScope::saved);
    QSignalSpy failed(&scope, &AttachmentsScope::failed);
    scope.save(apiPath(QStringLiteral("doc")), QStringLiteral("Договор.pdf"), QStringLiteral("application/pdf"));
    ASSERT_TRUE(runUntil([&] { return saved.size() == 1; }));
    const QString path = saved[0][1].toString();
    EXPECT_EQ(path, *paths.downloads() + QStringLiteral("/Договор.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "document bytes");
    // Marked as coming from the server that gave it.
    char origin[256] = {};
    const ssize_t length = ::getxattr(QFile::encodeName(path).constData(), "user.xdg.origin.url",
                                      origin, sizeof origin);
    ASSERT_GT(length, 0);
    QUrl expected = server.baseUrl();
    expected.setPath(QStringLiteral("/"));
    EXPECT_EQ(QByteArray(origin, length), expected.toEncoded());

    scope.save(apiPath(QStringLiteral("missing")), QStringLiteral("x.pdf"), QString());
    ASSERT_TRUE(runUntil([&] { return failed.size() == 1; }));
    EXPECT_EQ(failed[0][1].toString(), "Файл недоступен");
}

TEST_F(ScopeTest, CopiesPicturesAsPicturesAndOtherFilesAsFiles)
{
    QClipboard *system = QGuiApplication::clipboard();
    ASSERT_TRUE(system);
    files.files.insert(QStringLiteral("pic"), pngBytes(8, 4));
    files.files.insert(QStringLiteral("doc"), "plain file");

    test::waitFor(scope.fetchAndCopy(apiPath(QStringLiteral("pic")), QStringLiteral("a.png"),
                                     QStringLiteral("image/png")));
    EXPECT_EQ(system->image().size(), QSize(8, 4));
    EXPECT_TRUE(system->mimeData()->urls().isEmpty());

    QSignalSpy copied(&scope, &AttachmentsScope::copied);
    scope.copy(apiPath(QStringLiteral("doc")), QStringLiteral("notes: draft?.txt"), QStringLiteral("text/plain"));
    ASSERT_TRUE(runUntil([&] { return copied.size() == 1; }));
    const QString expected = *paths.temporary() + QStringLiteral("/quillora-clipboard/notes_ draft_.txt");
    EXPECT_EQ(system->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(expected)});
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "plain file");

    // A picture that cannot be decoded is not copied.
    files.files.insert(QStringLiteral("broken"), "not a png");
    Pending<> broken(scope.fetchAndCopy(apiPath(QStringLiteral("broken")), QStringLiteral("b.png"),
                                        QStringLiteral("image/png")));
    ASSERT_TRUE(broken.waitDone());
    EXPECT_EQ(broken.errorAs<AttachmentClipboardException>()->message(), "Не удалось скопировать вложение");
}
