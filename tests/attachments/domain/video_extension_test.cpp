/*
 * Checks how a file extension is chosen for a video from its first bytes, its MIME type and its
 * name, in that order, with the MIME subtype as the last resort. One table drives the test, and
 * its later rows hold names and types that must not put a path into the result.
 */
#include "features/attachments/domain/video_extension.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(VideoExtension, SignatureThenTypeThenNameThenSubtype)
{
    // The length is given because the data begins with zero bytes, where a C string would end. The
    // literal is split after \x20 since the f of ftyp is a hex digit and would be read into the
    // escape.
    const QByteArray mp4("\0\0\0\x20" "ftypisom", 12);
    const QByteArray webm("\x1A\x45\xDF\xA3\x01", 5);
    struct Case {
        QString fileName;
        QString mimeType;
        QByteArray bytes;
        QString expected;
    };
    // Four bytes of "ftyp" without the size in front are no signature, so that row falls to the
    // type. A name with a refused extension does not fall through to the subtype: "a./../../x"
    // with video/x-flv gives nothing.
    const Case cases[] = {
        {QStringLiteral("clip.mov"), QStringLiteral("video/quicktime"), mp4, QStringLiteral(".mp4")},
        {QStringLiteral("clip"), QStringLiteral("video/mp4"), webm, QStringLiteral(".webm")},
        {QStringLiteral("clip"), QStringLiteral("Video/MP4; codecs=avc1"), {}, QStringLiteral(".mp4")},
        {QStringLiteral("clip.bin"), QStringLiteral("video/quicktime"), "ftyp", QStringLiteral(".mov")},
        {QStringLiteral("clip.flv"), QStringLiteral("video/x-flv"), {}, QStringLiteral(".flv")},
        {QString(), QStringLiteral("video/x-flv"), {}, QStringLiteral(".x-flv")},
        {QString(), QStringLiteral("video/"), {}, QString()},
        {QString(), QString(), {}, QString()},
        // Server texts that would reach outside the temporary folder, or are no extension.
        {QStringLiteral("a./../../x"), QStringLiteral("video/x-flv"), {}, QString()},
        {QStringLiteral("clip.a/b"), QString(), {}, QString()},
        {QStringLiteral("clip.verylongext"), QString(), {}, QString()},
        {QString(), QStringLiteral("video/../../evil"), {}, QStringLiteral(".evil")},
        {QString(), QStringLiteral("video/-x"), {}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.fileName + QStringLiteral(" | ") + c.mimeType).toStdString());
        EXPECT_EQ(extensionFor(c.fileName, c.mimeType, c.bytes), c.expected);
    }
}
