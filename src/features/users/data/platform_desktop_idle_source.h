#pragma once
// The application's side of the host channel "dev.vyt.quillora/system-idle" (Windows): the
// idle time through the method "idleMilliseconds", and the host's "systemSuspend" and
// "systemResume" calls as power events.

#include "core/platform/method_channel.h"
#include "features/users/data/system_idle_source.h"

namespace quillora {

inline constexpr char kSystemIdleChannel[] = "dev.vyt.quillora/system-idle";

class PlatformDesktopIdleSource final : public SystemIdleSource {
public:
    // `messenger` must outlive the source.
    explicit PlatformDesktopIdleSource(BinaryMessenger &messenger);

    // The host's answer in milliseconds (none counts as 0). An error answer of the host
    // ("IDLE_UNAVAILABLE": the system cannot tell the last input) and an answer that is not a
    // non-negative integer give none; a channel nobody serves raises MissingPluginException.
    QCoro::Task<std::optional<Duration>> idleTime() override;

private:
    MethodChannel m_channel;
};

class PlatformDesktopPowerSource final : public DesktopPowerSource {
    Q_OBJECT
public:
    // Installs the handler of the host's calls on the channel; it answers every call with no
    // value and ignores methods other than "systemSuspend" and "systemResume". The handler is
    // removed again when the source goes. `messenger` must outlive the source.
    explicit PlatformDesktopPowerSource(BinaryMessenger &messenger, QObject *parent = nullptr);
    ~PlatformDesktopPowerSource() override;

private:
    MethodChannel m_channel;
};

} // namespace quillora
