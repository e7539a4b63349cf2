/*
 * Makes identifiers that sort in the order they were made, and checks the text form of such
 * identifiers. generate reads the clock, compares it with the remembered timestamp, then either
 * counts the remembered entropy up or draws new entropy, and encode packs both into 16 bytes.
 * newUuidV7 shares one generator across threads under a lock.
 */
#include "core/identity/uuid_v7_generator.h"

#include "core/identity/uuid_text.h"
#include "core/time/clock.h"
#include "core/util/errors.h"

#include <QRandomGenerator>

#include <algorithm>
#include <mutex>

namespace quillora {

namespace {

__extension__ using Uint128 = unsigned __int128;

constexpr qint64 kMaxTimestamp = (qint64(1) << 48) - 1;
constexpr Uint128 kEntropyMask = (Uint128(1) << 74) - 1;
constexpr Uint128 kRandBMask = (Uint128(1) << 62) - 1;
constexpr int kEntropyBytes = 10;

// Packs the highest bits first, so that comparing the texts compares the timestamp and then the
// entropy. Expects a timestamp below 2^48 and an entropy below 2^74.
UuidBytes encode(qint64 timestamp, Uint128 entropy)
{
    UuidBytes bytes{};
    // Big-endian: byte 0 takes bits 40 to 47 and byte 5 the lowest eight.
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<std::uint8_t>(timestamp >> (8 * (5 - i)));
    const Uint128 randA = entropy >> 62; // 12 bits
    const Uint128 randB = entropy & kRandBMask;
    // The version digit shares its byte with the top four bits of randA: 0xabc gives the bytes
    // 0x7a and 0xbc.
    bytes[6] = static_cast<std::uint8_t>(0x70 | (randA >> 8));
    bytes[7] = static_cast<std::uint8_t>(randA);
    // The top six of the 62 bits go below the two variant bits, so this byte runs from 0x80 to
    // 0xbf.
    bytes[8] = static_cast<std::uint8_t>(0x80 | (randB >> 56));
    for (int i = 9; i < 16; ++i)
        bytes[i] = static_cast<std::uint8_t>(randB >> (8 * (15 - i)));
    return bytes;
}

bool isLowerHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f');
}

} // namespace

UuidV7Generator::UuidV7Generator(ClockFunction clock, EntropyFunction entropy)
    : m_clock(std::move(clock)),
      m_entropy(entropy ? std::move(entropy) : EntropyFunction(&UuidV7Generator::randomSecureBytes))
{
}

qint64 UuidV7Generator::systemMillis()
{
    return SystemClock().now().millis();
}

std::vector<int> UuidV7Generator::randomSecureBytes(int count)
{
    // A negative count gives an empty list instead of turning into a huge size.
    std::vector<int> bytes(static_cast<std::size_t>(std::max(count, 0)));
    auto *random = QRandomGenerator::system();
    for (auto &byte : bytes)
        byte = static_cast<int>(random->bounded(256u));
    return bytes;
}

UuidV7Generator::Entropy UuidV7Generator::newEntropy() const
{
    const std::vector<int> bytes = m_entropy(kEntropyBytes);
    if (bytes.size() != kEntropyBytes
        || std::any_of(bytes.begin(), bytes.end(), [](int b) { return b < 0 || b > 255; })) {
        throw StateError("UUIDv7 entropy source must return exactly 10 bytes");
    }
    Entropy value = 0;
    for (int byte : bytes)
        value = (value << 8) | static_cast<Entropy>(byte);
    // Ten bytes are 80 bits; the mask drops the top six to leave 74.
    return value & kEntropyMask;
}

QString UuidV7Generator::generate()
{
    const qint64 now = m_clock();
    if (now < 0 || now > kMaxTimestamp)
        throw StateError("UUIDv7 timestamp is outside its 48-bit range");

    // Never back in time: a clock that steps back keeps counting in the last millisecond.
    qint64 timestamp = m_lastTimestamp ? std::max(now, *m_lastTimestamp) : now;
    Entropy entropy;
    // Also true when the clock stepped back, since the timestamp was then raised to the last one.
    if (m_lastTimestamp && *m_lastTimestamp == timestamp) {
        entropy = (m_lastEntropy ? *m_lastEntropy : newEntropy()) + 1;
        // The count has reached 2^74 and no longer fits. The timestamp moves one millisecond ahead
        // of the last one, and later calls stay there until the clock catches up.
        if (entropy > kEntropyMask) {
            if (timestamp == kMaxTimestamp)
                throw StateError("UUIDv7 timestamp and entropy are exhausted");
            entropy = newEntropy();
            timestamp += 1;
        }
    } else {
        entropy = newEntropy();
    }
    // Stored only after every check and entropy draw has succeeded, so a StateError leaves the
    // earlier state as it was.
    m_lastTimestamp = timestamp;
    m_lastEntropy = entropy;
    return formatUuid(encode(timestamp, entropy));
}

QString newUuidV7()
{
    // Made on first use and kept for the process; its memory of the last identifier is what
    // keeps identifiers of one run in order. The durable outbox also draws identifiers inside
    // its transactions on the database worker, so the generator is shared under a lock.
    static UuidV7Generator canonicalIdGenerator(&UuidV7Generator::systemMillis);
    // Guards both remembered values: two threads inside generate at once could read the same state
    // and return the same identifier.
    static std::mutex lock;
    const std::lock_guard<std::mutex> held(lock);
    return canonicalIdGenerator.generate();
}

bool isCanonicalUuidV7(const QString &text)
{
    // Same as ^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$ with no
    // trailing line break allowed.
    if (text.size() != 36)
        return false;
    // Positions 14 and 19 are the first digits of the third and fourth groups, which hold the
    // version and the variant.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-'))
                return false;
        } else if (i == 14) {
            if (c != QLatin1Char('7'))
                return false;
        } else if (i == 19) {
            if (c != QLatin1Char('8') && c != QLatin1Char('9') && c != QLatin1Char('a')
                && c != QLatin1Char('b'))
                return false;
        } else if (!isLowerHex(c)) {
            return false;
        }
    }
    return true;
}

} // namespace quillora
