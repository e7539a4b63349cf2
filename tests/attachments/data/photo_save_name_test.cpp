/*
 * Tests how a saved photo gets its name: the type is sniffed from the leading bytes, and that
 * type, not the given name, decides the extension.
 */
#include "features/attachments/data/photo_save_name.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {
const QByteArray kPng("\x89PNG\r\n\x1a\n", 8);
const QByteArray kJpeg("\xFF\xD8\xFF\xE0", 4);
// The length is explicit because the size field holds zero bytes that would end the string early.
// WEBP stands at offset 8, after RIFF and the four size bytes.
const QByteArray kWebp("RIFF\x10\x00\x00\x00WEBPVP8 ", 16);
} // namespace

TEST(PhotoSaveName, SniffsTheThreePictureTypes)
{
    struct Case {
        QByteArray bytes;
        std::optional<QString> type;
    };
    // RIFF alone is not enough: WAVE at offset 8 is another format, and 11 bytes end one short of
    // the full WEBP mark.
    const Case cases[] = {
        {kPng, QStringLiteral("image/png")},
        {kJpeg, QStringLiteral("image/jpeg")},
        {kWebp, QStringLiteral("image/webp")},
        {QByteArray("\x89PN", 3), std::nullopt},  // shorter than the signature
        {QByteArray("RIFF\0\0\0\0WAVE", 12), std::nullopt},
        {QByteArray("RIFF\0\0\0\0WEB", 11), std::nullopt},
        {QByteArray("GIF89a"), std::nullopt},
        {QByteArray(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(sniffPictureType(c.bytes), c.type);
    }
}

TEST(PhotoSaveName, TheNameTakesTheExtensionOfWhatTheBytesAre)
{
    struct Case {
        std::optional<QString> fileName;
        QString title;
        QByteArray bytes;
        QString expected;
    };
    // An extension that fits the type stays as typed, such as PNG or JPE; otherwise only the last
    // one is replaced, so archive.tar.gz becomes archive.tar.png. An unknown type changes nothing.
    // A title standing in for a missing file name has the extension appended even if it seems to
    // have one, giving Команда.jpg.jpg.
    const Case cases[] = {
        {QStringLiteral("photo.jpg"), QStringLiteral("photo.jpg"), kPng, QStringLiteral("photo.png")},
        {QStringLiteral("photo.PNG"), QStringLiteral("photo.PNG"), kPng, QStringLiteral("photo.PNG")},
        {QStringLiteral("photo.jpeg"), {}, kJpeg, QStringLiteral("photo.jpeg")},
        {QStringLiteral("photo.JPE"), {}, kJpeg, QStringLiteral("photo.JPE")},
        {QStringLiteral("photo"), {}, kWebp, QStringLiteral("photo.webp")},
        {QStringLiteral("archive.tar.gz"), {}, kPng, QStringLiteral("archive.tar.png")},
        {QStringLiteral("scan.bmp"), {}, QByteArray("BM"), QStringLiteral("scan.bmp")},
        {QStringLiteral("../../x.jpg"), {}, kJpeg, QStringLiteral("x.jpg")},
        {std::nullopt, QStringLiteral("Команда"), kJpeg, QStringLiteral("Команда.jpg")},
        {std::nullopt, QStringLiteral("Команда.jpg"), kJpeg, QStringLiteral("Команда.jpg.jpg")},
        {std::nullopt, QStringLiteral("Команда"), QByteArray("??"), QStringLiteral("Команда")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName.value_or(c.title).toStdString());
        EXPECT_EQ(photoSaveName(c.fileName, c.title, sniffPictureType(c.bytes)), c.expected);
    }
}
