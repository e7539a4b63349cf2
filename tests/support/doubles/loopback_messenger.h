#pragma once
// A messenger inside one process, for tests. Alone it talks to itself: a message goes to its own
// handler of that channel. Two linked messengers are each other's other side, like the
// application and the host. Messages and answers always arrive on a later turn of the event
// loop, never inside `send`.

#include "core/platform/binary_messenger.h"

#include <QHash>
#include <QObject>
#include <QPointer>

namespace quillora {

class LoopbackMessenger final : public QObject, public BinaryMessenger {
    Q_OBJECT
public:
    explicit LoopbackMessenger(QObject *parent = nullptr);

    static void link(LoopbackMessenger &a, LoopbackMessenger &b);

    QCoro::Task<QByteArray> send(QString channel, QByteArray message) override;
    void setMessageHandler(const QString &channel, MessageHandler handler) override;

    bool hasHandler(const QString &channel) const { return m_handlers.contains(channel); }

private:
    void deliver(const QString &channel, QByteArray message, Reply reply);

    QPointer<LoopbackMessenger> m_peer;
    QHash<QString, MessageHandler> m_handlers;
};

} // namespace quillora
