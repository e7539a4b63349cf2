#pragma once
// `co_await nextTurn();` suspends until the event loop's next turn, so work queued in the
// current turn (several updates in a row) has run before the coroutine goes on.

#include "core/async/completer.h"

#include <coroutine>

namespace quillora {

struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const { detail::resumeLater(handle); }
    void await_resume() const noexcept {}
};

inline NextTurn nextTurn()
{
    return {};
}

} // namespace quillora
