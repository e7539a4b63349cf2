#pragma once
// What the host answers on its channels, and what it says to the application, driven by a test
// through standard input, one command a line:
//
//   link <text>           "linkReceived" on the links channel, as a second start hands its link over
//   prepare-for-update    "prepareForUpdate" on the updater channel; "confirmShutdown" must follow
//                         within the update limit
//   suspend | resume      "systemSuspend" / "systemResume" on the system-idle channel
//   idle <milliseconds>   what "idleMilliseconds" answers from now on (0 at start)
//   lock | unlock         the session is locked ("idleMilliseconds" answers 300000) or not
//   close                 closes the main window, as its close button does
//
// It writes one line to standard output for each thing that happens: "call <channel> <method>
// <argument>" for each call of the application, "posted <channel> <method>", "frame",
// "update-confirmed", "update-not-confirmed".

#include "method_channel.h"

#include <glib.h>

#include <functional>
#include <memory>
#include <string>

namespace quillora::engine_host {

class HostScript {
public:
    HostScript(host::BinaryMessenger &messenger, unsigned updateLimitSeconds);
    ~HostScript();
    HostScript(const HostScript &) = delete;
    HostScript &operator=(const HostScript &) = delete;

    // Starts reading commands from standard input.
    void listen();

    // The application asked to quit ("confirmShutdown"), or the update hand-off ran out of time.
    std::function<void(int exitCode)> onQuit;
    std::function<void()> onClose;

private:
    codec::MethodResult systemIdle(const codec::MethodCall &call);
    codec::MethodResult updater(const codec::MethodCall &call);
    void command(const std::string &line);
    static gboolean readCommands(GIOChannel *channel, GIOCondition condition, gpointer self);
    static gboolean updateTimedOut(gpointer self);

    host::MethodChannel m_systemIdle;
    host::MethodChannel m_updater;
    host::MethodChannel m_links;
    unsigned m_updateLimitSeconds;
    std::int64_t m_idleMilliseconds = 0;
    bool m_locked = false;
    bool m_updaterStarted = false;
    bool m_busy = false;
    guint m_updateTimer = 0;
    GIOChannel *m_input = nullptr;
    guint m_inputWatch = 0;
};

// One line to standard output, at once.
void say(const std::string &line);

} // namespace quillora::engine_host
