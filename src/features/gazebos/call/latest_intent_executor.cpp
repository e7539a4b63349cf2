#include "features/gazebos/call/latest_intent_executor.h"

namespace quillora {

namespace {
Completer<>::Future completedFuture()
{
    Completer<> done;
    done.complete();
    return done.future();
}
} // namespace

bool LatestIntentToken::isCurrent() const
{
    const auto state = executor.lock();
    return state && state->generation == generation;
}

LatestIntentExecutor::LatestIntentExecutor()
    : m_state(std::make_shared<detail::LatestIntentState>()), m_tail(completedFuture())
{
}

LatestIntentToken LatestIntentExecutor::next()
{
    return LatestIntentToken{m_state, ++m_state->generation};
}

void LatestIntentExecutor::reset()
{
    ++m_state->generation;
    m_tail = completedFuture();
}

QCoro::Task<> LatestIntentExecutor::run(LatestIntentToken token, Intent intent)
{
    // The chain's new tail completes when this step ends, whatever the intent did, so a failed
    // intent never stops the intents behind it.
    Completer<> done;
    Completer<>::Future previous = m_tail;
    m_tail = done.future();
    return step(std::move(previous), std::move(done), token, std::move(intent));
}

QCoro::Task<> LatestIntentExecutor::step(Completer<>::Future previous, Completer<> done,
                                         LatestIntentToken token, Intent intent)
{
    try {
        co_await previous;
    } catch (...) {
        // The tail never fails; a step dropped without ending breaks it, which still counts
        // as its end.
    }
    // Tested through the token alone: the executor may be gone by now.
    if (!token.isCurrent()) {
        done.complete();
        co_return;
    }
    try {
        co_await intent(token);
    } catch (...) {
        done.complete();
        throw;
    }
    done.complete();
}

} // namespace quillora
