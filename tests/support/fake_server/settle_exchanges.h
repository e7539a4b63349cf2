#pragma once
// Ends the HTTP work a test started before its fixture goes. A request sent in the background
// (a sign-out's logout, a refresh on an event) may still be on its way when the test's last
// check holds; left alone, the coroutine that awaits it resumes in a later test, after the
// objects it uses are gone, or never, when no later test runs the event loop, and then its
// frames and the reply's state in Qt's network thread are still there when the process ends.
// So the server answers what it holds, the client's exchanges all end, and what resumes on
// them runs here.

#include "event_loop.h"
#include "fake_server.h"

#include <gtest/gtest.h>

namespace quillora::test {

// `Client` is the fixture's QtHttpClient (anything with inFlightCount()).
template<typename Client>
void settleExchanges(FakeWorkspaceServer &server, const Client &client)
{
    server.clearFaults();
    EXPECT_TRUE(runUntil([&] { return client.inFlightCount() == 0; }))
        << client.inFlightCount() << " HTTP exchanges outlived the test";
    // The exchanges' awaiters resume from the event loop, each step queueing the next.
    for (int round = 0; round < 4; ++round)
        drainEventLoop();
}

} // namespace quillora::test
