/*
 * Writes each byte as two hexadecimal digits, high half first.
 */
#include "core/identity/uuid_text.h"

namespace quillora {

QString formatUuid(const UuidBytes &bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A dash goes before these bytes, which puts them at text positions 8, 13, 18 and 23.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.append(QLatin1Char('-'));
        text.append(QLatin1Char(kDigits[bytes[i] >> 4]));
        text.append(QLatin1Char(kDigits[bytes[i] & 0x0f]));
    }
    return text;
}

} // namespace quillora
