/*
 * Asks the host for the system idle time and turns the host's suspend and resume calls into Qt
 * signals. The two classes are independent, each with its own MethodChannel object on the same
 * channel name: one calls out, the other installs a handler for incoming calls.
 */
#include "features/users/data/platform_desktop_idle_source.h"

#include <QPointer>

#include <chrono>

namespace quillora {

PlatformDesktopIdleSource::PlatformDesktopIdleSource(BinaryMessenger &messenger)
    : m_channel(QString::fromLatin1(kSystemIdleChannel), messenger)
{
}

QCoro::Task<std::optional<Duration>> PlatformDesktopIdleSource::idleTime()
{
    codec::Value answer;
    try {
        answer = co_await m_channel.invokeMethod(QStringLiteral("idleMilliseconds"));
    } catch (const PlatformException &) {
        co_return std::nullopt;
    }
    if (answer.isNull())
        co_return Duration(0);
    // An answer of 1500 becomes a duration of 1.5 s, while -1 or a value that is no integer gives
    // none, so a caller can tell "unknown" from "just active" (0).
    const auto millis = answer.asInteger();
    if (!millis || *millis < 0)
        co_return std::nullopt;
    co_return std::chrono::duration_cast<Duration>(std::chrono::milliseconds(*millis));
}

PlatformDesktopPowerSource::PlatformDesktopPowerSource(BinaryMessenger &messenger,
                                                       QObject *parent)
    : DesktopPowerSource(parent), m_channel(QString::fromLatin1(kSystemIdleChannel), messenger)
{
    // The handler holds a QPointer, not a bare `this`, so a call that is delivered after the
    // object is gone finds null and emits nothing, yet is still answered.
    QPointer self(this);
    m_channel.setMethodCallHandler([self](codec::MethodCall call) -> QCoro::Task<codec::MethodResult> {
        if (self) {
            if (call.method == "systemSuspend")
                emit self->events(DesktopPowerEvent::suspend);
            else if (call.method == "systemResume")
                emit self->events(DesktopPowerEvent::resume);
        }
        co_return codec::MethodResult::success();
    });
}

PlatformDesktopPowerSource::~PlatformDesktopPowerSource()
{
    // Done in the destructor body, while m_channel still exists, because members are destroyed
    // only after it.
    m_channel.setMethodCallHandler({});
}

} // namespace quillora

#include "moc_platform_desktop_idle_source.cpp"
