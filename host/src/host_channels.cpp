/*
 * Answers the application's calls about idle time and updates, and sends power and update events
 * the other way. Each call is matched by method name, and an unknown name gets the not-implemented
 * result. An update runs in two steps: prepareForUpdate goes out, and the program keeps running
 * until the application calls confirmShutdown.
 */
#include "host_channels.h"

#include "host_constants.h"
#include "updater.h"
#include "win32_api.h"

namespace quillora::host {

namespace {

using codec::MethodResult;
using codec::Value;

// A map member that is missing or not a text reads as the empty text.
std::string textMember(const Value &map, std::string_view key)
{
    const Value *member = map.find(key);
    const std::string *text = member ? member->get<std::string>() : nullptr;
    return text ? *text : std::string();
}

} // namespace

MethodResult HandleSystemIdleCall(const codec::MethodCall &call, bool sessionLocked)
{
    if (call.method != "idleMilliseconds")
        return MethodResult::notImplemented();
    // Decided before the system is asked, so a locked session reports 300000 even right after a
    // key press.
    if (sessionLocked)
        return MethodResult::success(Value(kLockedIdleMilliseconds));

    Win32Api &api = Win32();
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    if (!api.GetLastInputInfo(&info))
        return MethodResult::error("IDLE_UNAVAILABLE", "GetLastInputInfo failed");
    // Both counters wrap after 49.7 days; unsigned 32-bit subtraction stays right across the wrap.
    const std::uint32_t idle = static_cast<std::uint32_t>(api.GetTickCount()) -
                               static_cast<std::uint32_t>(info.dwTime);
    // With the last input at 4294967000 and a tick count of 704, the idle time is 296 + 704 = 1000
    // ms. Widening to 64 bits keeps a value such as 3000000000 positive.
    return MethodResult::success(Value(static_cast<std::int64_t>(idle)));
}

MethodResult HandleUpdaterCall(const codec::MethodCall &call, HWND window)
{
    if (call.method == "start") {
        // Only a non-map is an error here; a missing feedUrl or publicKey goes on to StartUpdater
        // as empty text.
        if (!call.arguments.is<codec::Map>())
            return MethodResult::error("BAD_ARGS", "start needs a feed and a key");
        const bool started = StartUpdater(window, textMember(call.arguments, "feedUrl"),
                                          textMember(call.arguments, "publicKey"), kVersionText, kBuildText);
        return MethodResult::success(Value(started));
    }
    if (call.method == "checkForUpdates") {
        CheckForUpdatesWithUi();
        return MethodResult::success();
    }
    if (call.method == "setBusy") {
        const bool *flag = call.arguments.get<bool>();
        // An argument that is missing or not a boolean counts as not busy.
        SetUpdaterBusy(flag && *flag);
        return MethodResult::success();
    }
    if (call.method == "confirmShutdown") {
        // The quit message goes to the calling thread's queue, so this must run on the thread of
        // the message loop.
        Win32().PostQuitMessage(0);
        return MethodResult::success();
    }
    return MethodResult::notImplemented();
}

void NotifyPowerEvent(MethodChannel *systemIdleChannel, WPARAM event)
{
    if (!systemIdleChannel)
        return;
    // One wake-up can bring both resume events, so the application may get systemResume twice.
    if (event == PBT_APMSUSPEND)
        systemIdleChannel->InvokeMethod("systemSuspend");
    else if (event == PBT_APMRESUMESUSPEND || event == PBT_APMRESUMEAUTOMATIC)
        systemIdleChannel->InvokeMethod("systemResume");
}

void HandUpdateToApplication(MethodChannel *updaterChannel)
{
    if (updaterChannel)
        updaterChannel->InvokeMethod("prepareForUpdate");
    else
        Win32().PostQuitMessage(0);
}

} // namespace quillora::host
