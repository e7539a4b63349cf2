#pragma once
// Identifiers of durable work made on this device: version-7 UUIDs from one monotonic
// generator, so an identifier made later sorts after an earlier one as text, even within one
// millisecond and even when the wall clock steps back.
//
// Layout: 48-bit millisecond timestamp, version 7, then a 74-bit entropy value split around
// the variant bits (12 bits of rand_a, 62 bits of rand_b). Within one millisecond the whole
// 74-bit entropy counts up by one per identifier; when it would overflow, the generator moves
// on to the next millisecond with fresh entropy.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillora {

class UuidV7Generator {
public:
    // Whole milliseconds since the Unix epoch, UTC.
    using ClockFunction = std::function<qint64()>;
    // Returns `count` values, each meant to be a byte (0..255).
    using EntropyFunction = std::function<std::vector<int>(int count)>;

    // An empty entropy function takes the process's cryptographically secure generator.
    explicit UuidV7Generator(ClockFunction clock, EntropyFunction entropy = {});

    // The next identifier. Throws StateError when the clock is outside the 48-bit range
    // ("UUIDv7 timestamp is outside its 48-bit range"), when the last millisecond of that range
    // has no entropy left ("UUIDv7 timestamp and entropy are exhausted"), or when the entropy
    // source misbehaves ("UUIDv7 entropy source must return exactly 10 bytes").
    QString generate();

    // The wall clock, for the process's shared generator (newUuidV7) and benchmarks.
    static qint64 systemMillis();
    // `count` bytes from the process's cryptographically secure generator.
    static std::vector<int> randomSecureBytes(int count);

private:
    __extension__ using Entropy = unsigned __int128;

    Entropy newEntropy() const;

    ClockFunction m_clock;
    EntropyFunction m_entropy;
    std::optional<qint64> m_lastTimestamp;
    std::optional<Entropy> m_lastEntropy;
};

// The next identifier of the process's shared generator (made on first use). Safe from any
// thread; identifiers of one process are in order whichever thread draws them.
QString newUuidV7();

// True for the lower-case canonical text of a version-7 UUID with the RFC variant:
// 8-4-4-4-12 lower-case hexadecimal digits, version digit 7, variant digit 8, 9, a or b.
bool isCanonicalUuidV7(const QString &text);

} // namespace quillora
