/*
 * Picks a file extension for a video by trying its sources in a fixed order and stopping at the
 * first that decides. The signature and the type table yield constant extensions; text taken from
 * the file name or the MIME subtype must pass isSafeExtension first.
 */
#include "features/attachments/domain/video_extension.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace quillora {

namespace {

// A dot, then up to eight letters and digits, a hyphen allowed after the first ("x-flv").
bool isSafeExtension(const QString &extension)
{
    static const QRegularExpression safe(QStringLiteral("^\\.[A-Za-z0-9][A-Za-z0-9-]{0,7}$"));
    return safe.match(extension).hasMatch();
}

QString fromSignature(const QByteArray &bytes)
{
    // In an MP4-family file the first four bytes hold the box size, so the marker starts at offset
    // 4.
    if (bytes.size() >= 8 && bytes.mid(4, 4) == QByteArrayLiteral("ftyp"))
        return QStringLiteral(".mp4");
    if (bytes.size() >= 4 && bytes.left(4) == QByteArray("\x1A\x45\xDF\xA3", 4))
        return QStringLiteral(".webm");
    return {};
}

QString fromType(const QString &type)
{
    static const std::array<std::pair<const char *, const char *>, 9> table{{
        {"video/mp4", ".mp4"},
        {"video/quicktime", ".mov"},
        {"video/webm", ".webm"},
        {"video/x-matroska", ".mkv"},
        {"video/x-msvideo", ".avi"},
        {"video/mpeg", ".mpeg"},
        {"video/3gpp", ".3gp"},
        {"video/ogg", ".ogv"},
        {"video/x-ms-wmv", ".wmv"},
    }};
    for (const auto &[name, extension] : table) {
        if (type == QLatin1String(name))
            return QString::fromLatin1(extension);
    }
    return {};
}

} // namespace

QString extensionFor(const QString &fileName, const QString &mimeType, const QByteArray &bytes)
{
    if (const QString signature = fromSignature(bytes); !signature.isEmpty())
        return signature;
    // Parameters are cut off, so "Video/MP4; codecs=avc1" is looked up as "video/mp4".
    const QString type = mimeType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (const QString known = fromType(type); !known.isEmpty())
        return known;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString own = fileName.mid(dot);
        // A name with a dot settles the matter: an unsuitable extension gives an empty result and
        // the subtype is not tried.
        return isSafeExtension(own) ? own : QString();
    }
    const QString subtype = mimeType.mid(mimeType.lastIndexOf(QLatin1Char('/')) + 1);
    // Without a slash the line above yields the whole text, so the slash has to be checked
    // separately.
    if (subtype.isEmpty() || !mimeType.contains(QLatin1Char('/')))
        return {};
    const QString guessed = QLatin1Char('.') + subtype;
    return isSafeExtension(guessed) ? guessed : QString();
}

} // namespace quillora
