/*
 * Carries method calls over a byte messenger in both directions. Outgoing calls are encoded, sent,
 * and their answer turned into a value or an exception by resultOf(). Incoming calls are decoded,
 * run by the handler in a spawned task, and their result or exception encoded as the reply by
 * answerCall(). The two mirror each other, so a PlatformException thrown by a handler can reach a
 * caller on the other side with its code, message and details.
 */
#include "core/platform/method_channel.h"

#include "core/async/spawn.h"

#include <QLoggingCategory>

#include <span>

Q_LOGGING_CATEGORY(lcMethodChannel, "quillora.platform.channel")

namespace quillora {

namespace {

QByteArray toByteArray(const codec::Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

std::span<const std::uint8_t> bytesOf(const QByteArray &bytes)
{
    // A view without a copy: the QByteArray has to outlive it and stay unchanged.
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

std::optional<std::string> toStdMessage(const std::optional<QString> &message)
{
    if (!message)
        return std::nullopt;
    return message->toStdString();
}

// Everything is taken by value because the coroutine may outlive the message callback that started
// it.
QCoro::Task<> answerCall(MethodChannel::MethodCallHandler handler, QString channel,
                         QByteArray message, BinaryMessenger::Reply reply)
{
    auto call = codec::decodeMethodCall(bytesOf(message));
    // The handler never sees a message that can't be decoded; the sender gets the empty answer,
    // which stands for unhandled.
    if (!call) {
        qCWarning(lcMethodChannel, "malformed method call on %s", qPrintable(channel));
        reply(QByteArray());
        co_return;
    }
    codec::MethodResult result = codec::MethodResult::notImplemented();
    try {
        result = co_await handler(std::move(*call));
    } catch (const PlatformException &error) {
        // The clauses are tried in order, so these two come ahead of the general ones, which keep
        // only the text of an exception or nothing at all.
        result = codec::MethodResult::error(error.code().toStdString(), toStdMessage(error.message()),
                                            error.details());
    } catch (const MissingPluginException &) {
        result = codec::MethodResult::notImplemented();
    } catch (const std::exception &error) {
        result = codec::MethodResult::error("error", std::string(error.what()));
    } catch (...) {
        result = codec::MethodResult::error("error");
    }
    // Reached on every path out of the try block, so a handler that throws still gets its caller
    // an answer.
    reply(toByteArray(codec::encodeEnvelope(result)));
}

// The success value of an answer, or the exception it stands for.
codec::Value resultOf(const QByteArray &answer, const QString &method, const QString &channel)
{
    auto result = codec::decodeEnvelope(bytesOf(answer));
    if (!result) {
        // A broken answer is raised as a PlatformException of its own code, distinct from a method
        // that nobody implements.
        throw PlatformException(
            QStringLiteral("invalid_envelope"),
            QStringLiteral("the answer to %1 on %2 is not a valid envelope").arg(method, channel));
    }
    switch (result->kind()) {
    case codec::MethodResult::Kind::Success:
        return result->value();
    case codec::MethodResult::Kind::Error: {
        const codec::MethodError &error = result->error();
        std::optional<QString> message;
        if (error.message)
            message = QString::fromStdString(*error.message);
        // The other side's code, message and details are passed on as they came; a message that
        // was absent stays absent instead of becoming empty text.
        throw PlatformException(QString::fromStdString(error.code), std::move(message), error.details);
    }
    case codec::MethodResult::Kind::NotImplemented:
        break;
    }
    throw MissingPluginException(
        QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel));
}

} // namespace

MethodChannel::MethodChannel(QString name, BinaryMessenger &messenger)
    : m_name(std::move(name)), m_messenger(messenger)
{
}

QCoro::Task<codec::Value> MethodChannel::invokeMethod(QString method, codec::Value arguments)
{
    // A copy for use after the wait, so that building the result doesn't touch this object's
    // members again.
    const QString channel = m_name;
    const QByteArray request =
        toByteArray(codec::encodeMethodCall({method.toStdString(), std::move(arguments)}));
    const QByteArray answer = co_await m_messenger.send(channel, request);
    co_return resultOf(answer, method, channel);
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler)
{
    // Handled apart because the lambda below is never empty: wrapping an empty handler would leave
    // the channel registered and make each call fail.
    if (!handler) {
        m_messenger.setMessageHandler(m_name, {});
        return;
    }
    m_messenger.setMessageHandler(
        m_name, [handler = std::move(handler), channel = m_name](QByteArray message,
                                                                 BinaryMessenger::Reply reply) {
            // The task gets its own copy of the handler, so a call in progress can finish after
            // the handler is replaced or removed. Calls aren't queued: a second may start while
            // the first is waiting.
            spawn(answerCall(handler, channel, std::move(message), std::move(reply)),
                  "method call handler");
        });
}

} // namespace quillora
