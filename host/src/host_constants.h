// Fixed names and values of the host program, each defined once.
#pragma once

#include "version.h"

namespace quillora::host {

// Registers the main window class and recognises a running instance's window.
inline constexpr wchar_t kMainWindowClassName[] = L"QUILLORA_MAIN_WINDOW";

// The single-instance lock, one per Windows log-on session.
inline constexpr wchar_t kInstanceMutexName[] = L"Local\\dev.vyt.quillora";

inline constexpr wchar_t kUrlScheme[] = L"quillora";
inline constexpr char kLinkPrefix[] = "quillora:";

inline constexpr char kVersionText[] = QUILLORA_VERSION_TEXT;
inline constexpr char kBuildText[] = QUILLORA_BUILD_TEXT;

inline constexpr char kSystemIdleChannelName[] = "dev.vyt.quillora/system-idle";
inline constexpr char kUpdaterChannelName[] = "dev.vyt.quillora/updater";
// Served by the real-time media plug-in: the monitors and windows a call can share.
inline constexpr char kCaptureSourcesChannelName[] = "dev.vyt.quillora/capture-sources";

// The application library inside the project folder.
inline constexpr wchar_t kApplicationLibraryName[] = L"app.dll";

} // namespace quillora::host
