#include "plugin_registration.h"

#include "app_links_plugin.h"
#include "capture_sources_plugin.h"

namespace quillora::host {

namespace {

// The application library serves these services itself (its toolkit covers sound, connectivity,
// drag and drop, secure storage, media, clipboard, sharing, URLs and video on Windows); the host
// only takes their registrars so that the engine knows each of them is present. Of real-time
// media the host serves the listing of what a call can share (the windows of other programs are
// the host's to enumerate); the application captures the chosen source itself.
void registerServiceOfTheApplication(PluginRegistrar &) {}

} // namespace

const std::array<PluginEntry, 13> &Plugins()
{
    static const std::array<PluginEntry, 13> plugins{{
        {kAppLinksPluginName, RegisterAppLinksPlugin},
        {"AudioPlaybackPlugin", registerServiceOfTheApplication},
        {"ConnectivityPlugin", registerServiceOfTheApplication},
        {"DropTargetPlugin", registerServiceOfTheApplication},
        {"PushCorePlugin", registerServiceOfTheApplication},
        {"SecureStoragePlugin", registerServiceOfTheApplication},
        {"RealtimeMediaPlugin", RegisterCaptureSourcesPlugin},
        {"MediaRoomClientPlugin", registerServiceOfTheApplication},
        {"ClipboardFilesPlugin", registerServiceOfTheApplication},
        {"PermissionsPlugin", registerServiceOfTheApplication},
        {"SharePlugin", registerServiceOfTheApplication},
        {"UrlLauncherPlugin", registerServiceOfTheApplication},
        {"VideoPlayerPlugin", registerServiceOfTheApplication},
    }};
    return plugins;
}

void RegisterPlugins(PluginRegistry &engine)
{
    for (const PluginEntry &plugin : Plugins())
        plugin.registerWith(engine.GetRegistrarForPlugin(plugin.registrationName));
}

} // namespace quillora::host
