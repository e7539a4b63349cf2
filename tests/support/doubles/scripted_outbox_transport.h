#pragma once
// An executor of outbox operations for scheduler tests: it records every operation it gets and
// answers from a script (OutboxSucceeded once the script is empty), or holds the answer until
// the test releases it.

#include "core/async/completer.h"
#include "features/outbox/domain/outbox_transport.h"

#include <QList>
#include <QRandomGenerator>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <variant>

namespace quillora::test {

class ScriptedOutboxTransport final : public OutboxTransport {
public:
    struct Throw {}; // the next execution throws

    QCoro::Task<OutboxTransportResult> execute(DurableOutboxOperation operation) override
    {
        executed.append(operation);
        if (holding) {
            Completer<OutboxTransportResult> answer;
            held.push_back(answer);
            co_return co_await answer.future();
        }
        if (script.empty())
            co_return OutboxSucceeded{};
        const auto next = script.front();
        script.pop_front();
        if (std::holds_alternative<Throw>(next))
            throw std::runtime_error("the executor broke");
        co_return std::get<OutboxTransportResult>(next);
    }

    // Answers the oldest held execution.
    void releaseNext(OutboxTransportResult result = OutboxSucceeded{})
    {
        if (held.empty())
            throw std::logic_error("nothing is held");
        auto answer = held.front();
        held.pop_front();
        answer.complete(std::move(result));
    }

    QList<DurableOutboxOperation> executed;
    std::deque<std::variant<OutboxTransportResult, Throw>> script;
    bool holding = false;
    std::deque<Completer<OutboxTransportResult>> held;
};

// Jitter values from a list, in turn; the last one repeats.
inline std::function<double()> scriptedJitter(std::vector<double> values)
{
    auto state = std::make_shared<std::pair<std::vector<double>, std::size_t>>(std::move(values), 0);
    return [state] {
        auto &[list, next] = *state;
        const double value = list.at(std::min(next, list.size() - 1));
        ++next;
        return value;
    };
}

// A reproducible jitter source: the same seed gives the same delays on every run.
inline std::function<double()> seededJitter(quint32 seed)
{
    auto generator = std::make_shared<QRandomGenerator>(seed);
    return [generator] { return generator->generateDouble(); };
}

} // namespace quillora::test
