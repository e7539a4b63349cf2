#pragma once
// The signalling socket of one media room: binary protobuf frames over a QWebSocket.
//
// - `open` connects to the socket address and completes with the server's first message (a
//   join response, or a reconnect response when resuming). A refused upgrade carries no reason,
//   so the connection then asks the validation path with the same query and fails with its
//   status and message (MediaConnectException: 401/403 not allowed, 5xx internal error; no
//   answer at all: server unreachable; no first message within the limit: timeout).
// - Every later message goes to `onMessage`; a socket that closes without `close`, or a pong
//   that does not come within the ping timeout, calls `onLost` once.
// - `startPing` sends a ping every interval and expects a pong within the timeout.
// - Nothing here logs or reports an address: the query carries the token.
// - Everything runs on the UI thread.

#include "core/time/clock.h"
#include "features/gazebos/call/media/media_signal.pb.h"
#include "features/gazebos/call/media/media_signal_address.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QWebSocket;

namespace quillora {

class MediaSignalConnection final : public QObject {
    Q_OBJECT
public:
    MediaSignalConnection(QNetworkAccessManager &network, Clock &clock,
                          QObject *parent = nullptr);
    ~MediaSignalConnection() override;

    std::function<void(const media::signal::SignalResponse &)> onMessage;
    std::function<void()> onLost;

    QCoro::Task<media::signal::SignalResponse> open(MediaSignalAddress address,
                                                    MediaJoinParameters parameters,
                                                    Duration limit);
    bool send(const media::signal::SignalRequest &request);
    void startPing(Duration interval, Duration timeout);
    // Closes without calling `onLost`.
    void close();
    bool isOpen() const;

    // Bounds of what the server may send in one frame or message.
    static constexpr qint64 kMaxMessageBytes = 4 * 1024 * 1024;

private:
    struct Opening;
    void onFrame(const QByteArray &frame);
    void onSocketGone();
    void sendPing();
    QCoro::Task<> failRefusedUpgrade(MediaSignalAddress address, MediaJoinParameters parameters,
                                     std::shared_ptr<Opening> opening);

    QNetworkAccessManager &m_network;
    Clock &m_clock;
    QPointer<QWebSocket> m_socket;
    std::shared_ptr<Opening> m_opening;
    bool m_closing = false;
    bool m_lost = false;
    Duration m_pingTimeout{};
    Timer m_pingTimer;
    Timer m_pongDeadline;
    qint64 m_lastPingSentMs = 0;
    qint64 m_rttMs = 0;
};

} // namespace quillora
