/*
 * Keeps callbacks until a single abort, then runs and drops them.
 */
#include "core/net/http_abort_signal.h"

#include <algorithm>

namespace quillora {

void HttpAbortSignal::abort()
{
    if (m_aborted)
        return;
    m_aborted = true;
    // The flag is set and the list moved out first, so listeners that add or remove others cannot
    // disturb this loop.
    auto listeners = std::move(m_listeners);
    m_listeners.clear();
    for (auto &listener : listeners)
        listener.run();
}

int HttpAbortSignal::onAbort(std::function<void()> listener)
{
    const int id = m_nextId++;
    if (m_aborted)
        listener();
    else
        m_listeners.push_back(Listener{id, std::move(listener)});
    return id;
}

void HttpAbortSignal::removeListener(int id)
{
    std::erase_if(m_listeners, [id](const Listener &listener) { return listener.id == id; });
}

} // namespace quillora
