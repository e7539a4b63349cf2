/*
 * Turns inbound frames and the end of a socket into ordered signals: until the queued flush has
 * emptied the held list, new frames join its tail and the finish notice waits.
 */
#include "features/realtime/data/socket_connection.h"

#include <QMetaObject>
#include <QPointer>

namespace quillora {

void SocketConnection::listen()
{
    if (m_listening)
        return;
    m_listening = true;
    if ((!m_held.isEmpty() || m_finished) && !m_flushScheduled) {
        m_flushScheduled = true;
        QMetaObject::invokeMethod(this, &SocketConnection::flushHeld, Qt::QueuedConnection);
    }
}

void SocketConnection::deliverFrame(const QString &text)
{
    if (m_finished)
        return;
    // A live frame emitted while a flush is pending or running would overtake older held ones.
    if (!m_listening || m_flushScheduled) {
        m_held.append(text);
        return;
    }
    emit frameReceived(text);
}

void SocketConnection::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_listening && !m_flushScheduled) {
        m_finishAnnounced = true;
        emit finished();
    }
}

void SocketConnection::flushHeld()
{
    // A receiver may destroy this object while handling a frame, so the guard is checked before
    // members are touched again.
    QPointer<SocketConnection> self(this);
    while (!m_held.isEmpty()) {
        const QString text = m_held.takeFirst();
        emit frameReceived(text);
        if (!self)
            return;
    }
    m_flushScheduled = false;
    if (m_finished && !m_finishAnnounced) {
        m_finishAnnounced = true;
        emit finished();
    }
}

} // namespace quillora

#include "moc_socket_connection.cpp"
