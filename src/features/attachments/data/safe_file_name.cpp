#include "features/attachments/data/safe_file_name.h"

#include "core/util/trim_unicode.h"

namespace quillora {

namespace {

bool isReplaced(QChar c)
{
    static const QString special = QStringLiteral("<>:\"|?*&^%!`$(){}[];,=~");
    return c.unicode() < 32 || special.contains(c);
}

// The name with each character of category Cf (bidirectional overrides and isolates, zero-width
// joiners, the byte-order mark, ...) replaced by "_": invisible, they make a name read as
// another ("invoice\u202Efdp.exe" shows as "invoice" + "exe.pdf").
QString withoutFormatCharacters(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        }
        if (QChar::category(c) == QChar::Other_Format)
            out += u'_';
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

bool isDeviceDigit(QChar c)
{
    // Windows reserves the superscript forms too.
    return (c >= u'1' && c <= u'9') || c == u'\u00B9' || c == u'\u00B2' || c == u'\u00B3';
}

// Windows drops trailing dots and blanks of a name, so "CON .txt" opens the device as "CON.txt"
// does: the part before the first dot is tested without them.
bool isReservedDeviceName(const QString &name)
{
    QString stem = name.section(u'.', 0, 0).toUpper();
    while (stem.endsWith(u' '))
        stem.chop(1);
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (plain.contains(stem))
        return true;
    return stem.size() == 4
           && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
           && isDeviceDigit(stem[3]);
}

// Without the trailing dots and white space that Windows would drop anyway.
QString withoutTrailingDotsAndBlanks(QString name)
{
    while (!name.isEmpty() && (name.back() == u'.' || isUnicodeWhiteSpace(name.back().unicode())))
        name.chop(1);
    return name;
}

// No leading or trailing dots or white space, a name at all, and never a device name.
QString finish(QString name)
{
    qsizetype dots = 0;
    while (dots < name.size() && name[dots] == u'.')
        ++dots;
    name = withoutTrailingDotsAndBlanks(trimUnicode(name.mid(dots)));
    if (name.isEmpty())
        return QStringLiteral("attachment");
    if (isReservedDeviceName(name))
        name.prepend(u'_');
    return name;
}

// The last `length` UTF-16 units, one fewer when the cut would split a surrogate pair.
QString lastUnits(const QString &name, qsizetype length)
{
    qsizetype from = name.size() - length;
    if (from > 0 && name[from].isLowSurrogate())
        ++from;
    return name.mid(from);
}

} // namespace

QString safeFileName(const QString &name)
{
    QString piece = trimUnicode(name);
    const qsizetype separator = std::max(piece.lastIndexOf(u'/'), piece.lastIndexOf(u'\\'));
    if (separator >= 0)
        piece = piece.mid(separator + 1);
    piece = withoutFormatCharacters(piece);
    for (QChar &c : piece) {
        if (isReplaced(c))
            c = u'_';
    }
    QString safe = finish(piece);
    if (safe.size() <= kSafeFileNameLength)
        return safe;
    // The end keeps the extension; what the cut leaves at the front is made safe again.
    safe = finish(lastUnits(safe, kSafeFileNameLength));
    if (safe.size() > kSafeFileNameLength) // a device name at the front got its "_"
        safe = u'_' + safe.mid(2);
    return safe;
}

} // namespace quillora
