#include "features/cache/data/cache_guard.h"

#include "core/async/with_timeout.h"

#include <vector>

namespace quillora {

namespace {

QCoro::Task<> awaitQuiet(Completer<> quiet)
{
    co_await quiet.future();
}

} // namespace

void CacheGuard::leave()
{
    --m_running;
    if (m_running > 0)
        return;
    // Over a copy: a woken waiter removes itself from the list.
    const std::vector<Waiter> waiters(m_waiters.begin(), m_waiters.end());
    for (const auto &waiter : waiters) {
        auto quiet = waiter.quiet;
        if (!quiet.isCompleted())
            quiet.complete();
    }
}

void CacheGuard::removeWaiter(quint64 id)
{
    m_waiters.remove_if([id](const Waiter &waiter) { return waiter.id == id; });
}

QCoro::Task<bool> CacheGuard::waitForQuiet()
{
    if (m_running <= 0)
        co_return true;
    auto self = shared_from_this();
    const quint64 id = ++m_nextWaiter;
    Completer<> quiet;
    m_waiters.push_back(Waiter{id, quiet});
    bool quietInTime = false;
    std::exception_ptr failure;
    try {
        co_await withTimeout(awaitQuiet(quiet), kQuietTimeout, self->m_clock);
        quietInTime = true;
    } catch (const TimeoutException &) {
        quietInTime = false;
    } catch (...) {
        failure = std::current_exception();
    }
    // A waiter that timed out is completed as it goes, so the wait still parked on it ends too.
    quiet.complete();
    self->removeWaiter(id);
    if (failure)
        std::rethrow_exception(failure);
    co_return quietInTime;
}

} // namespace quillora
