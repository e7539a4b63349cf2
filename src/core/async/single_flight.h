#pragma once
// One operation at a time per generation: while a flight of the current generation runs,
// every caller joins it; a caller of a newer generation (the owner was cleared meanwhile)
// starts a new one instead of joining a flight whose answers will be dropped. A flight is
// forgotten when its body ends, or earlier when the body says so (finish), so the next join
// starts anew.
//
// The bookkeeping lives in a shared state, so a flight that ends after its owner is gone
// touches nothing of the owner; the body must guard its own accesses (QPointer).

#include "core/async/shared_task.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class SingleFlight {
public:
    // The body gets the number of its flight, for finish().
    using Body = std::function<QCoro::Task<>(quint64 flight)>;

    SingleFlight() : m_state(std::make_shared<State>()) {}

    // The running flight of `generation`, or a new one running `body` (started at once).
    SharedTask<> join(quint64 generation, const Body &body)
    {
        if (m_state->task && m_state->generation == generation)
            return *m_state->task;
        const quint64 flight = ++m_state->flights;
        m_state->active = flight;
        m_state->generation = generation;
        SharedTask<> task(fly(m_state, body, flight));
        if (m_state->active == flight) // still running
            m_state->task = task;
        return task;
    }

    // Forgets flight `flight` when it is still the current one.
    void finish(quint64 flight) { finish(*m_state, flight); }
    // Forgets whatever flight runs; it goes on, but nobody joins it any more.
    void forget()
    {
        m_state->active = 0;
        m_state->task.reset();
    }
    bool isRunning() const { return m_state->task.has_value(); }

private:
    struct State {
        quint64 flights = 0;
        quint64 active = 0; // 0: none
        quint64 generation = 0;
        std::optional<SharedTask<>> task;
    };

    static void finish(State &state, quint64 flight)
    {
        if (state.active != flight)
            return;
        state.active = 0;
        state.task.reset();
    }

    static QCoro::Task<> fly(std::shared_ptr<State> state, Body body, quint64 flight)
    {
        try {
            co_await body(flight);
        } catch (...) {
            finish(*state, flight);
            throw;
        }
        finish(*state, flight);
    }

    std::shared_ptr<State> m_state;
};

} // namespace quillora
