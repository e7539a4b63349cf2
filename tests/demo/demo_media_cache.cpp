#include "demo_media_cache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

namespace quillora::test {

namespace {

// Raised whenever an entry's layout changes, so no program reads another layout.
constexpr char kFormat[] = "quillora-demo-media-1";
// Each entry: this tag, the payload's length (8 bytes, little-endian), its SHA-1, the payload.
constexpr char kTag[8] = {'Q', 'D', 'M', 'E', 'D', 'I', 'A', '1'};
constexpr qsizetype kHashSize = 20;
constexpr qsizetype kHeaderSize = sizeof kTag + 8 + kHashSize;
constexpr qsizetype kIdentityLength = 16;

QByteArray sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// This program's identity: a rebuilt server has a new size or modification time.
QString programIdentity()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    if (!program.exists())
        return {};
    QByteArray what(kFormat);
    what += '\n' + QByteArray::number(program.size());
    what += '\n' + QByteArray::number(program.lastModified().toMSecsSinceEpoch());
    what += '\n' + QByteArray(qVersion());
    return QString::fromLatin1(sha1(what).toHex().left(kIdentityLength));
}

bool isIdentityName(const QString &name)
{
    if (name.size() != kIdentityLength)
        return false;
    for (QChar c : name) {
        if (!(c.isDigit() || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

// This program's folder of entries (made on first use, the other programs' ones removed), or
// an empty text when there is none: then nothing is cached.
QString makeFolder()
{
    const QString identity = programIdentity();
    if (identity.isEmpty())
        return {};
    QDir base(qEnvironmentVariable("QUILLORA_DEMO_MEDIA_CACHE",
                                   QStringLiteral(QUILLORA_DEMO_MEDIA_CACHE_DIR)));
    if (base.exists(identity))
        return base.filePath(identity);
    if (!base.mkpath(identity))
        return {};
    // Entries of earlier builds are never read again.
    for (const QString &other : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (other != identity && isIdentityName(other))
            QDir(base.filePath(other)).removeRecursively();
    }
    return base.filePath(identity);
}

const QString &folder()
{
    static const QString path = makeFolder();
    return path;
}

QString entryPath(const QString &name)
{
    return folder().isEmpty() ? QString() : folder() + u'/' + name;
}

} // namespace

std::optional<QByteArray> findDemoMedia(const QString &name)
{
    const QString path = entryPath(name);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray entry = file.readAll();
    if (entry.size() < kHeaderSize || !entry.startsWith(QByteArrayView(kTag, sizeof kTag)))
        return std::nullopt;
    const quint64 length = qFromLittleEndian<quint64>(entry.constData() + sizeof kTag);
    if (length != static_cast<quint64>(entry.size() - kHeaderSize))
        return std::nullopt;
    QByteArray payload = entry.mid(kHeaderSize);
    if (sha1(payload) != entry.mid(sizeof kTag + 8, kHashSize))
        return std::nullopt;
    return payload;
}

void storeDemoMedia(const QString &name, const QByteArray &bytes)
{
    const QString path = entryPath(name);
    if (path.isEmpty())
        return;
    char length[8];
    qToLittleEndian<quint64>(static_cast<quint64>(bytes.size()), length);
    // Written beside the entry and renamed over it once whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(kTag, sizeof kTag);
    file.write(length, sizeof length);
    file.write(sha1(bytes));
    file.write(bytes);
    file.commit();
}

QByteArray cachedDemoMedia(const QString &name, const std::function<QByteArray()> &make)
{
    if (std::optional<QByteArray> cached = findDemoMedia(name))
        return *std::move(cached);
    QByteArray bytes = make();
    if (!bytes.isEmpty())
        storeDemoMedia(name, bytes);
    return bytes;
}

} // namespace quillora::test
