#pragma once
// A loopback workspace server on a thread of its own, for benchmarks that time the GUI thread:
// reading requests and writing answers is the test's support, not the program's work, so it stays
// out of the frames the benchmark measures (the program's own network traffic still reaches its
// GUI thread as it does in the application).
//
//     bench::ServerThread host;
//     host.run([&] { chats = &installChatsRoutes(host.server(), clock); ... });
//     HttpChatsApi api(host.server().baseUrl(), ...);
//
// Routes and seeded state are made on the server's thread through run(), before the program
// asks anything, and are not touched from the GUI thread afterwards.

#include "fake_server.h"

#include <QObject>
#include <QThread>

#include <memory>
#include <utility>

namespace quillora::bench {

class ServerThread {
public:
    ServerThread()
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        run([this] { m_server = std::make_unique<test::FakeWorkspaceServer>(); });
    }
    ~ServerThread()
    {
        run([this] { m_server.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    ServerThread(const ServerThread &) = delete;
    ServerThread &operator=(const ServerThread &) = delete;

    // Runs `work` on the server's thread and returns once it has finished.
    template<typename Work>
    void run(Work &&work)
    {
        QMetaObject::invokeMethod(&m_anchor, std::forward<Work>(work), Qt::BlockingQueuedConnection);
    }

    test::FakeWorkspaceServer &server() { return *m_server; }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<test::FakeWorkspaceServer> m_server;
};

} // namespace quillora::bench
