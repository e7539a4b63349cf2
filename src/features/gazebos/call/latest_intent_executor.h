#pragma once
// Runs user intents of one kind (switch the microphone, change the route, change a device) one
// after another, and only the newest waiting one: five quick clicks give at most the change in
// flight and the last one.
//
//     const LatestIntentToken token = executor.next();     // every older token goes stale
//     co_await executor.run(token, intent);                 // intent(token) when its turn comes
//
// An intent is tested for currency when its turn comes, not when it was queued, so of several
// intents queued behind a running one only the last runs; the others complete without running.
// A running intent is never interrupted: it must test its token after each of its own waits.
// A failing intent fails its own `run`; the chain goes on. After `reset` every token is stale
// and a new intent starts at once, even while an old one still runs.
//
// A token outlives its executor safely: once the executor is gone no token is current.

#include "core/async/completer.h"

#include <QCoroTask>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace quillora {

namespace detail {
struct LatestIntentState {
    quint64 generation = 0;
};
} // namespace detail

struct LatestIntentToken {
    // The issuing executor's counter; expired once the executor is gone.
    std::weak_ptr<const detail::LatestIntentState> executor;
    quint64 generation = 0;

    bool isCurrent() const;
};

class LatestIntentExecutor {
public:
    using Intent = std::function<QCoro::Task<>(LatestIntentToken token)>;

    LatestIntentExecutor();
    LatestIntentExecutor(const LatestIntentExecutor &) = delete;
    LatestIntentExecutor &operator=(const LatestIntentExecutor &) = delete;

    // A new current token; every earlier one stops being current.
    LatestIntentToken next();
    bool isCurrent(const LatestIntentToken &token) const
    {
        return token.executor.lock() == m_state && token.generation == m_state->generation;
    }
    quint64 generation() const { return m_state->generation; }

    // Completes when the intent has run (or was skipped); fails with the intent's failure.
    QCoro::Task<> run(LatestIntentToken token, Intent intent);

    void reset();

private:
    static QCoro::Task<> step(Completer<>::Future previous, Completer<> done,
                              LatestIntentToken token, Intent intent);

    std::shared_ptr<detail::LatestIntentState> m_state;
    Completer<>::Future m_tail;
};

} // namespace quillora
