#include "features/attachments/data/safe_file_name.h"

#include "core/util/trim_unicode.h"

namespace quillora {

namespace {

bool isReplaced(QChar c)
{
    static const QString special = QStringLiteral("<>:\"|?*&^%!`$(){}[];,=~");
    return c.unicode() < 32 || special.contains(c);
}

bool isReservedDeviceName(const QString &name)
{
    const QString stem = name.section(u'.', 0, 0).toUpper();
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (plain.contains(stem))
        return true;
    return stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
           && stem[3] >= u'1' && stem[3] <= u'9';
}

// No leading dots or white space, a name at all, and never a device name.
QString finish(QString name)
{
    qsizetype dots = 0;
    while (dots < name.size() && name[dots] == u'.')
        ++dots;
    name = trimUnicode(name.mid(dots));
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
