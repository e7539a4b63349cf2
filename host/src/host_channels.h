// The host's side of the channels "dev.vyt.quillora/system-idle" and "dev.vyt.quillora/updater".
#pragma once

#include "method_channel.h"
#include "quillora/standard_codec.h"

#include <windows.h>

namespace quillora::host {

// What a locked session reports as idle time: five minutes, whatever the real idle time.
inline constexpr std::int64_t kLockedIdleMilliseconds = 300000;

codec::MethodResult HandleSystemIdleCall(const codec::MethodCall &call, bool sessionLocked);

// `window` is the main window the updater is started with.
codec::MethodResult HandleUpdaterCall(const codec::MethodCall &call, HWND window);

// Tells the application about suspend (4) and resume (7, 18) power events; others send nothing.
void NotifyPowerEvent(MethodChannel *systemIdleChannel, WPARAM event);

// The action run when the updater asks the program to quit: the application prepares and
// confirms; without the channel the program quits at once.
void HandUpdateToApplication(MethodChannel *updaterChannel);

} // namespace quillora::host
