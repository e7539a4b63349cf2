#pragma once
// The loopback fake server on a thread of its own, for benchmarks that time the client: a real
// server answers from another machine, so its work belongs on none of the client's threads and
// is not counted in the client's time. Whatever touches the server or its state goes through
// `run`, which waits until it has run there.

#include "fake_server.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

namespace quillora::bench_support {

class ServerThread {
public:
    ServerThread()
    {
        m_thread.setObjectName(QStringLiteral("fake server"));
        m_context->moveToThread(&m_thread);
        m_thread.start();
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

    // Runs `work` on the server's thread and waits for it.
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(m_context.get(), work, Qt::BlockingQueuedConnection);
    }
    // Its routes and state only from `run`; its address from anywhere.
    test::FakeWorkspaceServer &server() { return *m_server; }
    QUrl baseUrl() const { return m_server->baseUrl(); }

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    std::unique_ptr<test::FakeWorkspaceServer> m_server;
};

} // namespace quillora::bench_support
