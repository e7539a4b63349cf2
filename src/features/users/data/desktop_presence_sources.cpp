/*
 * Chooses the idle and power sources by whether a host messenger was given; a build flag decides
 * only the idle source used without one.
 */
#include "features/users/data/desktop_presence_sources.h"

#include "features/users/data/platform_desktop_idle_source.h"

#if defined(QUILLORA_HAVE_XSS)
#include "features/users/data/x11_idle_source.h"
#endif

namespace quillora {

QCoro::Task<std::optional<Duration>> UnknownIdleSource::idleTime()
{
    // Empty rather than zero, because an idle time of zero would count as a person active right
    // now.
    co_return std::nullopt;
}

std::unique_ptr<SystemIdleSource> createSystemIdleSource(BinaryMessenger *hostMessenger)
{
    // Tested first, so the host's channel is used even in a build that includes the X11 source.
    if (hostMessenger)
        return std::make_unique<PlatformDesktopIdleSource>(*hostMessenger);
#if defined(QUILLORA_HAVE_XSS)
    return std::make_unique<X11IdleSource>();
#else
    return std::make_unique<UnknownIdleSource>();
#endif
}

std::unique_ptr<DesktopPowerSource> createDesktopPowerSource(BinaryMessenger *hostMessenger)
{
    if (hostMessenger)
        return std::make_unique<PlatformDesktopPowerSource>(*hostMessenger);
    // Without a host nothing announces suspend and resume.
    return std::make_unique<DesktopPowerSource>();
}

} // namespace quillora
