#pragma once
// The shape of every "destroyed while a request is on its way" test: the fake server holds
// the answer to one path, the object under test starts an operation that asks for it, the
// object is disposed and deleted while the answer waits, and then the answer arrives. The
// coroutine that awaited it resumes after its object is gone; it must end without touching
// it, which the sanitizers of the test build check (a use of freed memory, or a member call on
// a destroyed object, aborts the test).
//
//     const InFlightCase cases[] = {
//         {"the first page", "/v1/chats", 0, [&] { spawn(store->load()); }},
//     };
//     for (const auto &c : cases) {
//         SCOPED_TRACE(c.what);
//         makeStore();
//         destroyWhileHeld(server, c, [&] { store->dispose(); store.reset(); }, settled);
//     }

#include "event_loop.h"
#include "fake_server.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillora::test {

struct InFlightCase {
    const char *what;
    QString held;            // the path pattern whose answer waits
    int letThrough = 0;      // earlier answers to that pattern that go out first
    std::function<void()> start; // starts the operation that asks for it
    std::function<void()> prepare = {}; // brings the object where the operation starts, unheld
};

// Runs `c.prepare`, holds `c.held`, runs `c.start`, lets `c.letThrough` answers go, runs `destroy` while the next
// one waits, answers it, and runs the event loop until `settled` (every request of the test's
// HTTP client has ended) and the resumed coroutines have run.
inline void destroyWhileHeld(FakeWorkspaceServer &server, const InFlightCase &c,
                             const std::function<void()> &destroy,
                             const std::function<bool()> &settled)
{
    if (c.prepare)
        c.prepare();
    server.hold(c.held);
    c.start();
    for (int answer = 0; answer < c.letThrough; ++answer) {
        ASSERT_TRUE(server.waitForHeld(1, c.held)) << "an earlier request never came";
        server.releaseNext(c.held);
    }
    ASSERT_TRUE(server.waitForHeld(1, c.held)) << "the request never came";
    destroy();
    server.clearFaults(); // answers what waits, holds nothing more
    EXPECT_TRUE(runUntil(settled)) << "requests still open";
    for (int round = 0; round < 4; ++round)
        drainEventLoop();
}

} // namespace quillora::test
