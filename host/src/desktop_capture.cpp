/*
 * Lists monitors or top-level windows and takes a small picture of each while time and budget
 * last. ListCaptureSources first collects all handles through an enumeration callback, then builds
 * the entries one by one; a source whose picture is skipped or fails is still listed. The capture
 * functions draw into a PictureCanvas scaled by FitInto and copy its pixels out with take().
 * ScreenDc and PictureCanvas release their GDI objects in their destructors, so each early return
 * cleans up.
 */
#include "desktop_capture.h"

#include "text_conversion.h"

#include <dwmapi.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillora::host {

namespace {

// A window bigger than this (in either side) is not drawn whole for its picture: such a size is
// no real window, and its bitmap alone would take gigabytes.
constexpr int kMaxDrawnWindowSide = 16384;
// Titles longer than this are cut; a picker shows one line.
constexpr int kMaxTitleChars = 512;

// A 32-bit top-down DIB section selected into a memory DC compatible with the screen.
class PictureCanvas {
public:
    // Stops at the first step that fails and leaves the remaining members null. Nothing is thrown
    // for a GDI failure or an empty size, so callers must ask ready() before they draw or call
    // take().
    PictureCanvas(HDC screen, SIZE size) : m_size(size)
    {
        if (size.cx <= 0 || size.cy <= 0)
            return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = size.cx;
        info.bmiHeader.biHeight = -size.cy; // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_dc = ::CreateCompatibleDC(screen);
        if (!m_dc)
            return;
        m_bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        if (m_bitmap)
            m_previous = ::SelectObject(m_dc, m_bitmap);
    }
    // Undoes the constructor in reverse: a bitmap must not be deleted while it is selected into a
    // DC, so the earlier object goes back in first. The checks let a half-built canvas through.
    ~PictureCanvas()
    {
        if (m_dc && m_previous)
            ::SelectObject(m_dc, m_previous);
        if (m_bitmap)
            ::DeleteObject(m_bitmap);
        if (m_dc)
            ::DeleteDC(m_dc);
    }
    PictureCanvas(const PictureCanvas &) = delete;
    PictureCanvas &operator=(const PictureCanvas &) = delete;

    bool ready() const { return m_dc && m_bitmap && m_bits && m_previous; }
    HDC dc() const { return m_dc; }

    // Needs ready() to be true, as it reads m_bits directly. GDI may still hold drawing calls in
    // its batch, so they are flushed before the memory is read.
    CapturePicture take() const
    {
        ::GdiFlush();
        CapturePicture picture;
        picture.width = m_size.cx;
        picture.height = m_size.cy;
        // Rows of 32-bit pixels need no padding, so one copy covers the whole picture: 320 by 180
        // gives 230400 bytes.
        const std::size_t bytes = std::size_t(m_size.cx) * std::size_t(m_size.cy) * 4;
        picture.bgra.resize(bytes);
        std::memcpy(picture.bgra.data(), m_bits, bytes);
        // GDI leaves the alpha byte undefined (mostly 0); the picture is opaque.
        for (std::size_t at = 3; at < bytes; at += 4)
            picture.bgra[at] = 0xFF;
        return picture;
    }

private:
    SIZE m_size;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    void *m_bits = nullptr;
};

class ScreenDc {
public:
    ScreenDc() : m_dc(::GetDC(nullptr)) {}
    ~ScreenDc()
    {
        if (m_dc)
            ::ReleaseDC(nullptr, m_dc);
    }
    ScreenDc(const ScreenDc &) = delete;
    ScreenDc &operator=(const ScreenDc &) = delete;
    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

// HALFTONE averages the source pixels when shrinking. Windows asks for the brush origin to be set
// again after this mode is chosen, so the two calls keep their order.
bool StretchInto(HDC target, SIZE fitted, HDC source, int x, int y, int width, int height)
{
    ::SetStretchBltMode(target, HALFTONE);
    ::SetBrushOrgEx(target, 0, 0, nullptr);
    return ::StretchBlt(target, 0, 0, fitted.cx, fitted.cy, source, x, y, width, height,
                        SRCCOPY) != FALSE;
}

WindowTraits TraitsOf(HWND window, DWORD excludedProcess)
{
    WindowTraits traits;
    traits.visible = ::IsWindowVisible(window) != FALSE;
    traits.minimised = ::IsIconic(window) != FALSE;
    traits.toolWindow = (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
    DWORD cloaked = 0;
    // A failed query counts as not cloaked, so the window stays on offer if its other traits allow
    // it.
    traits.cloaked = SUCCEEDED(::DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) &&
                     cloaked != 0;
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    traits.ofExcludedProcess = excludedProcess != 0 && process == excludedProcess;
    traits.titled = ::GetWindowTextLengthW(window) > 0;
    RECT frame{};
    traits.hasArea = ::GetWindowRect(window, &frame) && frame.right > frame.left && frame.bottom > frame.top;
    return traits;
}

std::string TitleOf(HWND window)
{
    // The size passed to GetWindowTextW includes the terminating null, so 513 characters of room
    // hold a title of at most 512.
    std::wstring title(kMaxTitleChars + 1, L'\0');
    const int length = ::GetWindowTextW(window, title.data(), int(title.size()));
    title.resize(std::clamp(length, 0, kMaxTitleChars));
    // A title cut inside a surrogate pair would not convert: drop the half.
    if (!title.empty() && title.back() >= 0xD800 && title.back() <= 0xDBFF)
        title.pop_back();
    return ToUtf8(title);
}

// `found` points at the caller's vector, which stays valid because the enumeration finishes before
// EnumWindows returns. Returning FALSE would end it early.
BOOL CALLBACK CollectWindow(HWND window, LPARAM found)
{
    reinterpret_cast<std::vector<HWND> *>(found)->push_back(window);
    return TRUE;
}

struct Monitor {
    std::wstring device;
    RECT area;
};

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM found)
{
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    // A monitor whose details cannot be read is left out, and the enumeration goes on.
    if (::GetMonitorInfoW(monitor, &info))
        reinterpret_cast<std::vector<Monitor> *>(found)->push_back({info.szDevice, info.rcMonitor});
    return TRUE;
}

// Whether the picture of `box` still fits into what is left of the budget; takes it if so.
bool TakeFromBudget(std::size_t &left, SIZE box)
{
    // A picture is paid for whole or not at all, and a refusal leaves the budget untouched. With
    // 50000 pixels left, 320 by 180 (57600) is refused, yet a later 160 by 90 (14400) still fits.
    const std::size_t pixels = std::size_t(box.cx) * std::size_t(box.cy);
    if (pixels == 0 || pixels > left)
        return false;
    left -= pixels;
    return true;
}

} // namespace

SIZE FitInto(SIZE source, SIZE box)
{
    if (source.cx <= 0 || source.cy <= 0 || box.cx <= 0 || box.cy <= 0)
        return {0, 0};
    // The smaller ratio wins so that both sides fit: 1920 by 1080 into 320 by 200 gives 1/6 and
    // about 0.185, so the result is 320 by 180.
    const double scale = std::min(double(box.cx) / double(source.cx), double(box.cy) / double(source.cy));
    // The clamp keeps very flat sources visible: 4000 by 2 into 320 by 200 scales the height to
    // 0.16, which rounds to 0 and is raised to 1.
    const auto side = [scale](LONG length, LONG limit) {
        return LONG(std::clamp(std::lround(double(length) * scale), 1L, long(limit)));
    };
    return {side(source.cx, box.cx), side(source.cy, box.cy)};
}

bool IsOfferedWindow(const WindowTraits &traits)
{
    return traits.visible && !traits.minimised && !traits.toolWindow && !traits.cloaked &&
           !traits.ofExcludedProcess && traits.titled && traits.hasArea;
}

// Works in two steps: the window is drawn at full size into one canvas, then shrunk into a second,
// because PrintWindow does not scale. A box without area gives a fitted size of {0, 0}, whose
// canvas is never ready, so the answer is none.
std::optional<CapturePicture> CaptureWindowPicture(HWND window, SIZE box)
{
    RECT frame{};
    if (!::GetWindowRect(window, &frame))
        return std::nullopt;
    const SIZE whole{frame.right - frame.left, frame.bottom - frame.top};
    if (whole.cx <= 0 || whole.cy <= 0 || whole.cx > kMaxDrawnWindowSide || whole.cy > kMaxDrawnWindowSide)
        return std::nullopt;
    const SIZE fitted = FitInto(whole, box);
    ScreenDc screen;
    if (!screen.get())
        return std::nullopt;
    PictureCanvas full(screen.get(), whole);
    PictureCanvas small(screen.get(), fitted);
    if (!full.ready() || !small.ready())
        return std::nullopt;
    if (!::PrintWindow(window, full.dc(), PW_RENDERFULLCONTENT)) {
        HDC source = ::GetWindowDC(window);
        if (!source)
            return std::nullopt;
        // The window DC has its origin at the window's top-left corner, frame included, so copying
        // from 0, 0 matches the size taken from GetWindowRect.
        const bool copied = ::BitBlt(full.dc(), 0, 0, whole.cx, whole.cy, source, 0, 0, SRCCOPY) != FALSE;
        ::ReleaseDC(window, source);
        if (!copied)
            return std::nullopt;
    }
    if (!StretchInto(small.dc(), fitted, full.dc(), 0, 0, whole.cx, whole.cy))
        return std::nullopt;
    return small.take();
}

std::optional<CapturePicture> CaptureScreenPicture(const RECT &area, SIZE box)
{
    const SIZE whole{area.right - area.left, area.bottom - area.top};
    const SIZE fitted = FitInto(whole, box);
    ScreenDc screen;
    if (!screen.get())
        return std::nullopt;
    PictureCanvas small(screen.get(), fitted);
    if (!small.ready())
        return std::nullopt;
    // The screen DC spans all monitors, so the area's own coordinates serve as the source
    // position; they are negative for a monitor left of or above the primary one.
    if (!StretchInto(small.dc(), fitted, screen.get(), area.left, area.top, whole.cx, whole.cy))
        return std::nullopt;
    return small.take();
}

std::vector<CaptureSourceEntry> ListCaptureSources(const CaptureListing &listing)
{
    std::vector<CaptureSourceEntry> sources;
    std::size_t budget = listing.pictureBudget;
    const ULONGLONG started = ::GetTickCount64();
    // Tested before each picture, not during it, so one begun just in time may run past the limit.
    // A limit of 0 means no pictures at all.
    const auto inTime = [&] { return ::GetTickCount64() - started < listing.pictureTimeLimitMs; };
    if (listing.kind == CaptureKind::Screen) {
        std::vector<Monitor> monitors;
        ::EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
        for (const Monitor &monitor : monitors) {
            if (sources.size() >= listing.maxSources)
                break;
            CaptureSourceEntry entry;
            entry.id = ToUtf8(monitor.device);
            entry.name = entry.id;
            entry.kind = CaptureKind::Screen;
            const SIZE whole{monitor.area.right - monitor.area.left, monitor.area.bottom - monitor.area.top};
            // The time is tested first so that a late source takes nothing from the budget. Pixels
            // taken for a picture that then fails are not given back.
            if (inTime() && TakeFromBudget(budget, FitInto(whole, listing.pictureBox)))
                entry.picture = CaptureScreenPicture(monitor.area, listing.pictureBox);
            sources.push_back(std::move(entry));
        }
        return sources;
    }

    std::vector<HWND> windows;
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        if (sources.size() >= listing.maxSources)
            break;
        if (!IsOfferedWindow(TraitsOf(window, listing.excludedProcess)))
            continue;
        CaptureSourceEntry entry;
        entry.id = std::to_string(reinterpret_cast<std::uintptr_t>(window));
        entry.name = TitleOf(window);
        entry.kind = CaptureKind::Window;
        // The traits only saw a title length above 0; the text itself can still come back empty,
        // for instance when the title changed in between, and such a window is dropped.
        if (entry.name.empty())
            continue;
        // Should the window have gone by now, the rectangle stays zero, FitInto returns {0, 0} and
        // TakeFromBudget refuses it, so the entry goes without a picture.
        RECT frame{};
        ::GetWindowRect(window, &frame);
        const SIZE whole{frame.right - frame.left, frame.bottom - frame.top};
        // The hung test must come before the capture, since PrintWindow depends on the window's
        // own program to respond.
        if (inTime() && !::IsHungAppWindow(window) && TakeFromBudget(budget, FitInto(whole, listing.pictureBox)))
            entry.picture = CaptureWindowPicture(window, listing.pictureBox);
        sources.push_back(std::move(entry));
    }
    return sources;
}

} // namespace quillora::host
