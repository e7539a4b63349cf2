/*
 * Configures, starts and stops the updater library and brings its request to quit over to the main
 * thread. The window handle doubles as the "started" mark. When the library asks for a shutdown, a
 * registered message is posted to that window, and RunUpdateHandOff then runs the installed action
 * or quits.
 */
#include "updater.h"

#include "build_config.h"
#include "text_conversion.h"
#include "updater_library.h"
#include "win32_api.h"

#include <atomic>

namespace quillora::host {

namespace {

// This and the busy flag are atomic because the library's callbacks read them on its own thread.
std::atomic<HWND> g_updaterWindow{nullptr};
std::atomic<bool> g_updaterBusy{false};
// A plain object, since the library's callbacks do not touch it.
std::function<void()> g_updateHandOff;

} // namespace

bool StartUpdater(HWND window, const std::string &feedUrl, const std::string &publicKey,
                  const std::string &version, const std::string &build)
{
    if (feedUrl.empty() || publicKey.empty())
        return false;
    g_updaterWindow = window;
    win_sparkle_set_appcast_url(feedUrl.c_str());
    if (win_sparkle_set_eddsa_public_key(publicKey.c_str()) != 1) {
        // Makes IsUpdaterStarted report false again after a refused key.
        g_updaterWindow = nullptr;
        return false;
    }
    win_sparkle_set_app_details(QUILLORA_COMPANY_NAME_WIDE, L"Quillora", ToWide(version).c_str());
    if (!build.empty())
        win_sparkle_set_app_build_version(ToWide(build).c_str());
    win_sparkle_set_registry_path(kUpdaterRegistryPath);
    win_sparkle_set_automatic_check_for_updates(1);
    win_sparkle_set_update_check_interval(kUpdateCheckIntervalSeconds);
    // The callbacks and settings go in before win_sparkle_init, which starts work with them.
    win_sparkle_set_can_shutdown_callback(UpdaterCanShutdown);
    win_sparkle_set_shutdown_request_callback(UpdaterRequestShutdown);
    win_sparkle_init();
    return true;
}

void CheckForUpdatesWithUi()
{
    if (g_updaterWindow.load())
        win_sparkle_check_update_with_ui();
}

void SetUpdaterBusy(bool busy)
{
    g_updaterBusy.store(busy);
}

bool IsUpdaterBusy()
{
    return g_updaterBusy.load();
}

bool IsUpdaterStarted()
{
    return g_updaterWindow.load() != nullptr;
}

void StopUpdater()
{
    if (!g_updaterWindow.load())
        return;
    win_sparkle_cleanup();
    g_updaterWindow = nullptr;
}

int __cdecl UpdaterCanShutdown()
{
    // Answers 0 while busy, which holds the shutdown back.
    return g_updaterBusy.load() ? 0 : 1;
}

void __cdecl UpdaterRequestShutdown()
{
    // Only posts: the hand-off itself runs on the main thread.
    if (HWND window = g_updaterWindow.load())
        Win32().PostMessageW(window, UpdaterQuitMessage(), 0, 0);
}

void RunUpdateHandOff()
{
    if (g_updateHandOff)
        g_updateHandOff();
    else
        Win32().PostQuitMessage(0);
}

void SetUpdateHandOff(std::function<void()> action)
{
    g_updateHandOff = std::move(action);
}

UINT UpdaterQuitMessage()
{
    static const UINT message = Win32().RegisterWindowMessageW(kUpdaterQuitMessageName);
    return message;
}

} // namespace quillora::host
