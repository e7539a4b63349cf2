#pragma once
// What the platform hands the composition root: the clock, folders and stores of this run, the
// deployment settings (server address, invite-link domain, updater feed and key), and the
// factories of the platform pieces. The product entry fills it with the real ones; tests fill
// it with a fake clock, in-memory stores and a loopback server address.

#include "core/net/http_client.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/app_paths.h"
#include "core/platform/binary_messenger.h"
#include "core/platform/preferences.h"
#include "core/platform/secure_store.h"
#include "core/time/clock.h"
#include "features/cache/data/cache_locator.h"
#include "features/notifications/data/sound_output.h"
#include "features/realtime/data/realtime_connection.h"
#include "features/users/data/system_idle_source.h"
#include "features/workspace/data/incoming_link_source.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace quillora {

class GazeboMediaRoomFactory;
class MediaClient;
class MediaHardware;
class Overlays;
class PageStack;
class UrlOpener;

struct AppEnvironment {
    Clock &clock;
    const AppPaths &paths;
    CacheLocator cacheLocator;
    Preferences &preferences;
    SecureStore &secureStore;
    AppLifecycle &lifecycle;
    IncomingLinkSource &incomingLinks;
    // Plays the message sounds; made once for the whole run by the entry.
    SoundOutput &soundOutput;
    // Toasts of the root's own announcements; none in a run without a screen.
    Overlays *overlays = nullptr;
    // Pages pushed over the route's page; none in a run without a screen.
    PageStack *pages = nullptr;

    // --- deployment settings (outside the source tree; empty by default)
    QUrl serverBaseUrl;
    QUrl socketUrl;              // derived from the server address when empty
    QString inviteWebDomain;     // the host of web invite links
    QString updateFeedUrl;       // the appcast feed; empty: the updater stays off
    QString updatePublicKey;

    // --- platform pieces
    std::function<std::unique_ptr<HttpClient>()> newHttpClient;
    std::function<RealtimeEnvironment()> realtimeEnvironment;
    // The machine's own idle time and power events, for a run without a host program.
    std::function<std::unique_ptr<SystemIdleSource>()> newIdleSource;
    std::function<std::unique_ptr<DesktopPowerSource>()> newPowerSource;
    // The host program's channels: the updater, the idle time and power events, the links a
    // second start hands over, the screens and windows to share (on Windows), the call's
    // foreground service and screen-capture permissions. None when no host runs the
    // application: each falls back to the machine's own (the diagnostics log says so once at
    // start), and calls to the host stay unanswered.
    BinaryMessenger *hostMessenger = nullptr;
    // The media server's client for calls; none: a call fails to connect in this build.
    std::function<std::unique_ptr<MediaClient>()> newMediaClient;
    // In place of the client's rooms and devices (tests): none takes them from the client, or
    // without one, rooms that cannot connect and the platform's own device list.
    std::function<std::unique_ptr<GazeboMediaRoomFactory>()> newMediaRoomFactory;
    std::function<std::unique_ptr<MediaHardware>()> newMediaHardware;
    // Opens the links of messages with the system's handler; none: link taps do nothing.
    UrlOpener *links = nullptr;
    // Runs work the first screen does not need once the window has drawn its first frame (at
    // once when it already has); none: the root does that work as it starts. The machine's
    // audio devices are listed through it: asking for them loads the platform's media back end
    // and connects to the sound server, which would hold up the first frame.
    std::function<void(std::function<void()>)> afterFirstFrame;
};

} // namespace quillora
