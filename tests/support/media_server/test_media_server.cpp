/*
 * Runs the media server as a child process and signs tokens with the secret handed to that child.
 * The constructor blocks until the child prints its port on standard output; the URL and the
 * commands are built from that port, so they need a successful start. A failed start records a
 * test failure and leaves the port at 0 instead of throwing. Commands are HTTP posts that run the
 * event loop while they wait.
 */
#include "test_media_server.h"

#include "event_loop.h"
#include "fake_media_token.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace quillora::test {

TestMediaServer::TestMediaServer(TestMediaServerOptions options) : m_secret(newMediaSecret())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLORA_MEDIA_SECRET"), QString::fromLatin1(m_secret));
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList arguments{
        QStringLiteral(QUILLORA_MEDIA_SERVER_DIR "/media_server.py"),
        QStringLiteral("--proto-dir"), QStringLiteral(QUILLORA_MEDIA_SERVER_MESSAGES_DIR),
        QStringLiteral("--watch-stdin"),
        QStringLiteral("--time-limit"), QString::number(options.timeLimitSeconds),
        QStringLiteral("--departure-timeout"), QString::number(options.departureTimeoutSeconds),
        QStringLiteral("--ping-interval"), QString::number(options.pingIntervalSeconds),
        QStringLiteral("--ping-timeout"), QString::number(options.pingTimeoutSeconds)};
    if (!options.media)
        arguments << QStringLiteral("--no-media");
    // Debian's own Python: the packages the server needs are Debian's.
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(5000)) {
        ADD_FAILURE() << "the test media server did not start";
        return;
    }
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    // Loading aiortc takes seconds, and many more on a loaded machine.
    while (waited.elapsed() < 30000 && !out.contains('\n')) {
        // Waiting in slices of 500 ms lets a child that exits early end the loop long before the
        // 30 seconds are over. A slice without output from a running child is just another turn.
        if (!m_process.waitForReadyRead(500) && m_process.state() != QProcess::Running)
            break;
        out += m_process.readAllStandardOutput();
    }
    // More output may follow the line in the same read: "PORT 40123" and a newline give 40123.
    // Text that is not a number gives 0, which counts as a failed start.
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (line.startsWith("PORT "))
        m_port = line.mid(5).toInt();
    if (m_port <= 0)
        ADD_FAILURE() << "the test media server did not report its port: "
                      << errors().toStdString();
}

TestMediaServer::~TestMediaServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // the server stops when its input closes
    // Each harsher step runs only when the one before it timed out, so the waits add up to at most
    // 11 seconds (5 + 3 + 3).
    if (!m_process.waitForFinished(5000)) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

QString TestMediaServer::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(m_port);
}

QString TestMediaServer::token(const QString &identity, const QString &name,
                               const QString &room, std::chrono::seconds lifetime) const
{
    return signMediaToken(m_secret, MediaTokenClaims{
                                        identity, name, room,
                                        QDateTime::currentSecsSinceEpoch() + lifetime.count()});
}

Json TestMediaServer::command(const QString &name, const Json &body)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/_test/%2").arg(m_port).arg(name)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Test-Secret", m_secret);
    QNetworkReply *reply =
        network.post(request, QByteArray::fromStdString(body.dump()));
    runUntil([reply] { return reply->isFinished(); }, 10'000);
    reply->deleteLater();
    // After a timeout the error can still be NoError, so isFinished() is checked as well.
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError)
        return Json();
    // With exceptions off, text that is not JSON gives a discarded value instead of a throw.
    return Json::parse(reply->readAll().toStdString(), nullptr, false);
}

QString TestMediaServer::errors()
{
    // Reading empties the process's buffer, so m_errors keeps the earlier text for later calls.
    m_errors += m_process.readAllStandardError();
    return QString::fromUtf8(m_errors);
}

} // namespace quillora::test
