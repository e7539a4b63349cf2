/*
 * Finds a content type by the extension of a file name. The name is cut down to its last path
 * segment, the text after the last dot is lower-cased, and the result is looked up in a hash built
 * once from the constant table. Every name without a usable match ends at the same generic binary
 * type. The type strings matter beyond display: PickedFile::isBlocked compares them character for
 * character, so changing the spelling of a type here can change which files are blocked.
 */
#include "features/attachments/domain/mime_type_of.h"

#include <QHash>

#include <algorithm>
#include <string_view>
#include <utility>

namespace quillora {

namespace {

// Extension -> type, after the standard registry of extensions and types.
constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
    // pictures
    {"avif", "image/avif"},
    {"bmp", "image/bmp"},
    {"gif", "image/gif"},
    {"heic", "image/heic"},
    {"heif", "image/heif"},
    {"ico", "image/x-icon"},
    {"jpe", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"png", "image/png"},
    {"psd", "image/vnd.adobe.photoshop"},
    {"svg", "image/svg+xml"},
    {"svgz", "image/svg+xml"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"webp", "image/webp"},
    // video
    {"3g2", "video/3gpp2"},
    {"3gp", "video/3gpp"},
    {"avi", "video/x-msvideo"},
    {"flv", "video/x-flv"},
    {"m4v", "video/x-m4v"},
    {"mkv", "video/x-matroska"},
    {"mov", "video/quicktime"},
    {"mp4", "video/mp4"},
    {"mp4v", "video/mp4"},
    {"mpe", "video/mpeg"},
    {"mpeg", "video/mpeg"},
    {"mpg", "video/mpeg"},
    {"mpg4", "video/mp4"},
    {"ogv", "video/ogg"},
    {"qt", "video/quicktime"},
    {"webm", "video/webm"},
    {"wmv", "video/x-ms-wmv"},
    // audio
    {"aac", "audio/x-aac"},
    {"amr", "audio/amr"},
    {"flac", "audio/x-flac"},
    {"m4a", "audio/mp4"},
    {"mid", "audio/midi"},
    {"midi", "audio/midi"},
    {"mp3", "audio/mpeg"},
    {"mpga", "audio/mpeg"},
    {"oga", "audio/ogg"},
    {"ogg", "audio/ogg"},
    {"opus", "audio/ogg"},
    {"wav", "audio/x-wav"},
    {"weba", "audio/webm"},
    {"wma", "audio/x-ms-wma"},
    // documents and text
    {"csv", "text/csv"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"dot", "application/msword"},
    {"epub", "application/epub+zip"},
    {"ics", "text/calendar"},
    {"json", "application/json"},
    {"log", "text/plain"},
    {"md", "text/markdown"},
    {"markdown", "text/markdown"},
    {"odp", "application/vnd.oasis.opendocument.presentation"},
    {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {"odt", "application/vnd.oasis.opendocument.text"},
    {"pdf", "application/pdf"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"rtf", "application/rtf"},
    {"tsv", "text/tab-separated-values"},
    {"txt", "text/plain"},
    {"vcf", "text/x-vcard"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"xml", "application/xml"},
    // markup, styles and scripts
    {"css", "text/css"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"js", "application/javascript"},
    {"mjs", "text/javascript"},
    {"xht", "application/xhtml+xml"},
    {"xhtml", "application/xhtml+xml"},
    // programs and packages
    {"apk", "application/vnd.android.package-archive"},
    {"bat", "application/x-msdownload"},
    {"com", "application/x-msdownload"},
    {"csh", "application/x-csh"},
    {"deb", "application/x-debian-package"},
    {"dll", "application/x-msdownload"},
    {"dmg", "application/x-apple-diskimage"},
    {"exe", "application/x-msdownload"},
    {"iso", "application/x-iso9660-image"},
    {"jar", "application/java-archive"},
    {"msi", "application/x-msdownload"},
    {"sh", "application/x-sh"},
    // archives
    {"7z", "application/x-7z-compressed"},
    {"bz2", "application/x-bzip2"},
    {"gz", "application/gzip"},
    {"rar", "application/x-rar-compressed"},
    {"tar", "application/x-tar"},
    {"tgz", "application/gzip"},
    {"xz", "application/x-xz"},
    {"zip", "application/zip"},
    // fonts
    {"otf", "font/otf"},
    {"ttf", "font/ttf"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
};

// The hash is filled on the first call and kept for the rest of the run; C++ guarantees that
// concurrent first calls initialise a local static once. Keys are stored exactly as written above,
// so a new extension must be in lower case, without its dot, or the lookup never finds it. If an
// extension were listed twice, the later entry would replace the earlier one.
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> types = [] {
        QHash<QString, QString> result;
        for (const auto &[extension, type] : kTypes) {
            // A string_view does not promise a closing zero, so the length is passed along with
            // the pointer.
            result.insert(QString::fromLatin1(extension.data(), qsizetype(extension.size())),
                          QString::fromLatin1(type.data(), qsizetype(type.size())));
        }
        return result;
    }();
    return types;
}

} // namespace

QString mimeTypeOf(const QString &fileName)
{
    // Only the last segment counts, so a dot in a folder name is never taken for an extension.
    const qsizetype slash =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    // lastIndexOf gives -1 when there is no separator, so slash + 1 is then 0 and the whole name
    // is kept. For "v1.2/readme" the segment is "readme", which has no dot and therefore no
    // extension.
    const QStringView name = QStringView(fileName).mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The second test refuses a name that ends in its dot, such as "notes.". A leading dot does
    // count, so ".html" is taken as the extension html.
    if (dot >= 0 && dot + 1 < name.size()) {
        // "backup.tar.GZ" gives "gz" and so application/gzip; the tar part plays no role.
        const auto found = table().constFind(name.mid(dot + 1).toString().toLower());
        // Both calls return the same static hash, which is what makes comparing the two iterators
        // valid.
        if (found != table().cend())
            return *found;
    }
    return QStringLiteral("application/octet-stream");
}

} // namespace quillora
