#pragma once
// The idle time of an X11 session from the screen-saver extension (Linux). Xlib and the
// extension library are loaded at run time on the first query, so the application neither
// links X11 nor needs it: without the libraries, without a reachable X server, without the
// extension, or in a Wayland session (where the X server sees only its own clients' input and
// would count a busy person as idle) every answer is none ("cannot tell"). A display
// connection that breaks later makes the source give none from then on instead of ending the
// process.

#include "features/users/data/system_idle_source.h"

#include <memory>

namespace quillora {

class X11IdleSource final : public SystemIdleSource {
public:
    X11IdleSource();
    ~X11IdleSource() override;

    QCoro::Task<std::optional<Duration>> idleTime() override;

    // The synchronous query behind idleTime (one round trip to the X server).
    std::optional<Duration> query();

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
    bool m_tried = false;
};

} // namespace quillora
