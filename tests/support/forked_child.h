#pragma once
// The test's side of a kill test's child program run as a fork server (fork_server.h): the
// program starts once, with the test, and each start() is one run in a worker process of its
// own, which the test reads, kills and sees end as it would a program it started itself.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <sys/types.h>

namespace quillora::test {

class ForkedChild {
public:
    // Starts `program --fork-server`; it waits for the first run.
    explicit ForkedChild(const QString &program);
    ~ForkedChild();
    ForkedChild(const ForkedChild &) = delete;
    ForkedChild &operator=(const ForkedChild &) = delete;

    // The whole lines the running worker wrote since the last call, as they arrive.
    std::function<void(const QList<QByteArray> &lines)> onLines;
    // Once the worker ended, after its last line.
    std::function<void()> onFinished;

    // One run with these arguments (none may hold a tab or a newline); the last one has ended.
    void start(const QStringList &arguments);
    bool isRunning() const { return m_running; }
    // SIGKILL to the running worker (as soon as it has started, when it has not yet).
    void kill();
    // Runs the event loop until the run has ended or `limitMs` passed; whether it ended.
    bool waitForFinished(int limitMs = 30'000);
    // How the last run ended: killed by a signal (a crash), or an exit with its code.
    QProcess::ExitStatus exitStatus() const { return m_exitStatus; }
    int exitCode() const { return m_exitCode; }
    // What the last run wrote to its error stream (a sanitizer's report, when it ends badly).
    QByteArray errors() const;

private:
    void read();
    void ended(QProcess::ExitStatus status, int code);

    QTemporaryDir m_dir;
    QString m_errorsPath;
    qint64 m_errorsFrom = 0;
    QProcess m_server;
    QByteArray m_pending;
    bool m_running = false;
    bool m_killWanted = false;
    pid_t m_worker = 0;
    QProcess::ExitStatus m_exitStatus = QProcess::NormalExit;
    int m_exitCode = 0;
};

} // namespace quillora::test
