#pragma once
// Starts the loopback media server (media_server.py) for one test or one demo run, with a
// secret made for the run, and talks to it:
//
//     TestMediaServer media;                        // started; fails the test if it cannot be
//     const QString token = media.token("u1", "Анна", "room-1");
//     connect(media.url(), token);
//     media.command("leave", {{"identity", "u1"}, {"reason", "ROOM_DELETED"}});
//
// The server stops when this object goes (or its parent process dies: it watches its
// standard input), and on its own after `timeLimitSeconds`.

#include "core/json/json.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <chrono>

namespace quillora::test {

struct TestMediaServerOptions {
    bool media = true;              // the WebRTC relay (aiortc); off: signalling only
    int timeLimitSeconds = 120;
    int departureTimeoutSeconds = 20;
    int pingIntervalSeconds = 5;
    int pingTimeoutSeconds = 15;
};

class TestMediaServer {
public:
    explicit TestMediaServer(TestMediaServerOptions options = {});
    ~TestMediaServer();
    TestMediaServer(const TestMediaServer &) = delete;
    TestMediaServer &operator=(const TestMediaServer &) = delete;

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    QString url() const; // ws://127.0.0.1:<port>
    const QByteArray &secret() const { return m_secret; }

    // A token for `room`, valid for `lifetime` from now (negative: already expired).
    QString token(const QString &identity, const QString &name, const QString &room,
                  std::chrono::seconds lifetime = std::chrono::hours(1)) const;

    // Sends a test command ("leave", "close", "pongs", "mute", "speaking", "state") and
    // returns the server's JSON answer (null when it failed).
    Json command(const QString &name, const Json &body = Json::object());
    // The server's rooms: {"rooms": {name: [participant, ...]}}.
    Json state() { return command(QStringLiteral("state")); }

    // Everything the server wrote to its standard error so far.
    QString errors();

private:
    QProcess m_process;
    QByteArray m_secret;
    int m_port = 0;
    QByteArray m_errors;
};

} // namespace quillora::test
