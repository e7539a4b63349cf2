/*
 * Hashes the UTF-8 encoding, so equal strings give equal digests on every platform.
 */
#include "core/util/sha256_hex.h"

#include <QCryptographicHash>

namespace quillora {

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace quillora
