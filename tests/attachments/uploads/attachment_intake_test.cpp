// The intake readers against the real clipboard (the offscreen platform's), real files and the
// private upload folder: what each source turns into PickedFiles, and which copies go away.

#include "event_loop.h"
#include "fake_clock.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/picked_bytes.h"
#include "features/attachments/data/platform_attachment_picker.h"
#include "features/attachments/data/platform_camera_attachments.h"
#include "features/attachments/data/platform_clipboard_attachments.h"
#include "features/attachments/data/platform_dropped_attachments.h"
#include "temp_dir.h"
#include "upload_files.h"
#include "upload_tray_fixture.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Drives the readers that turn the clipboard, a drop, a file dialog and a camera photograph into
// PickedFile values, and checks the name, type, length, picture size and locator they yield. A
// case puts its input in place, waits for the reader's coroutine and compares the result. One
// staging folder is shared by the fixture with the clipboard and camera readers, which tells a
// copy made by the client from a file that was merely referenced. The clipboard belongs to the
// whole process, so a case must set its contents before reading it.
QByteArray pngOf(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

class IntakeTest : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        return writePicked(dir, name, bytes).locator;
    }
    // A folder that does not exist also lists as empty, so an empty result says that no copy is
    // there, not that the folder was prepared.
    QStringList staged() const { return QDir(staging.path()).entryList(QDir::Files); }

    // The order of these members matters: staging is built from dir and clock, so both must come
    // first. Destruction runs backwards, so staging goes before the directory it lies in.
    TempDir dir;
    FakeClock clock;
    AttachmentStagingFolder staging{dir.filePath(QStringLiteral("staging")), clock};
};

TEST_F(IntakeTest, PictureSizesComeFromTheHeaderOnly)
{
    // The sides differ on purpose: with a square picture, swapped width and height would go
    // unnoticed.
    const QString png = write(QStringLiteral("wide.png"), pngOf(320, 200));
    EXPECT_EQ(pickedImageDimensions(png, QStringLiteral("image/png")), QSize(320, 200));
    // With an empty path the size has to come from the bytes in the third argument.
    EXPECT_EQ(pickedImageDimensions({}, QStringLiteral("image/png"), pngOf(7, 5)), QSize(7, 5));
    // Not a picture by type, not decodable, or a type without a decoder here: no size.
    EXPECT_FALSE(pickedImageDimensions(png, QStringLiteral("application/pdf")));
    EXPECT_FALSE(pickedImageDimensions(write(QStringLiteral("broken.png"), "not a png"),
                                       QStringLiteral("image/png")));
    EXPECT_FALSE(pickedImageDimensions(write(QStringLiteral("photo.heic"), patternBytes(64)),
                                       QStringLiteral("image/heic")));
}

TEST_F(IntakeTest, TheClipboardsFilesComeBeforeItsPicture)
{
    const QString report = write(QStringLiteral("report.pdf"), patternBytes(1500));
    const QString photo = write(QStringLiteral("photo.png"), pngOf(30, 20));
    auto *data = new QMimeData;
    // Three URLs but only two files: gone.txt is never written. The two that remain must keep the
    // order of the URLs.
    data->setUrls({QUrl::fromLocalFile(report), QUrl::fromLocalFile(dir.filePath("gone.txt")),
                   QUrl::fromLocalFile(photo)});
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    data->setImageData(picture);
    // The clipboard takes ownership of the QMimeData, which is why it is created with a plain new
    // and not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);

    PlatformClipboardAttachments clipboard(&staging);
    const QList<PickedFile> files = test::waitFor(clipboard.read());
    ASSERT_EQ(files.size(), 2); // the missing path is skipped, the picture left out
    EXPECT_EQ(files.at(0).name, QStringLiteral("report.pdf"));
    EXPECT_EQ(files.at(0).byteSize, 1500);
    EXPECT_EQ(files.at(0).mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(files.at(0).locator, report);
    EXPECT_EQ(files.at(1).mimeType, QStringLiteral("image/png"));
    EXPECT_EQ(files.at(1).width, 30);
    EXPECT_EQ(files.at(1).height, 20);
    // Files that already lie on disk are referenced by their own path; a staged file here would be
    // a needless copy.
    EXPECT_TRUE(staged().isEmpty());
}

TEST_F(IntakeTest, APastedPictureIsKeptAsAPrivatePng)
{
    QImage picture(48, 36, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // Only pixels are offered here, with no file behind them, so the reader must write one before
    // it can give a locator.
    QGuiApplication::clipboard()->setImage(picture);
    PlatformClipboardAttachments clipboard(&staging);
    const QList<PickedFile> files = test::waitFor(clipboard.read());
    ASSERT_EQ(files.size(), 1);
    const PickedFile &pasted = files.first();
    EXPECT_EQ(pasted.name, QStringLiteral("Вставленное изображение.png"));
    EXPECT_EQ(pasted.mimeType, QStringLiteral("image/png"));
    EXPECT_EQ(pasted.width, 48);
    EXPECT_EQ(pasted.height, 36);
    EXPECT_TRUE(staging.owns(pasted.locator));
    QFile stored(pasted.locator);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The length is that of the encoded file, not of the pixels in memory, which would be 48 * 36
    // * 4 = 6912 bytes.
    EXPECT_EQ(stored.size(), pasted.byteSize);
    EXPECT_EQ(QImage::fromData(stored.readAll()).size(), QSize(48, 36));
    // The mask keeps just the two read bits for group and others; either one being set makes the
    // result non-zero and fails the check.
    EXPECT_EQ(QFile::permissions(pasted.locator) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // PNG bytes on the clipboard are kept as they are; bytes that are no picture are refused.
    auto *offered = new QMimeData;
    // Decoding and encoding again could give the same picture in different bytes, so the stored
    // file is compared byte for byte below, not by size alone.
    const QByteArray png = pngOf(21, 13);
    offered->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(offered);
    const QList<PickedFile> kept = test::waitFor(clipboard.read());
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().byteSize, png.size());
    EXPECT_EQ(kept.first().width, 21);
    QFile same(kept.first().locator);
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), png);
    auto *garbage = new QMimeData;
    // The format name promises a PNG, so the refusal has to come from looking at the bytes.
    garbage->setData(QStringLiteral("image/png"), QByteArray("not a picture"));
    QGuiApplication::clipboard()->setMimeData(garbage);
    EXPECT_TRUE(test::waitFor(clipboard.read()).isEmpty());

    // Nothing usable: an empty list, and no folder needed for it.
    QGuiApplication::clipboard()->setText(QStringLiteral("просто текст"));
    EXPECT_TRUE(test::waitFor(clipboard.read()).isEmpty());
    // Now the picture is usable but there is nowhere to put it; the reader answers with an empty
    // list instead of failing.
    PlatformClipboardAttachments noFolder(nullptr);
    QGuiApplication::clipboard()->setImage(picture);
    EXPECT_TRUE(test::waitFor(noFolder.read()).isEmpty());
}

TEST_F(IntakeTest, DroppedItemsAreMeasuredOnDiskWhenTheDropGaveNoLength)
{
    const QString notes = write(QStringLiteral("notes.txt"), patternBytes(321));
    const QString picture = write(QStringLiteral("shot.png"), pngOf(12, 9));
    PlatformDroppedAttachments dropped;
    // Seven items go in and three come out, in the order given: notes.txt, shot.png and the
    // document with the Windows path.
    const QList<PickedFile> files = test::waitFor(dropped.read({
        {notes, std::nullopt},
        {dir.path() + QStringLiteral("/folder/"), std::nullopt}, // ends with a separator
        {QString(), 10},                                          // no path
        {dir.filePath(QStringLiteral("gone.pdf")), std::nullopt}, // no length anywhere
        {dir.path(), std::nullopt},                               // a folder
        {picture, 4242},                                          // the source's length wins
        {QStringLiteral("C:\\Users\\anna\\Отчёт.docx"), 77},       // Windows separators
    }));
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files.at(0).name, QStringLiteral("notes.txt"));
    EXPECT_EQ(files.at(0).byteSize, 321);
    EXPECT_EQ(files.at(0).mimeType, QStringLiteral("text/plain"));
    // 4242 is the length stated by the drop. The width is still read from the file itself, so a
    // stated length does not stop the reader from opening a picture.
    EXPECT_EQ(files.at(1).byteSize, 4242);
    EXPECT_EQ(files.at(1).width, 12);
    // This path is never written by the test: a stated length is enough to keep an item, and the
    // name is what follows the last backslash.
    EXPECT_EQ(files.at(2).name, QStringLiteral("Отчёт.docx"));

    // Web addresses are left out, and a URL states no length, so the item carries nullopt and is
    // measured later.
    EXPECT_EQ(droppedItemsFromUrls({QUrl::fromLocalFile(notes),
                                    QUrl(QStringLiteral("https://example.com/a.png"))}),
              (QList<DroppedItem>{{notes, std::nullopt}}));
}

TEST_F(IntakeTest, ThePickerDescribesEachChosenFile)
{
    // The capital extension checks that the type lookup ignores case.
    const QString clip = write(QStringLiteral("clip.MP4"), patternBytes(2048));
    const QString photo = write(QStringLiteral("photo.jpg"), pngOf(4, 3)); // a PNG named .jpg
    const QString odd = write(QStringLiteral("data.qqq"), patternBytes(5));
    ScriptedFileDialog dialogs;
    PlatformAttachmentPicker picker(dialogs);
    dialogs.choose({QUrl::fromLocalFile(clip), QUrl::fromLocalFile(photo), QUrl::fromLocalFile(odd),
                    QUrl(QStringLiteral("https://cloud.example/remote.pdf"))});
    // The kind shapes the dialog's filter, not its result: data.qqq is no media file, yet it is
    // described like the others.
    const QList<PickedFile> files = test::waitFor(picker.pick(AttachmentKind::media));
    ASSERT_EQ(files.size(), 4);
    EXPECT_EQ(files.at(0).name, QStringLiteral("clip.MP4"));
    EXPECT_EQ(files.at(0).mimeType, QStringLiteral("video/mp4"));
    EXPECT_EQ(files.at(0).byteSize, 2048);
    EXPECT_FALSE(files.at(0).width);
    EXPECT_EQ(files.at(1).mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(files.at(1).width, 4); // read from the header, whatever the name says
    EXPECT_EQ(files.at(2).mimeType, QStringLiteral("application/octet-stream"));
    EXPECT_FALSE(files.at(2).width);
    EXPECT_EQ(files.at(3).name, QStringLiteral("remote.pdf"));
    // A URL that is not a local file stays in the list under its last path segment, but with no
    // locator and length 0.
    EXPECT_TRUE(files.at(3).locator.isEmpty());
    EXPECT_EQ(files.at(3).byteSize, 0);

    ASSERT_EQ(dialogs.requests().size(), 1);
    // Joining the filters makes the check independent of which filter an extension stands in. The
    // search is case-sensitive, so *.JPG needs a pattern of its own beside *.jpg.
    const QString filter = dialogs.requests().first().nameFilters.join(u';');
    for (const char *extension : {"*.heic", "*.jpg", "*.webm", "*.wmv", "*.JPG"})
        EXPECT_TRUE(filter.contains(QLatin1String(extension))) << extension;
    EXPECT_FALSE(filter.contains(QLatin1String("*.pdf")));

    // Documents: every file; cancelling gives nothing.
    EXPECT_TRUE(test::waitFor(picker.pick(AttachmentKind::document)).isEmpty());
    EXPECT_TRUE(dialogs.requests().last().nameFilters.isEmpty());
}

TEST_F(IntakeTest, APhotographIsKeptAndOnlyStashedCopiesAreReleased)
{
    PlatformCameraAttachments camera(&staging);
    // Empty bytes give no file at all, not a PickedFile of length 0.
    EXPECT_FALSE(test::waitFor(camera.describe({})));
    const QByteArray png = pngOf(64, 40);
    const auto photo = test::waitFor(camera.describe(png));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->name, QStringLiteral("Фото.png"));
    EXPECT_EQ(photo->byteSize, png.size());
    EXPECT_EQ(photo->width, 64);
    EXPECT_EQ(photo->height, 40);
    ASSERT_TRUE(QFile::exists(photo->locator));

    // The same bytes as the photograph, but outside the staging folder: release must decide by
    // where a file lies, not by what it contains.
    const QString own = write(QStringLiteral("mine.png"), png);
    test::waitFor(PickedBytes::release(&staging, own));
    EXPECT_TRUE(QFile::exists(own)); // the person's own file stays
    test::waitFor(PickedBytes::release(&staging, photo->locator));
    EXPECT_FALSE(QFile::exists(photo->locator));
    // Without a folder nothing is kept.
    EXPECT_FALSE(test::waitFor(photographToFile(nullptr, png, QStringLiteral("avatar.png"))));
}

} // namespace
} // namespace quillora::test
