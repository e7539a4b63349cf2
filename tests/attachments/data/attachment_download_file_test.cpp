// Downloads streamed to disk for saving: the body goes into a private file beside its final
// name, which is renamed into place once complete; memory holds a piece at a time, and a failed,
// refused or broken download leaves no file behind.

#include "core/platform/app_paths.h"
#include "download_fixture.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

using namespace quillora;
using namespace quillora::test;

namespace {

constexpr qint64 kOneMiB = 1024 * 1024;

std::string outcomeOf(const Pending<QString> &pending)
{
    if (pending.value())
        return "saved " + std::to_string(QFileInfo(*pending.value()).size()) + " bytes";
    try {
        std::rethrow_exception(pending.error());
    } catch (const std::exception &other) {
        return std::string("failed otherwise: ") + other.what();
    } catch (...) {
        return "failed with something that is not an exception";
    }
}

class DownloadFileTest : public DownloadTest {
protected:
    QStringList filesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QString fetchToFolder(const QString &url)
    {
        return test::waitFor(downloader.fetchToFile(url, QStringLiteral("tok-1"), folder.path()),
                             60'000);
    }
    std::exception_ptr failureToFolder(const QString &url)
    {
        Pending<QString> pending(
            downloader.fetchToFile(url, QStringLiteral("tok-1"), folder.path()));
        EXPECT_TRUE(pending.waitDone(60'000));
        EXPECT_FALSE(pending.succeeded());
        return pending.error();
    }

    TempDir folder;
};

} // namespace

TEST_F(DownloadFileTest, TheBodyGoesIntoAPrivateFileWithAndWithoutADeclaredLength)
{
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "declared length");
        const QString id = chunked ? QStringLiteral("chunked") : QStringLiteral("declared");
        storeInStorage(id, {.generatedSize = 3 * kOneMiB + 5, .chunked = chunked});
        const QString path = fetchToFolder(apiPath(id));
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral(".quillora-")));
        EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".part")));
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                        | QFile::WriteOther),
                  QFile::Permissions());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_EQ(bytes.size(), 3 * kOneMiB + 5);
        EXPECT_EQ(bytes[0], FakeStorageServer::generatedByte(0));
        EXPECT_EQ(bytes[3 * kOneMiB + 4], FakeStorageServer::generatedByte(3 * kOneMiB + 4));
        QFile::remove(path);
    }
    // The request carried the session like a fetch; nothing went into the cache of shown files.
    EXPECT_EQ(server.lastRequest()->header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(downloader.cachedCount(), 0);
}

TEST_F(DownloadFileTest, FailuresLeaveNoFileBehind)
{
    storeInStorage(QStringLiteral("big"),
                   {.generatedSize = AttachmentDownloader::kByteLimit + 1, .chunked = true});
    storeInStorage(QStringLiteral("broken"), {.generatedSize = 2 * kOneMiB, .pauseAfter = kOneMiB});
    struct Case {
        const char *name;
        QString url;
        const char *message;
    };
    const Case cases[] = {
        {"missing", apiPath(QStringLiteral("missing")), "Файл недоступен"},
        {"too large while read", apiPath(QStringLiteral("big")), "Файл слишком большой"},
        {"connection broken midway", apiPath(QStringLiteral("broken")), "Не удалось загрузить файл"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pending<QString> pending(
            downloader.fetchToFile(c.url, QStringLiteral("tok-1"), folder.path()));
        if (QLatin1String(c.name) == QLatin1String("connection broken midway")) {
            ASSERT_TRUE(runUntil([&] { return storage.pausedCount() == 1; }));
            storage.dropPaused();
        }
        ASSERT_TRUE(pending.waitDone(60'000));
        const auto error = pending.errorAs<AttachmentDownloadException>();
        // Says what came instead, so a rare wrong outcome can be told apart from a slow one.
        ASSERT_TRUE(error) << outcomeOf(pending);
        EXPECT_EQ(error->message(), QString::fromUtf8(c.message));
        ASSERT_TRUE(runUntil([&] { return filesIn(folder.path()).isEmpty(); }))
            << filesIn(folder.path()).join(u' ').toStdString();
    }

    // A folder that cannot hold the file fails as a save, and the body is not read.
    storeInStorage(QStringLiteral("fine"), {.bytes = "fine"});
    Pending<QString> nowhere(downloader.fetchToFile(apiPath(QStringLiteral("fine")),
                                                    QStringLiteral("tok-1"),
                                                    folder.filePath(QStringLiteral("absent"))));
    ASSERT_TRUE(nowhere.waitDone());
    EXPECT_TRUE(nowhere.errorAs<AttachmentSaveException>());
}

TEST_F(DownloadFileTest, ACancelledDownloadRemovesItsFile)
{
    storeInStorage(QStringLiteral("slow"), {.generatedSize = 2 * kOneMiB, .pauseAfter = kOneMiB});
    Pending<QString> pending(downloader.fetchToFile(apiPath(QStringLiteral("slow")),
                                                    QStringLiteral("tok-1"), folder.path()));
    ASSERT_TRUE(runUntil([&] { return storage.pausedCount() == 1; }));
    ASSERT_TRUE(runUntil([&] { return !filesIn(folder.path()).isEmpty(); }));
    // The client stops its exchanges (as at sign-out or shutdown).
    inner.close();
    ASSERT_TRUE(pending.waitDone());
    EXPECT_TRUE(pending.errorAs<AttachmentDownloadException>());
    EXPECT_TRUE(filesIn(folder.path()).isEmpty());
}

TEST_F(DownloadFileTest, TheScopeSavesLargeFilesWithoutHoldingThem)
{
    TempDir root;
    const AppPaths paths = AppPaths::underRoot(root.path());
    const auto saver = createAttachmentSaver(paths, clock);
    AttachmentStagingFolder clipboardCopies{
        PlatformAttachmentClipboard::folderIn(*paths.temporary()), clock};
    PlatformAttachmentClipboard clipboard{&clipboardCopies};
    AttachmentsScope scope{downloader, *saver, clipboard,
                           [] { return std::optional<QString>(QStringLiteral("tok-scope")); }};
    storeInStorage(QStringLiteral("film"), {.generatedSize = 5 * kOneMiB, .chunked = true});
    QSignalSpy saved(&scope, &AttachmentsScope::saved);
    for (int i = 0; i < 2; ++i)
        scope.save(apiPath(QStringLiteral("film")), QStringLiteral("Отпуск.mp4"),
                   QStringLiteral("video/mp4"));
    ASSERT_TRUE(runUntil([&] { return saved.size() == 2; }, 60'000));
    QStringList paths2{saved[0][1].toString(), saved[1][1].toString()};
    paths2.sort();
    EXPECT_EQ(paths2, QStringList({*paths.downloads() + QStringLiteral("/Отпуск (1).mp4"),
                                   *paths.downloads() + QStringLiteral("/Отпуск.mp4")}));
    for (const QString &path : paths2)
        EXPECT_EQ(QFileInfo(path).size(), 5 * kOneMiB);
    // Nothing partial is left, and nothing was kept in memory for showing.
    EXPECT_EQ(filesIn(*paths.downloads()).size(), 2);
    EXPECT_EQ(downloader.cachedCount(), 0);
}
