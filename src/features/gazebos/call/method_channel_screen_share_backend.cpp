/*
 * Turns screen-share permission requests into method channel calls. Both permission queries go
 * through askChannel, which maps the reply to a status; opening the settings and relaunching call
 * the channel directly and ignore its reply.
 */
#include "features/gazebos/call/method_channel_screen_share_backend.h"

namespace quillora {

MethodChannelScreenShareBackend::MethodChannelScreenShareBackend(
    BinaryMessenger &messenger, ScreenShareCapabilities capabilities)
    : m_channel(kChannel, messenger), m_capabilities(capabilities)
{
}

QCoro::Task<ScreenSharePermissionStatus> MethodChannelScreenShareBackend::permissionStatus()
{
    return askChannel(QStringLiteral("checkScreenCapture"));
}

QCoro::Task<ScreenSharePermissionStatus> MethodChannelScreenShareBackend::requestPermission()
{
    return askChannel(QStringLiteral("requestScreenCapture"));
}

QCoro::Task<ScreenSharePermissionStatus>
MethodChannelScreenShareBackend::askChannel(QString method)
{
    // Decided before any channel call, so platforms without this permission need nobody to answer.
    if (!capabilities().requiresCapturePermission)
        co_return ScreenSharePermissionStatus::notRequired;
    const codec::Value answer = co_await m_channel.invokeMethod(std::move(method));
    // The pointer is null when the answer holds no boolean, which counts as denied, just like
    // false. A failed call throws at the wait above and yields no status.
    const bool *allowed = answer.get<bool>();
    co_return allowed && *allowed ? ScreenSharePermissionStatus::granted
                                  : ScreenSharePermissionStatus::denied;
}

QCoro::Task<> MethodChannelScreenShareBackend::openPermissionSettings()
{
    // Unlike the permission queries, this is sent whatever the capabilities say.
    co_await m_channel.invokeMethod(QStringLiteral("openScreenCaptureSettings"));
}

QCoro::Task<> MethodChannelScreenShareBackend::relaunch()
{
    co_await m_channel.invokeMethod(QStringLiteral("relaunch"));
}

} // namespace quillora
