#include "core/platform/app_paths.h"
#include "core/platform/file_origin_marker.h"
#include "core/platform/platform_exception.h"
#include "fake_clock.h"
#include "event_loop.h"
#include "features/attachments/data/attachment_file_exceptions.h"
#include "features/attachments/data/attachment_saver.h"
#include "pending.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/xattr.h>

using namespace quillora;
using namespace quillora::test;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void touch(const QString &path, const QByteArray &bytes = "old")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The origin mark of the file at `path`; empty when it has none.
QByteArray originMarkOf(const QString &path)
{
    char value[512];
    const ssize_t length = ::getxattr(QFile::encodeName(path).constData(), "user.xdg.origin.url",
                                      value, sizeof value);
    return length > 0 ? QByteArray(value, length) : QByteArray();
}

// A file system that keeps no marks.
class RefusedOriginMarker final : public FileOriginMarker {
public:
    bool mark(const QString &, const QUrl &) const override
    {
        ++const_cast<RefusedOriginMarker *>(this)->asked;
        return false;
    }
    int asked = 0;
};

const QUrl kSignedSource(QStringLiteral(
    "https://storage.example:8443/bucket/ab12/отчёт.pdf?X-Signature=secret&X-Expires=60#part"));

class SaverTest : public ::testing::Test {
protected:
    QString downloads() const { return *paths.downloads(); }
    QString save(const QByteArray &bytes, const QString &name, const QUrl &source = {})
    {
        return test::waitFor(
            saver->save(bytes, name, std::nullopt, QStringLiteral("text/plain"), source));
    }

    TempDir root;
    AppPaths paths = AppPaths::underRoot(root.path());
    FakeClock clock;
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(paths, clock);
    int madeDownloads = 0;
};

} // namespace

TEST_F(SaverTest, SavesIntoDownloadsUnderTheFirstFreeName)
{
    EXPECT_EQ(save("one", QStringLiteral("report.pdf")), downloads() + "/report.pdf");
    touch(downloads() + "/report (1).pdf");
    EXPECT_EQ(save("three", QStringLiteral("report.pdf")), downloads() + "/report (2).pdf");
    EXPECT_EQ(readAll(downloads() + "/report (2).pdf"), "three");
    EXPECT_EQ(readAll(downloads() + "/report (1).pdf"), "old");

    EXPECT_EQ(save("a", QStringLiteral("notes")), downloads() + "/notes");
    EXPECT_EQ(save("b", QStringLiteral("notes")), downloads() + "/notes (1)");
    EXPECT_EQ(save("c", QStringLiteral("../secret:name?.txt")), downloads() + "/secret_name_.txt");
    EXPECT_EQ(save("d", QStringLiteral(".profile")), downloads() + "/profile");
}

TEST_F(SaverTest, WhenEveryNumberIsTakenTheTimeNamesTheFile)
{
    QDir().mkpath(downloads());
    touch(downloads() + "/full.txt");
    for (int n = 1; n <= 999; ++n)
        touch(downloads() + QStringLiteral("/full (%1).txt").arg(n));
    const QString path = save("new", QStringLiteral("full.txt"));
    EXPECT_EQ(path, downloads() + QStringLiteral("/full (%1).txt").arg(clock.now().micros));
    EXPECT_EQ(readAll(path), "new");
}

TEST_F(SaverTest, NamesThatAppearMeanwhileAreNeverWrittenThrough)
{
    QDir().mkpath(downloads());
    // A link planted under the name (pointing at a file that does not exist yet, and at one that
    // does) is never followed.
    const QString target = root.filePath(QStringLiteral("outside.txt"));
    ASSERT_TRUE(QFile::link(target, downloads() + "/planted.txt"));
    const QString first = save("mine", QStringLiteral("planted.txt"));
    EXPECT_EQ(first, downloads() + "/planted (1).txt");
    EXPECT_FALSE(QFileInfo::exists(target));
    touch(target, "keep me");
    ASSERT_TRUE(QFile::link(target, downloads() + "/planted (2).txt"));
    EXPECT_EQ(save("mine", QStringLiteral("planted.txt")), downloads() + "/planted (3).txt");
    EXPECT_EQ(readAll(target), "keep me");

    // Saves racing for one name each get their own file with their own bytes.
    std::vector<std::unique_ptr<Pending<QString>>> racing;
    for (int i = 0; i < 12; ++i) {
        racing.push_back(std::make_unique<Pending<QString>>(saver->save(
            QByteArray::number(i), QStringLiteral("race.txt"), std::nullopt, QString(), QUrl())));
    }
    QSet<QString> names;
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(racing[i]->waitDone());
        ASSERT_TRUE(racing[i]->succeeded());
        const QString path = *racing[i]->value();
        names.insert(path);
        EXPECT_EQ(readAll(path), QByteArray::number(i));
    }
    EXPECT_EQ(names.size(), 12);
}

TEST_F(SaverTest, FallsBackToQuilloraInDocuments)
{
    // Downloads cannot be created: a file stands where its folder would be.
    touch(downloads());
    EXPECT_EQ(save("x", QStringLiteral("a.txt")), *paths.documents() + "/Quillora/a.txt");

    // No downloads folder at all.
    AppPaths noDownloads(AppPaths::Folders{std::nullopt, paths.documents(), std::nullopt, std::nullopt});
    IoAttachmentSaver fallback(noDownloads, clock, createFileOriginMarker());
    EXPECT_EQ(test::waitFor(fallback.save("y", QStringLiteral("a.txt"), std::nullopt, QString(), {})),
              *paths.documents() + "/Quillora/a (1).txt");

    // No folder to fall back to: the platform's failure passes through.
    AppPaths none(AppPaths::Folders{});
    IoAttachmentSaver nowhere(none, clock, createFileOriginMarker());
    Pending<QString> failed(nowhere.save("z", QStringLiteral("a.txt"), std::nullopt, QString(), {}));
    ASSERT_TRUE(failed.waitDone());
    EXPECT_TRUE(failed.errorAs<PlatformException>());
}

TEST_F(SaverTest, AFileThatCannotBeWrittenFailsWithTheSystemsReason)
{
    AppPaths unwritable(AppPaths::Folders{std::nullopt, QStringLiteral("/proc/quillora-documents"),
                                          QStringLiteral("/proc/quillora-downloads"), std::nullopt});
    IoAttachmentSaver saver(unwritable, clock, createFileOriginMarker());
    Pending<QString> failed(saver.save("z", QStringLiteral("a.txt"), std::nullopt, QString(), {}));
    ASSERT_TRUE(failed.waitDone());
    const auto error = failed.errorAs<AttachmentSaveException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Не удалось сохранить файл");
    EXPECT_FALSE(error->detail().isEmpty());
    EXPECT_TRUE(error->toString().startsWith(QStringLiteral("AttachmentSaveException: Не удалось сохранить файл (")));
}

TEST_F(SaverTest, ADownloadIsRenamedIntoTheFirstFreeNameAndNeverReplacesAnything)
{
    const QString folder = test::waitFor(saver->saveFolder());
    EXPECT_EQ(folder, downloads());
    const auto download = [&](const QByteArray &bytes) {
        const QString path = folder + QStringLiteral("/.quillora-test%1.part").arg(++madeDownloads);
        touch(path, bytes);
        return path;
    };
    const auto place = [&](const QString &downloaded, const QString &name) {
        return test::waitFor(saver->place(downloaded, name, QUrl()));
    };

    EXPECT_EQ(place(download("one"), QStringLiteral("отчёт.pdf")), folder + "/отчёт.pdf");
    touch(folder + "/отчёт (1).pdf");
    EXPECT_EQ(place(download("three"), QStringLiteral("отчёт.pdf")), folder + "/отчёт (2).pdf");
    EXPECT_EQ(readAll(folder + "/отчёт (2).pdf"), "three");
    EXPECT_EQ(readAll(folder + "/отчёт (1).pdf"), "old");
    EXPECT_EQ(place(download("x"), QStringLiteral("../secret:name?.txt")),
              folder + "/secret_name_.txt");

    // A link planted under the name is neither followed nor replaced.
    const QString target = root.filePath(QStringLiteral("outside.txt"));
    ASSERT_TRUE(QFile::link(target, folder + "/planted.txt"));
    EXPECT_EQ(place(download("mine"), QStringLiteral("planted.txt")), folder + "/planted (1).txt");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(folder + "/planted.txt").isSymLink());

    // Every download was moved: none is left under its temporary name.
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral(".quillora-*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

TEST_F(SaverTest, ADownloadThatCannotBePlacedIsRemoved)
{
    const QString folder = test::waitFor(saver->saveFolder());
    touch(folder + "/full.txt");
    for (int n = 1; n <= 999; ++n)
        touch(folder + QStringLiteral("/full (%1).txt").arg(n));
    touch(folder + QStringLiteral("/full (%1).txt").arg(clock.now().micros));
    const QString downloaded = folder + QStringLiteral("/.quillora-last.part");
    touch(downloaded, "new");
    Pending<QString> placed(saver->place(downloaded, QStringLiteral("full.txt"), QUrl()));
    ASSERT_TRUE(placed.waitDone());
    const auto error = placed.errorAs<AttachmentSaveException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->detail(), "every candidate name is taken");
    EXPECT_FALSE(QFileInfo::exists(downloaded));
}

TEST_F(SaverTest, ASavedFileIsMarkedWithTheOriginOfItsSourceOnly)
{
    // Written from bytes, and a download given its name: each carries the origin of its source,
    // never the signed path, query or fragment.
    const QString saved = save("bytes", QStringLiteral("отчёт.pdf"), kSignedSource);
    EXPECT_EQ(originMarkOf(saved), "https://storage.example:8443/");

    const QString folder = test::waitFor(saver->saveFolder());
    const QString downloaded = folder + QStringLiteral("/.quillora-origin.part");
    touch(downloaded, "streamed");
    const QString placed = test::waitFor(saver->place(
        downloaded, QStringLiteral("photo.png"),
        QUrl(QStringLiteral("http://127.0.0.1:8080/v1/attachments/a1/download"))));
    EXPECT_EQ(originMarkOf(placed), "http://127.0.0.1:8080/");
    EXPECT_EQ(readAll(placed), "streamed");

    // Without a web source there is nothing to record.
    EXPECT_TRUE(originMarkOf(save("x", QStringLiteral("local.txt"))).isEmpty());
}

TEST_F(SaverTest, AFileSystemWithoutMarksStillKeepsTheFile)
{
    auto refusing = std::make_shared<RefusedOriginMarker>();
    IoAttachmentSaver unmarked(paths, clock, refusing);
    const QString saved = test::waitFor(
        unmarked.save("kept", QStringLiteral("a.txt"), std::nullopt, QString(), kSignedSource));
    EXPECT_EQ(readAll(saved), "kept");

    const QString folder = test::waitFor(unmarked.saveFolder());
    const QString downloaded = folder + QStringLiteral("/.quillora-unmarked.part");
    touch(downloaded, "placed");
    const QString placed =
        test::waitFor(unmarked.place(downloaded, QStringLiteral("b.txt"), kSignedSource));
    EXPECT_EQ(readAll(placed), "placed");
    EXPECT_EQ(refusing->asked, 2);
}

TEST(FileOrigin, RecordsSchemeHostAndPortOnly)
{
    struct Case {
        const char *source;
        const char *origin; // empty: nothing is recorded
    };
    const Case cases[] = {
        {"https://storage.example/b/k?sig=secret#x", "https://storage.example/"},
        {"HTTPS://User:Pass@Files.Example:443/a", "https://files.example:443/"},
        {"https://пример.рф/файл.pdf", "https://xn--e1afmkfd.xn--p1ai/"},
        {"http://[::1]:9000/x", "http://[::1]:9000/"},
        {"file:///etc/passwd", ""},
        {"ftp://files.example/a", ""},
        {"/v1/attachments/a/download", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(recordedOrigin(QUrl(QString::fromUtf8(c.source))).toEncoded(),
                  QByteArray(c.origin));
    }
}

TEST(FileOrigin, ZoneIdentifierTextIsTheInternetZoneWithTheOrigin)
{
    EXPECT_EQ(zoneIdentifierText(kSignedSource),
              "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://storage.example:8443/\r\n");
    // A source without a web origin is still from the Internet zone.
    EXPECT_EQ(zoneIdentifierText(QUrl()), "[ZoneTransfer]\r\nZoneId=3\r\n");
}
