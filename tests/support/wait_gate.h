#pragma once
// Holds the calls of the services a test hands to the code under test, so the test can stop
// that code in the middle of any one of its waits: every call through a gated service waits
// at the gate until the test lets it go, one at a time or all at once. Tests use it to destroy
// an object while each of its waits is pending, one wait after the other.

#include "core/async/completer.h"
#include "core/net/http_client.h"

#include <QCoroTask>

#include <deque>

namespace quillora::test {

class WaitGate {
public:
    // Waits until the gate lets the call go; passes at once while the gate is open.
    QCoro::Task<> pass()
    {
        if (m_open)
            co_return;
        Completer<> held;
        auto released = held.future();
        m_held.push_back(std::move(held));
        co_await released;
    }

    // From now on every call waits.
    void close() { m_open = false; }
    // Lets every held call go, and every later one pass.
    void openAll()
    {
        m_open = true;
        while (!m_held.empty())
            releaseNext();
    }
    // Lets the oldest held call go; false when none waits.
    bool releaseNext()
    {
        if (m_held.empty())
            return false;
        Completer<> held = std::move(m_held.front());
        m_held.pop_front();
        held.complete();
        return true;
    }
    qsizetype heldCount() const { return static_cast<qsizetype>(m_held.size()); }

private:
    std::deque<Completer<>> m_held;
    bool m_open = true;
};

// An HttpClient whose every request first waits at the gate.
class GatedHttpClient final : public HttpClient {
public:
    GatedHttpClient(HttpClient &inner, WaitGate &gate) : m_inner(inner), m_gate(gate) {}

    QCoro::Task<HttpResponse> send(HttpRequest request) override
    {
        co_await m_gate.pass();
        co_return co_await m_inner.send(std::move(request));
    }

private:
    HttpClient &m_inner;
    WaitGate &m_gate;
};

} // namespace quillora::test
