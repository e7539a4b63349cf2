/*
 * Turns the number of attempts so far into a random delay. next() takes the cap for the current
 * count, raises the count and draws through the injected source.
 */
#include "features/realtime/data/backoff.h"

#include <QRandomGenerator>

#include <algorithm>
#include <memory>

namespace quillora {

Backoff::RandomSource Backoff::seededRandom(quint64 seed)
{
    // Shared, because a copied std::function must go on drawing from the same generator.
    auto generator = std::make_shared<QRandomGenerator64>(seed);
    return [generator](qint64 maxInclusive) -> qint64 {
        if (maxInclusive <= 0)
            return 0;
        return generator->bounded(qint64(0), maxInclusive + 1);
    };
}

Backoff::Backoff(RandomSource random)
    : m_random(random ? std::move(random)
                      : seededRandom(QRandomGenerator::system()->generate64()))
{
}

Duration Backoff::capFor(int attempt)
{
    using namespace std::chrono;
    // Bounding the exponent keeps the shift within 64 bits: attempt 4 gives 16000 ms, attempt 5
    // gives 32000, cut to 30000.
    const int exponent = std::clamp(attempt, 0, 20);
    const qint64 capMillis = std::min<qint64>(duration_cast<milliseconds>(kBase).count()
                                                  << exponent,
                                              duration_cast<milliseconds>(kMax).count());
    return milliseconds(capMillis);
}

Duration Backoff::next()
{
    using namespace std::chrono;
    const qint64 capMillis = duration_cast<milliseconds>(capFor(m_attempts)).count();
    if (m_attempts < 1'000'000)
        ++m_attempts;
    const qint64 drawn = std::clamp<qint64>(m_random(capMillis), 0, capMillis);
    return milliseconds(drawn);
}

} // namespace quillora
