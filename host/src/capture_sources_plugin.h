// The channel "dev.vyt.quillora/capture-sources": the application's screen-share picker lists the
// monitors and windows of this desktop through it (desktop_capture.h).
//
// Method "listSources", arguments {"kind": "screen" | "window", "width": int, "height": int} (the
// box the pictures are fitted into, 1 to kMaxCapturePictureSide each). Answers a list, one map a
// source: {"id": text, "name": text, "kind": text, "picture": null | {"width": int,
// "height": int, "bgra": bytes}}; the picture's rows are top-down, 4 bytes a pixel (blue, green,
// red, alpha 255). Arguments of another shape are answered with the error "invalid_arguments";
// other methods are not implemented.
#pragma once

#include "plugin_registrar.h"
#include "quillora/standard_codec.h"

#include <windows.h>

#include <cstddef>

namespace quillora::host {

inline constexpr char kCaptureSourcesMethodList[] = "listSources";
// A picture box larger than this is refused: the answer must stay small whatever is asked.
inline constexpr int kMaxCapturePictureSide = 1280;
// Pixels of all pictures of one answer (16 MB of picture bytes); sources past it come without one.
inline constexpr std::size_t kCapturePictureBudget = 4u * 1024u * 1024u;
inline constexpr std::size_t kMaxCaptureSources = 256;
// Pictures are taken for this long at most per answer; later sources come without one.
inline constexpr ULONGLONG kCapturePictureTimeLimitMs = 300;

struct CaptureLimits {
    std::size_t pictureBudget = kCapturePictureBudget;
    std::size_t maxSources = kMaxCaptureSources;
    ULONGLONG pictureTimeLimitMs = kCapturePictureTimeLimitMs;
};

// `excludedProcess`: windows of this process are not offered (0: none left out).
codec::MethodResult HandleCaptureSourcesCall(const codec::MethodCall &call, DWORD excludedProcess,
                                             const CaptureLimits &limits = {});

// Serves the channel; the program's own windows are not offered.
void RegisterCaptureSourcesPlugin(PluginRegistrar &registrar);

} // namespace quillora::host
