#pragma once
// The idle-time and power sources of this run: the host program's channel whenever a host runs
// the application; without one, on Linux the X11 screen-saver idle time where the session has
// it and no power events, elsewhere an idle time that is never known.

#include "core/platform/binary_messenger.h"
#include "features/users/data/system_idle_source.h"

#include <memory>

namespace quillora {

// `hostMessenger` (the channel to the host program, none when there is no host) must outlive
// the source.
std::unique_ptr<SystemIdleSource> createSystemIdleSource(BinaryMessenger *hostMessenger);
std::unique_ptr<DesktopPowerSource> createDesktopPowerSource(BinaryMessenger *hostMessenger);

// A source that can never tell the idle time.
class UnknownIdleSource final : public SystemIdleSource {
public:
    QCoro::Task<std::optional<Duration>> idleTime() override;
};

} // namespace quillora
