// The updater's set-up and the update hand-off. Process-wide: the library calls back without
// context, on a thread of its own.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace quillora::host {

inline constexpr wchar_t kUpdaterQuitMessageName[] = L"QuilloraUpdaterQuit";
inline constexpr char kUpdaterRegistryPath[] = "Software\\Quillora\\Updates";
inline constexpr int kUpdateCheckIntervalSeconds = 21600;

// Configures and starts the library; false for an empty feed or key, or a refused key.
bool StartUpdater(HWND window, const std::string &feedUrl, const std::string &publicKey,
                  const std::string &version, const std::string &build);
void CheckForUpdatesWithUi();
void SetUpdaterBusy(bool busy);
bool IsUpdaterBusy();
bool IsUpdaterStarted();
void StopUpdater();

// The library's callbacks.
int __cdecl UpdaterCanShutdown();
void __cdecl UpdaterRequestShutdown();

// Main thread, on the registered quit message: the installed action, or quit at once.
void RunUpdateHandOff();
// Installed by the main window while it is set up; an empty function clears it.
void SetUpdateHandOff(std::function<void()> action);

// The registered "QuilloraUpdaterQuit" message (registered once, on first use).
UINT UpdaterQuitMessage();

} // namespace quillora::host
