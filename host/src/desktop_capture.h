// What this desktop can share in a call: its monitors and the top-level windows a person would
// pick, each with a small picture fitted into a requested box. The application lists them in its
// screen-share picker; its media client then captures the chosen one by the id given here (a
// monitor by its device name, which is what the application's toolkit calls the screen; a window
// by its handle in decimal).
//
// Window pictures come from PrintWindow with the full-content flag (the composed picture, GPU
// content included), falling back to a copy from the window's device context; a window whose
// program does not answer messages is listed without a picture, so a hung program never stalls
// the host. Monitor pictures are copied from the screen.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillora::host {

enum class CaptureKind { Screen, Window };

// Rows top-down, 4 bytes a pixel in the order blue, green, red, alpha (alpha always 255).
struct CapturePicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
};

struct CaptureSourceEntry {
    std::string id;
    std::string name; // UTF-8
    CaptureKind kind = CaptureKind::Screen;
    std::optional<CapturePicture> picture;
};

// `source` scaled to fit inside `box` with its aspect kept (up or down), each side at least 1;
// {0, 0} when either has no area.
SIZE FitInto(SIZE source, SIZE box);

// What decides whether a window is offered.
struct WindowTraits {
    bool visible = false;
    bool minimised = false;
    bool toolWindow = false;
    bool cloaked = false; // hidden by the window manager (another virtual desktop, a suspended app)
    bool ofExcludedProcess = false;
    bool titled = false;
    bool hasArea = false;
};

bool IsOfferedWindow(const WindowTraits &traits);

struct CaptureListing {
    CaptureKind kind = CaptureKind::Screen;
    SIZE pictureBox{0, 0};
    // Windows of this process are left out (the program's own windows); 0 leaves none out.
    DWORD excludedProcess = 0;
    // Pixels of all pictures of one listing together; sources past it are listed without one.
    std::size_t pictureBudget = 0;
    std::size_t maxSources = 0;
    // Pictures are taken only while the listing has run for less than this: the host answers on
    // the thread that also draws the application, so a desktop of many windows must not stall it.
    ULONGLONG pictureTimeLimitMs = 0;
};

// In the system's order: monitors as EnumDisplayMonitors gives them, windows front to back.
std::vector<CaptureSourceEntry> ListCaptureSources(const CaptureListing &listing);

// A window's picture fitted into `box`; none when it cannot be taken.
std::optional<CapturePicture> CaptureWindowPicture(HWND window, SIZE box);
// The part `area` of the screen (virtual-screen coordinates) fitted into `box`.
std::optional<CapturePicture> CaptureScreenPicture(const RECT &area, SIZE box);

} // namespace quillora::host
