#pragma once
// The write guard of the cache database. Guarded work is counted while it runs, so an update
// shutdown can seal the guard (refusing new work) and wait until the running work is done.
//
// A guarded action receives a `GuardScope` token. Work nested inside it (the action's own
// calls to the guard, and the work it starts) hands the token back, and then runs directly:
// it is neither counted again nor refused by a seal that came after the outer action started.

#include "core/async/completer.h"
#include "features/cache/data/cache_sealed_exception.h"
#include "core/time/clock.h"

#include <QCoroTask>

#include <chrono>
#include <list>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace quillora {

class CacheGuard;

// Proof that the holder runs inside guarded work of one guard.
class GuardScope {
public:
    GuardScope(const GuardScope &) = default;
    GuardScope &operator=(const GuardScope &) = default;
    bool belongsTo(const CacheGuard *guard) const { return m_owner == guard; }

private:
    friend class CacheGuard;
    explicit GuardScope(const CacheGuard *owner) : m_owner(owner) {}
    const CacheGuard *m_owner;
};

class CacheGuard : public std::enable_shared_from_this<CacheGuard> {
    template<typename Action>
    using TaskOf = std::invoke_result_t<Action &, GuardScope>;
    template<typename Action>
    using ValueOf = typename TaskOf<Action>::value_type;

public:
    static constexpr Duration kQuietTimeout = std::chrono::seconds(2);

    static std::shared_ptr<CacheGuard> create(Clock &clock)
    {
        return std::shared_ptr<CacheGuard>(new CacheGuard(clock));
    }

    // Runs `action(GuardScope)` as new guarded work: fails with CacheSealedException without
    // running it while sealed; otherwise counts it until its task ends. The action's value or
    // failure passes through unchanged.
    template<typename Action>
    TaskOf<Action> run(Action action)
    {
        return guarded<ValueOf<Action>>(shared_from_this(), std::move(action));
    }

    // Runs `action` as part of the guarded work that `scope` belongs to: at once, without a
    // count or a seal test. A scope of another guard counts as none.
    template<typename Action>
    TaskOf<Action> run(const GuardScope &scope, Action action)
    {
        if (!scope.belongsTo(this))
            return run(std::move(action));
        return direct<ValueOf<Action>>(std::move(action), scope);
    }

    void seal() { m_sealed = true; }
    void unseal() { m_sealed = false; }
    bool isSealed() const { return m_sealed; }
    int running() const { return m_running; }

    // True at once when nothing guarded runs; otherwise true when the running work ends within
    // 2 s, false after 2 s.
    QCoro::Task<bool> waitForQuiet();

private:
    explicit CacheGuard(Clock &clock) : m_clock(clock) {}

    struct Waiter {
        quint64 id;
        Completer<> quiet;
    };

    // Counts the running action; leaving it wakes the quiet waiters when nothing runs.
    class Entry {
    public:
        explicit Entry(std::shared_ptr<CacheGuard> guard) : m_guard(std::move(guard))
        {
            ++m_guard->m_running;
        }
        Entry(const Entry &) = delete;
        Entry &operator=(const Entry &) = delete;
        ~Entry() { m_guard->leave(); }

    private:
        std::shared_ptr<CacheGuard> m_guard;
    };

    template<typename T, typename Action>
    static QCoro::Task<T> guarded(std::shared_ptr<CacheGuard> self, Action action)
    {
        if (self->m_sealed)
            throw CacheSealedException();
        Entry entry(self);
        co_return co_await action(GuardScope(self.get()));
    }

    // Keeps the action (and what it captured) alive while its task runs.
    template<typename T, typename Action>
    static QCoro::Task<T> direct(Action action, GuardScope scope)
    {
        co_return co_await action(scope);
    }

    void leave();
    void removeWaiter(quint64 id);

    Clock &m_clock;
    bool m_sealed = false;
    int m_running = 0;
    quint64 m_nextWaiter = 0;
    std::list<Waiter> m_waiters;
};

} // namespace quillora
