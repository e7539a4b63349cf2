/*
 * Carries messages between in-process endpoints by queuing each delivery on the application's
 * event loop. send wraps a completer in a reply, deliver passes that reply to the peer's handler,
 * and the handler's answer completes the future that send awaits. The answer is an empty byte
 * array when the channel has no handler, the peer is gone or the handler threw.
 */
#include "loopback_messenger.h"

#include "core/async/completer.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLoopback, "quillora.platform.loopback")

namespace quillora {

LoopbackMessenger::LoopbackMessenger(QObject *parent) : QObject(parent), m_peer(this) {}

void LoopbackMessenger::link(LoopbackMessenger &a, LoopbackMessenger &b)
{
    a.m_peer = &b;
    b.m_peer = &a;
}

QCoro::Task<QByteArray> LoopbackMessenger::send(QString channel, QByteArray message)
{
    Completer<QByteArray> answer;
    Reply reply = makeReply([answer](QByteArray bytes) mutable { answer.complete(std::move(bytes)); });
    // The peer is fixed here, so a later link does not redirect a message already queued. The
    // QPointer turns null if the peer is destroyed before the delivery runs.
    QPointer<LoopbackMessenger> peer = m_peer;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [peer, channel = std::move(channel), message = std::move(message),
         reply = std::move(reply)]() mutable {
            if (peer)
                peer->deliver(channel, std::move(message), std::move(reply));
            else
                reply(QByteArray());
        },
        Qt::QueuedConnection);
    co_return co_await answer.future();
}

void LoopbackMessenger::setMessageHandler(const QString &channel, MessageHandler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

void LoopbackMessenger::deliver(const QString &channel, QByteArray message, Reply reply)
{
    const auto found = m_handlers.constFind(channel);
    if (found == m_handlers.constEnd()) {
        reply(QByteArray());
        return;
    }
    // A copy: the handler may replace itself while it runs.
    const MessageHandler handler = *found;
    try {
        handler(std::move(message), reply);
    } catch (const std::exception &error) {
        qCWarning(lcLoopback, "handler of %s failed: %s", qPrintable(channel), error.what());
        reply(QByteArray());
    }
}

} // namespace quillora

#include "moc_loopback_messenger.cpp"
