#pragma once
// A one-shot signal that asks an in-flight request to stop. The one who bounds a request in
// time fires it; the client that sent the request listens and aborts its reply, so nothing is
// left running on the connection after the caller has given up.

#include <functional>
#include <vector>

namespace quillora {

class HttpAbortSignal {
public:
    HttpAbortSignal() = default;
    HttpAbortSignal(const HttpAbortSignal &) = delete;
    HttpAbortSignal &operator=(const HttpAbortSignal &) = delete;

    // Runs the listeners once, in the order they were added; later calls do nothing.
    void abort();
    bool isAborted() const { return m_aborted; }

    // Adds a listener and returns its id. When the signal has already fired the listener runs
    // at once.
    int onAbort(std::function<void()> listener);
    void removeListener(int id);

private:
    struct Listener {
        int id;
        std::function<void()> run;
    };
    std::vector<Listener> m_listeners;
    int m_nextId = 1;
    bool m_aborted = false;
};

} // namespace quillora
