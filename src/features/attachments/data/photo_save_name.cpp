/*
 * Recognises three picture formats by their leading bytes and builds a file name whose extension
 * agrees with the format. The two public functions share no state: the naming one takes the type
 * in the same spelling the sniffing one returns, and looks up the extensions accepted for it. A
 * type without known extensions leaves the name unextended.
 */
#include "features/attachments/data/photo_save_name.h"

#include "features/attachments/data/safe_file_name.h"

#include <QStringList>

namespace quillora {

namespace {

bool startsWith(const QByteArray &bytes, qsizetype offset, const QByteArray &signature)
{
    return bytes.size() >= offset + signature.size()
           && bytes.mid(offset, signature.size()) == signature;
}

// The extensions of each picture type, the first being the one added.
QStringList extensionsOf(const QString &type)
{
    if (type == QStringLiteral("image/png"))
        return {QStringLiteral("png")};
    if (type == QStringLiteral("image/jpeg"))
        return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe")};
    if (type == QStringLiteral("image/webp"))
        return {QStringLiteral("webp")};
    return {};
}

// The position of the dot that starts the extension; -1 when there is none (a leading dot
// starts no extension).
qsizetype extensionDot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // For "photo.tar.gz" the dot is at 9 and only "gz" is the extension; for ".png" it is at 0, so
    // the result is -1.
    return dot > 0 ? dot : -1;
}

} // namespace

std::optional<QString> sniffPictureType(const QByteArray &bytes)
{
    if (startsWith(bytes, 0, QByteArray("\x89PNG", 4)))
        return QStringLiteral("image/png");
    if (startsWith(bytes, 0, QByteArray("\xFF\xD8\xFF", 3)))
        return QStringLiteral("image/jpeg");
    // RIFF also carries other formats such as WAV and AVI, so the tag at offset 8 decides; bytes 4
    // to 7 hold a length and are skipped. At least 12 bytes are needed for a match.
    if (startsWith(bytes, 0, QByteArrayLiteral("RIFF")) && startsWith(bytes, 8, QByteArrayLiteral("WEBP")))
        return QStringLiteral("image/webp");
    return std::nullopt;
}

QString photoSaveName(const std::optional<QString> &fileName, const QString &title,
                      const std::optional<QString> &pictureType)
{
    const QStringList extensions = pictureType ? extensionsOf(*pictureType) : QStringList();
    if (!fileName) {
        const QString name = safeFileName(title);
        // A dot inside a title is not taken for an extension: "Trip 12.05" as a PNG becomes "Trip
        // 12.05.png".
        return extensions.isEmpty() ? name : name + QLatin1Char('.') + extensions.first();
    }
    const QString name = safeFileName(*fileName);
    if (extensions.isEmpty())
        return name;
    const qsizetype dot = extensionDot(name);
    // Compared in lower case but returned untouched, so "SCAN.JPG" keeps its capitals for a JPEG.
    if (dot >= 0 && extensions.contains(name.mid(dot + 1).toLower()))
        return name;
    return (dot >= 0 ? name.left(dot) : name) + QLatin1Char('.') + extensions.first();
}

} // namespace quillora
