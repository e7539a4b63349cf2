/*
 * Answers the application's request for the screens or windows it can share.
 * HandleCaptureSourcesCall checks the method and arguments before it touches the desktop, turns
 * them and the limits into one CaptureListing, and rewrites each entry ListCaptureSources returns
 * as a map. Registration binds it to the messenger with the host's own process id and the default
 * limits, while a direct caller may pass others.
 */
#include "capture_sources_plugin.h"

#include "desktop_capture.h"
#include "host_constants.h"
#include "method_channel.h"

#include <optional>

namespace quillora::host {

namespace {

using codec::MethodResult;
using codec::Value;

MethodResult invalidArguments(const char *message)
{
    return MethodResult::error("invalid_arguments", std::string(message));
}

std::optional<int> side(const Value &arguments, std::string_view key)
{
    const Value *value = arguments.find(key);
    // A missing key and a value that is not an integer both end up as no number. The range is
    // tested on 64 bits, so the later cast to int loses nothing.
    const std::optional<std::int64_t> number = value ? value->asInteger() : std::nullopt;
    if (!number || *number < 1 || *number > kMaxCapturePictureSide)
        return std::nullopt;
    return int(*number);
}

Value pictureValue(const std::optional<CapturePicture> &picture)
{
    // A default Value stands for null, so the answer keeps its "picture" key even for a source
    // without one.
    if (!picture)
        return Value();
    return Value(codec::Map{
        {Value("width"), Value(std::int32_t(picture->width))},
        {Value("height"), Value(std::int32_t(picture->height))},
        {Value("bgra"), Value(picture->bgra)},
    });
}

} // namespace

MethodResult HandleCaptureSourcesCall(const codec::MethodCall &call, DWORD excludedProcess,
                                      const CaptureLimits &limits)
{
    if (call.method != kCaptureSourcesMethodList)
        return MethodResult::notImplemented();
    if (!call.arguments.is<codec::Map>())
        return invalidArguments("the arguments must be a map");
    const Value *kindValue = call.arguments.find("kind");
    const std::string *kind = kindValue ? kindValue->get<std::string>() : nullptr;
    if (!kind || (*kind != "screen" && *kind != "window"))
        return invalidArguments("kind must be \"screen\" or \"window\"");
    const std::optional<int> width = side(call.arguments, "width");
    const std::optional<int> height = side(call.arguments, "height");
    if (!width || !height)
        return invalidArguments(("width and height must be whole numbers from 1 to " +
                                 std::to_string(kMaxCapturePictureSide)).c_str());

    CaptureListing listing;
    // Only the two accepted words get this far, so whatever is not "screen" is "window".
    listing.kind = *kind == "screen" ? CaptureKind::Screen : CaptureKind::Window;
    listing.pictureBox = {*width, *height};
    listing.excludedProcess = excludedProcess;
    listing.pictureBudget = limits.pictureBudget;
    listing.maxSources = limits.maxSources;
    listing.pictureTimeLimitMs = limits.pictureTimeLimitMs;

    codec::List answer;
    // The entries are taken by non-const reference so that id and name can be moved out of the
    // temporary list, which lives until the loop ends.
    for (CaptureSourceEntry &source : ListCaptureSources(listing)) {
        answer.emplace_back(codec::Map{
            {Value("id"), Value(std::move(source.id))},
            {Value("name"), Value(std::move(source.name))},
            {Value("kind"), Value(source.kind == CaptureKind::Screen ? "screen" : "window")},
            {Value("picture"), pictureValue(source.picture)},
        });
    }
    return MethodResult::success(Value(std::move(answer)));
}

void RegisterCaptureSourcesPlugin(PluginRegistrar &registrar)
{
    registrar.messenger().SetMessageHandler(
        kCaptureSourcesChannelName, [](std::span<const std::uint8_t> message) {
            return MethodChannel::Dispatch(
                [](const codec::MethodCall &call) {
                    return HandleCaptureSourcesCall(call, ::GetCurrentProcessId());
                },
                message);
        });
}

} // namespace quillora::host
