/*
 * Carries byte messages both ways between the host's C callbacks and the application's channel
 * handlers and coroutines. On the way out, send keeps a Completer in m_waiting and gives the host
 * a heap QuilloraReply with the same one, which answer completes. On the way in, post queues
 * deliver, which finds the handler and wraps the host's callback in a Reply. Both ways test for
 * closing again after their wait.
 */
#include "app/engine/engine_messenger.h"

#include "core/async/next_turn.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace quillora {

EngineMessenger::EngineMessenger(QObject *parent) : QObject(parent) {}

EngineMessenger::~EngineMessenger()
{
    close();
}

void EngineMessenger::setHostHandler(QuilloraMessageHandler handler, void *userData)
{
    m_hostHandler = handler;
    m_hostUser = handler ? userData : nullptr;
}

bool EngineMessenger::post(const QString &channel, QByteArray message,
                           QuilloraReplyCallback onReply, void *userData)
{
    if (!*m_open)
        return false;
    // With this object as the context, Qt drops the queued call if the messenger is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this, channel, message = std::move(message), onReply, userData] {
            deliver(channel, message, onReply, userData);
        },
        Qt::QueuedConnection);
    return true;
}

void EngineMessenger::deliver(const QString &channel, const QByteArray &message,
                              QuilloraReplyCallback onReply, void *userData)
{
    if (!*m_open)
        return;
    // Holds the shared flag and not `this`, so a handler may keep the reply and use it after the
    // messenger is gone.
    Reply reply = makeReply([open = m_open, onReply, userData](QByteArray answer) {
        if (*open && onReply)
            onReply(userData, reinterpret_cast<const std::uint8_t *>(answer.constData()),
                    static_cast<std::size_t>(answer.size()));
    });
    // A copy, so a handler that replaces or removes itself while it runs does not destroy the
    // function being executed.
    const MessageHandler handler = m_handlers.value(channel);
    if (!handler) {
        reply(QByteArray());
        return;
    }
    handler(message, std::move(reply));
}

void EngineMessenger::answer(QuilloraReply *reply, QByteArray answer)
{
    if (!reply)
        return;
    reply->answer.complete(std::move(answer));
    delete reply;
}

void EngineMessenger::close()
{
    if (!*m_open)
        return;
    *m_open = false;
    m_hostHandler = nullptr;
    m_hostUser = nullptr;
    // The list is emptied first, so whatever runs on completion cannot change the vector being
    // walked.
    for (Completer<QByteArray> &waiting : std::exchange(m_waiting, {}))
        waiting.complete(QByteArray());
}

QCoro::Task<QByteArray> EngineMessenger::send(QString channel, QByteArray message)
{
    // Sent on a later turn of the event loop, never from inside a call of the host: the host
    // installs its handler once the engine is made, and the application speaks to it while it
    // is being made.
    QPointer self(this);
    co_await nextTurn();
    if (!self || !*m_open || !m_hostHandler)
        co_return QByteArray();
    // Answered entries are swept only here and may stay in the list until the next send.
    std::erase_if(m_waiting, [](const Completer<QByteArray> &waiting) { return waiting.isCompleted(); });
    auto *reply = new QuilloraReply;
    m_waiting.push_back(reply->answer);
    auto answered = reply->answer.future();
    const QByteArray name = channel.toUtf8();
    // The host may answer at once, from inside its handler.
    m_hostHandler(m_hostUser, name.constData(),
                  reinterpret_cast<const std::uint8_t *>(message.constData()),
                  static_cast<std::size_t>(message.size()), reply);
    // The messenger may be gone after this wait, so only locals are used from here on.
    QByteArray answer = co_await answered;
    co_return answer;
}

void EngineMessenger::setMessageHandler(const QString &channel, MessageHandler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

} // namespace quillora

#include "moc_engine_messenger.cpp"
