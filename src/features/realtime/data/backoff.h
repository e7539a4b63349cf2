#pragma once
// Randomised exponential backoff of the reconnect attempts: the cap doubles from 1 s up to
// 30 s, and each delay is a whole number of milliseconds drawn uniformly from 0 to the cap,
// both included, so many clients that lost the server together do not return together.

#include "core/time/instant.h"

#include <functional>

namespace quillora {

class Backoff {
public:
    // A uniformly random whole number from 0 to `maxInclusive`, both included.
    using RandomSource = std::function<qint64(qint64 maxInclusive)>;

    static constexpr Duration kBase = std::chrono::seconds(1);
    static constexpr Duration kMax = std::chrono::seconds(30);

    // Without a source, a non-cryptographic generator seeded from the system is used.
    explicit Backoff(RandomSource random = {});

    // A deterministic source for tests.
    static RandomSource seededRandom(quint64 seed);

    // The delay before the next attempt; counts the attempt.
    Duration next();
    // Back to the first cap (after a successful connection and on stop).
    void reset() { m_attempts = 0; }
    int attempts() const { return m_attempts; }

    // min(1 s x 2^min(attempt, 20), 30 s).
    static Duration capFor(int attempt);

private:
    RandomSource m_random;
    int m_attempts = 0;
};

} // namespace quillora
