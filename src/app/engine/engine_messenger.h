#pragma once
// The channels between the application and the host program that loaded it through the engine
// interface (quillora_engine.h). A message of the application goes to the host's handler on a
// later turn of the event loop and waits for the host's answer; a message the host posts
// reaches the application's handler of its channel on a later turn too, and the application's
// answer goes back to the host's callback. Neither side is ever called from inside its own call.
//
// Each message is answered exactly once; a channel nobody handles is answered empty ("not
// implemented"). Once closed (the engine goes), the application's waiting messages are answered
// empty and nothing reaches the host any more: no answer to its messages, no new message.

#include "core/async/completer.h"
#include "core/platform/binary_messenger.h"

#include "quillora_engine.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <vector>

// The host's handle on one message of the application, answered with quillora_engine_send_reply.
struct QuilloraReply {
    quillora::Completer<QByteArray> answer;
};

namespace quillora {

class EngineMessenger final : public QObject, public BinaryMessenger {
    Q_OBJECT
public:
    explicit EngineMessenger(QObject *parent = nullptr);
    ~EngineMessenger() override;

    // --- the host's side
    // Receives every message of the application; null removes it.
    void setHostHandler(QuilloraMessageHandler handler, void *userData);
    // Queues `message` for the application's handler of `channel`; `onReply` (may be null)
    // gets its answer. False once closed.
    bool post(const QString &channel, QByteArray message, QuilloraReplyCallback onReply,
              void *userData);
    // The host's answer to a message of the application; releases `reply`. An answer that
    // comes after the engine went is dropped.
    static void answer(QuilloraReply *reply, QByteArray answer);
    void close();

    // --- the application's side
    QCoro::Task<QByteArray> send(QString channel, QByteArray message) override;
    void setMessageHandler(const QString &channel, MessageHandler handler) override;

private:
    void deliver(const QString &channel, const QByteArray &message, QuilloraReplyCallback onReply,
                 void *userData);

    QuilloraMessageHandler m_hostHandler = nullptr;
    void *m_hostUser = nullptr;
    QHash<QString, MessageHandler> m_handlers;
    // Shared with the answers still on their way to the host: false once closed.
    std::shared_ptr<bool> m_open = std::make_shared<bool>(true);
    // The application's messages the host has not answered yet.
    std::vector<Completer<QByteArray>> m_waiting;
};

} // namespace quillora
