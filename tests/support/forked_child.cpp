/*
 * Runs a test's child program many times through one fork server process. start() writes a run's
 * arguments as a line, read() sorts what comes back into the worker's pid, its output and the end
 * record, and ended() closes the run and tells the owner. read() is reached both from the event
 * loop and from waitForFinished(). One run is active at a time, and start() resets the state of
 * the last.
 */
#include "forked_child.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <csignal>
#include <stdexcept>

namespace quillora::test {

ForkedChild::ForkedChild(const QString &program)
    : m_errorsPath(QDir(m_dir.path()).filePath(QStringLiteral("errors")))
{
    // The workers' error stream goes to a file: once a worker has ended, everything it wrote
    // there is in the file, where a pipe could still hold some of it unread.
    m_server.setStandardErrorFile(m_errorsPath);
    QObject::connect(&m_server, &QProcess::readyReadStandardOutput, [this] { read(); });
    QObject::connect(&m_server, &QProcess::finished, [this] {
        // Reads what is left first: it may hold the end record, and then the run ended properly.
        // Only a run still open after that counts as crashed.
        read();
        if (m_running)
            ended(QProcess::CrashExit, -1);
    });
    m_server.start(program, {QStringLiteral("--fork-server")});
    if (!m_server.waitForStarted())
        throw std::runtime_error("the fork server did not start: " + program.toStdString());
}

ForkedChild::~ForkedChild()
{
    // The server waits for its worker before it looks at its input again, so a worker left running
    // would hold up the shutdown below.
    if (m_running && m_worker > 0)
        ::kill(m_worker, SIGKILL);
    // Otherwise the wait below could call back into an object being destroyed.
    QObject::disconnect(&m_server, nullptr, nullptr, nullptr);
    m_server.closeWriteChannel();
    if (!m_server.waitForFinished(10'000))
        m_server.kill();
}

void ForkedChild::start(const QStringList &arguments)
{
    if (m_running)
        throw std::logic_error("ForkedChild::start: the last run has not ended");
    m_running = true;
    m_killWanted = false;
    m_worker = 0;
    m_pending.clear();
    m_exitStatus = QProcess::NormalExit;
    m_exitCode = 0;
    // All runs append to one file; errors() reads from this offset and so returns only the current
    // run's output.
    m_errorsFrom = QFileInfo(m_errorsPath).size();
    // Tab and newline separate arguments and runs, so no argument may contain them. An empty list
    // still reaches the worker as one empty argument.
    m_server.write(arguments.join(QLatin1Char('\t')).toUtf8() + '\n');
}

void ForkedChild::kill()
{
    if (!m_running)
        return;
    // Until the worker's first line arrives its pid is unknown; the wish is kept and read()
    // carries it out. Either way the run ends only with the server's end record.
    if (m_worker > 0)
        ::kill(m_worker, SIGKILL);
    else
        m_killWanted = true;
}

bool ForkedChild::waitForFinished(int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (m_running && !deadline.hasExpired()) {
        // Fails when the time is up or the server has gone.
        if (!m_server.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        read();
    }
    return !m_running;
}

QByteArray ForkedChild::errors() const
{
    QFile file(m_errorsPath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_errorsFrom))
        return {};
    return file.readAll();
}

void ForkedChild::read()
{
    // An unfinished line stays here until a later call brings its newline.
    m_pending += m_server.readAllStandardOutput();
    QList<QByteArray> lines;
    bool finished = false;
    qsizetype end;
    while (!finished && (end = m_pending.indexOf('\n')) >= 0) {
        QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (const qsizetype record = line.indexOf('\x1e'); record >= 0) {
            // The server's end record; what came before it on the line is a line the killed
            // worker did not finish, which a reader of the program's output would not see.
            const QList<QByteArray> words = line.mid(record + 1).split(' ');
            // After "hal", the separator and "X exit 3", the "hal" is dropped and the code is 3.
            // "X signal 9" gives CrashExit and -1.
            const int value = words.size() == 3 ? words[2].toInt() : -1;
            m_exitStatus = words.value(1) == "exit" ? QProcess::NormalExit : QProcess::CrashExit;
            m_exitCode = m_exitStatus == QProcess::NormalExit ? value : -1;
            // Only the first such line is the pid; later ones count as output.
            finished = true;
        } else if (m_worker == 0 && line.startsWith("P ")) {
            m_worker = static_cast<pid_t>(line.mid(2).toInt());
            if (m_killWanted)
                ::kill(m_worker, SIGKILL);
        } else {
            lines << line;
        }
    }
    // Delivered before ended(), so the owner has all the output when onFinished runs.
    if (!lines.isEmpty() && onLines)
        onLines(lines);
    if (finished)
        ended(m_exitStatus, m_exitCode);
}

void ForkedChild::ended(QProcess::ExitStatus status, int code)
{
    // Cleared before the callback, so onFinished may call start() at once.
    m_running = false;
    m_worker = 0;
    m_exitStatus = status;
    m_exitCode = code;
    if (onFinished)
        onFinished();
}

} // namespace quillora::test
