#pragma once
// Files of the upload tests: written into a temporary folder, with their expected digest.

#include "features/attachments/domain/picked_file.h"
#include "temp_dir.h"

#include <QCryptographicHash>
#include <QFile>

namespace quillora::test {

// `size` bytes of a repeating pattern.
inline QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

inline QByteArray sha256Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Writes `bytes` to `name` in `dir` and describes it as a picked file.
inline PickedFile writePicked(const TempDir &dir, const QString &name, const QByteArray &bytes,
                              const QString &mimeType = QStringLiteral("application/pdf"))
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    PickedFile picked;
    picked.name = name;
    picked.byteSize = bytes.size();
    picked.mimeType = mimeType;
    picked.locator = file.fileName();
    return picked;
}

} // namespace quillora::test
