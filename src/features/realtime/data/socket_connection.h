#pragma once
// One open realtime socket as the connection sees it: inbound text frames, `send`, `close`,
// the peer's close code, and one `finished` notice when the socket is done for any reason.
//
// Frames are held until someone listens: the server may speak right after the handshake,
// before the caller had a chance to connect to `frameReceived`. `listen()` hands the held
// frames over from the event loop (never inside the call), in order, then the live ones.
// A frame that arrives after the socket finished is dropped; `finished` comes after every
// frame that arrived before it, and only once.

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace quillora {

class SocketConnection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sends one text frame. Raises RealtimeException when the socket cannot take it.
    virtual void send(const QString &text) = 0;
    // Closes with the normal close code (1000), waits until the socket is done, then finishes.
    // Completes at once when it is done already.
    virtual QCoro::Task<> close() = 0;
    // The close code the peer sent; none while open or when no code came.
    virtual std::optional<int> closeCode() const = 0;

    // Starts delivery to frameReceived and finished (see above). Further calls do nothing.
    void listen();
    bool isListening() const { return m_listening; }
    // The socket is done (it may still have held frames to deliver).
    bool isFinished() const { return m_finished; }

signals:
    void frameReceived(const QString &text);
    void finished();

protected:
    // For implementations: an inbound text frame that passed the size limit.
    void deliverFrame(const QString &text);
    // For implementations: the socket is done. Later calls do nothing.
    void finish();

private:
    void flushHeld();

    QStringList m_held;
    bool m_listening = false;
    bool m_flushScheduled = false;
    bool m_finished = false;
    bool m_finishAnnounced = false;
};

// Sockets go away with deleteLater: a connection is often let go from inside one of its own
// signals.
struct DeleteSocketLater {
    void operator()(SocketConnection *connection) const
    {
        if (connection)
            connection->deleteLater();
    }
};
using SocketConnectionPtr = std::shared_ptr<SocketConnection>;

template<typename T, typename... Args>
std::shared_ptr<T> makeSocketConnection(Args &&...args)
{
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), DeleteSocketLater{});
}

} // namespace quillora
