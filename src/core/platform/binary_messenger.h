#pragma once
// Byte messages on named channels between the application and its host program (or, in tests,
// a loopback). Each message gets exactly one answer; an empty answer means that nobody on the
// other side handled it.

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>

namespace quillora {

class BinaryMessenger {
public:
    // Answers one incoming message. Only the first call counts; when every copy is dropped
    // without a call, the message is answered empty. Use `makeReply` to get these rules.
    using Reply = std::function<void(QByteArray answer)>;
    using MessageHandler = std::function<void(QByteArray message, Reply reply)>;

    virtual ~BinaryMessenger() = default;

    // Sends `message` on `channel`; completes with the answer (empty when nobody handled it).
    virtual QCoro::Task<QByteArray> send(QString channel, QByteArray message) = 0;
    // Installs the handler of messages arriving on `channel`; an empty handler removes it.
    virtual void setMessageHandler(const QString &channel, MessageHandler handler) = 0;

    // A Reply with the rules above around `deliver`, which then runs exactly once.
    static Reply makeReply(std::function<void(QByteArray answer)> deliver);
};

} // namespace quillora
