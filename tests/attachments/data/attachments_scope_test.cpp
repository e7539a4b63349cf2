/*
 * Runs an attachments scope against the fixture's servers and checks what reaches the disk, the
 * system clipboard and the network. The scope asks a callback for the token, so a test signs in or
 * out by changing one optional. Save and copy answer through signals, awaited by running the event
 * loop until a spy fills, while the other calls return something the test waits on directly.
 */
#include "core/platform/app_paths.h"
#include "download_fixture.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "picture_bytes.h"
#include "temp_dir.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>

#include <sys/xattr.h>

using namespace quillora;
using namespace quillora::test;

namespace {

// Member order matters: each member is built from those above it, and destruction runs in reverse,
// so the scope goes before the saver, clipboard and session it uses.
class ScopeTest : public DownloadTest {
protected:
    TempDir root;
    AppPaths paths = AppPaths::underRoot(root.path());
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(paths, clock);
    AttachmentStagingFolder clipboardCopies{
        PlatformAttachmentClipboard::folderIn(*paths.temporary()), clock};
    PlatformAttachmentClipboard clipboard{&clipboardCopies};
    std::optional<QString> session = QStringLiteral("tok-scope");
    // The lambda reads the member when called, so a change to the session reaches a scope that
    // already exists.
    AttachmentsScope scope{downloader, *saver, clipboard, [this] { return session; }};
};

} // namespace

TEST_F(ScopeTest, WithoutAScopeOrATokenNothingIsRequested)
{
    files.files.insert(QStringLiteral("f"), "bytes");
    // The first round has no scope at all, the second a scope whose session is empty; both must
    // fail with the same message.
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
    // Checked before the successful fetch below, which does reach the server.
    EXPECT_TRUE(server.requests().isEmpty());

    session = QStringLiteral("tok-scope");
    EXPECT_EQ(test::waitFor(fetchThroughScope(&scope, apiPath(QStringLiteral("f")))), "bytes");
    EXPECT_EQ(server.lastRequest()->header("Authorization"), "Bearer tok-scope");
}

TEST_F(ScopeTest, SavesAndReportsTheSavedPathWithoutOpeningIt)
{
    files.files.insert(QStringLiteral("doc"), "document bytes");
    // A spy records only what is emitted after it is created, so both come before the save.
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
    // Returns the value's length without a terminating zero, or -1 on failure, so the length is
    // checked first and then used to build the byte array.
    const ssize_t length = ::getxattr(QFile::encodeName(path).constData(), "user.xdg.origin.url",
                                      origin, sizeof origin);
    ASSERT_GT(length, 0);
    // Only the root of the server's address is expected in the mark, not the path of the document.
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
    // Unequal sides, so that swapped width and height would show.
    files.files.insert(QStringLiteral("pic"), pngBytes(8, 4));
    files.files.insert(QStringLiteral("doc"), "plain file");

    test::waitFor(scope.fetchAndCopy(apiPath(QStringLiteral("pic")), QStringLiteral("a.png"),
                                     QStringLiteral("image/png")));
    EXPECT_EQ(system->image().size(), QSize(8, 4));
    EXPECT_TRUE(system->mimeData()->urls().isEmpty());

    QSignalSpy copied(&scope, &AttachmentsScope::copied);
    // Each copy is a file of its own, under the safe name, in a folder of its own: a second copy
    // of the same name leaves the first as it was (another program may still paste it).
    QStringList copies;
    for (const char *bytes : {"plain file", "second file"}) {
        // Gives doc0, then doc1: each round fetches an address of its own with different bytes.
        const QString id = QStringLiteral("doc%1").arg(copies.size());
        files.files.insert(id, bytes);
        scope.copy(apiPath(id), QStringLiteral("notes: draft?.txt"), QStringLiteral("text/plain"));
        // The spy is never cleared, so the expected count is 1 in the first round and 2 in the
        // second.
        ASSERT_TRUE(runUntil([&] { return copied.size() == copies.size() + 1; }));
        const QList<QUrl> urls = system->mimeData()->urls();
        ASSERT_EQ(urls.size(), 1);
        copies << urls[0].toLocalFile();
    }
    ASSERT_NE(copies[0], copies[1]);
    for (int i = 0; i < 2; ++i) {
        const QFileInfo copy(copies[i]);
        // The colon and the question mark each became an underscore; the space stayed.
        EXPECT_EQ(copy.fileName(), "notes_ draft_.txt");
        // Two levels up from the file: first its own folder, then the shared clipboard folder.
        EXPECT_EQ(QFileInfo(copy.absolutePath()).absolutePath(), clipboardCopies.path());
        QFile file(copies[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray(i == 0 ? "plain file" : "second file"));
    }
    // Qt's permission flags are hexadecimal digits: 0x0070 covers the group and 0x0007 everyone
    // else, so neither may have any access.
    EXPECT_EQ(QFileInfo(clipboardCopies.path()).permissions() & 0x0077, 0);

    // A picture that cannot be decoded is not copied.
    files.files.insert(QStringLiteral("broken"), "not a png");
    Pending<> broken(scope.fetchAndCopy(apiPath(QStringLiteral("broken")), QStringLiteral("b.png"),
                                        QStringLiteral("image/png")));
    ASSERT_TRUE(broken.waitDone());
    EXPECT_EQ(broken.errorAs<AttachmentClipboardException>()->message(), "Не удалось скопировать вложение");
}

TEST_F(ScopeTest, AClipboardFolderThatIsALinkIsNeverWrittenThrough)
{
    // Someone else's link in the shared temporary folder, where the clipboard folder belongs.
    TempDir elsewhere;
    // Only the parent is created, because making the link fails if something already has its name.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(clipboardCopies.path()).absolutePath()));
    ASSERT_TRUE(QFile::link(elsewhere.path(), clipboardCopies.path()));

    Pending<> copy(clipboard.write("plain file", QStringLiteral("notes.txt"),
                                   QStringLiteral("text/plain")));
    ASSERT_TRUE(copy.waitDone());
    const auto failure = copy.errorAs<AttachmentClipboardException>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "Не удалось скопировать вложение");
    // The error alone would not show that nothing was written through the link before the copy
    // failed.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}
