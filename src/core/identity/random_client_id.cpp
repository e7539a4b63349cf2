/*
 * Draws 128 random bits, then overwrites the version and variant bits.
 */
#include "core/identity/random_client_id.h"

#include "core/identity/uuid_text.h"

#include <QRandomGenerator>

namespace quillora {

QString randomClientId()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    UuidBytes bytes{};
    // Each word yields four bytes, lowest first: byte 6 is bits 16 to 23 of words[1].
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
    bytes[6] = (bytes[6] & 0x0f) | 0x40; // version 4
    bytes[8] = (bytes[8] & 0x3f) | 0x80; // variant 10
    return formatUuid(bytes);
}

} // namespace quillora
