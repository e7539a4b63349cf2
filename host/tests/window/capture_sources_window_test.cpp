// The capture-sources channel on a real desktop (wine on a virtual display): windows this test
// opens are listed with their titles and pictures of their own colour, fitted into the asked box;
// hidden, minimised and tool windows and the windows of an excluded process are not.
#include "capture_sources_plugin.h"
#include "desktop_capture.h"
#include "text_conversion.h"
#include "window/window_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quillora::host {
namespace {

using codec::Map;
using codec::MethodCall;
using codec::Value;

// The three channels differ, so a picture with red and blue swapped would fail the colour checks.
// In the order of the picture bytes this colour is 40, 30, 200.
constexpr COLORREF kPaint = RGB(200, 30, 40);

// One entry of the channel's answer, copied out of the codec values so that it outlives the
// decoded result. Without a picture, hasPicture is false, the sizes stay 0 and bgra stays empty.
struct Listed {
    std::string id;
    std::string name;
    std::string kind;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
    bool hasPicture = false;
};

// Asks through the channel handler, so the tests cover argument parsing and the encoding of the
// answer as well as the listing. An excludedProcess of 0 leaves this process's own windows in the
// list.
std::vector<Listed> list(const char *kind, DWORD excludedProcess, int width = 320, int height = 180)
{
    const codec::MethodResult result = HandleCaptureSourcesCall(
        MethodCall{"listSources", Value(Map{{Value("kind"), Value(kind)}, {Value("width"), Value(width)},
                                            {Value("height"), Value(height)}})},
        excludedProcess, CaptureLimits{.pictureTimeLimitMs = 60000}); // a loaded test machine is slow
    EXPECT_TRUE(result.isSuccess()) << codec::describe(result);
    std::vector<Listed> sources;
    // EXPECT_TRUE above does not stop the function, so a failed call ends here with an empty list
    // and the test goes on to its own checks.
    const codec::List *entries = result.value().get<codec::List>();
    if (!entries)
        return sources;
    for (const Value &entry : *entries) {
        Listed source;
        source.id = *entry.find("id")->get<std::string>();
        source.name = *entry.find("name")->get<std::string>();
        source.kind = *entry.find("kind")->get<std::string>();
        // The picture may be absent or null, which is how a source without one arrives; id, name
        // and kind are required in each entry.
        if (const Value *picture = entry.find("picture"); picture && !picture->isNull()) {
            source.hasPicture = true;
            source.width = int(*picture->find("width")->asInteger());
            source.height = int(*picture->find("height")->asInteger());
            source.bgra = *picture->find("bgra")->get<codec::Bytes>();
        }
        sources.push_back(std::move(source));
    }
    return sources;
}

// Returns the first source with that name, or null. The pointer leads into the passed vector, so
// it must not be used after that vector changes or is gone; do not pass a temporary.
const Listed *named(const std::vector<Listed> &sources, const std::string &name)
{
    for (const Listed &source : sources) {
        if (source.name == name)
            return &source;
    }
    return nullptr;
}

// Registers a window class painted in kPaint for each test and keeps the handles of the windows
// that open() creates, so that TearDown can destroy them even when an assertion ended the test
// early.
class CaptureSourcesOnTheDesktop : public ::testing::Test {
protected:
    static constexpr wchar_t kClass[] = L"QUILLORA_CAPTURE_TEST";

    void SetUp() override
    {
        m_brush = ::CreateSolidBrush(kPaint);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        // DefWindowProcW erases the background with the class brush, so the windows show kPaint
        // without any painting code.
        windowClass.hbrBackground = m_brush;
        windowClass.lpszClassName = kClass;
        ASSERT_NE(::RegisterClassW(&windowClass), 0);
    }

    void TearDown() override
    {
        // Windows go before their class, because UnregisterClassW fails while a window of the
        // class still exists, and the next SetUp could then not register it again.
        for (HWND window : m_windows)
            ::DestroyWindow(window);
        testing::PumpFor(20);
        ::UnregisterClassW(kClass, ::GetModuleHandleW(nullptr));
        ::DeleteObject(m_brush);
    }

    // Width and height are those of the whole window, title bar and borders included. The default
    // show command displays the window without activating it.
    HWND open(const std::wstring &title, int width, int height, DWORD extendedStyle = 0, int show = SW_SHOWNOACTIVATE)
    {
        HWND window = ::CreateWindowExW(extendedStyle, kClass, title.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, width,
                                        height, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(window, nullptr);
        if (!window)
            return nullptr;
        m_windows.push_back(window);
        // WS_OVERLAPPEDWINDOW does not contain WS_VISIBLE, so a window that skips ShowWindow stays
        // hidden.
        if (show != SW_HIDE)
            ::ShowWindow(window, show);
        return window;
    }

private:
    HBRUSH m_brush = nullptr;
    std::vector<HWND> m_windows;
};

TEST_F(CaptureSourcesOnTheDesktop, OwnWindowsAreListedWithTitlesAndPicturesOfTheirColour)
{
    const std::wstring notesTitle = L"Заметки — проверка показа";
    HWND notes = open(notesTitle, 400, 300);
    // The two shapes are bound by different sides of the 320 x 180 box: with proportions kept, 400
    // x 300 is limited by height (240 x 180) and 640 x 200 by width (320 x 100).
    HWND wide = open(L"Capture test: wide", 640, 200);
    open(L"Capture test: hidden", 300, 300, 0, SW_HIDE);
    open(L"Capture test: tool", 300, 300, WS_EX_TOOLWINDOW);
    open(L"Capture test: minimised", 300, 300, 0, SW_SHOWMINNOACTIVE);
    // The windows need their messages handled to be painted before pictures are taken of them.
    testing::PumpFor(100);

    const std::vector<Listed> windows = list("window", 0);
    EXPECT_EQ(named(windows, "Capture test: hidden"), nullptr);
    EXPECT_EQ(named(windows, "Capture test: tool"), nullptr);
    EXPECT_EQ(named(windows, "Capture test: minimised"), nullptr);

    for (HWND window : {notes, wide}) {
        wchar_t title[128] = {};
        ::GetWindowTextW(window, title, 128);
        const Listed *source = named(windows, ToUtf8(title));
        ASSERT_NE(source, nullptr) << ToUtf8(title);
        EXPECT_EQ(source->kind, "window");
        // The id is the window handle written as a decimal number.
        EXPECT_EQ(source->id, std::to_string(reinterpret_cast<std::uintptr_t>(window)));
        ASSERT_TRUE(source->hasPicture);
        RECT frame{};
        ::GetWindowRect(window, &frame);
        // The expected size comes from the whole window rectangle, not the client area, so the
        // picture must include the frame.
        const SIZE fitted = FitInto({frame.right - frame.left, frame.bottom - frame.top}, {320, 180});
        EXPECT_EQ(source->width, fitted.cx);
        EXPECT_EQ(source->height, fitted.cy);
        // Four bytes a pixel and no padding at the end of rows; the index below relies on this.
        ASSERT_EQ(source->bgra.size(), std::size_t(source->width) * std::size_t(source->height) * 4);
        // The middle of the picture is the window's own background.
        const std::size_t middle = (std::size_t(source->height / 2) * std::size_t(source->width) +
                                    std::size_t(source->width / 2)) * 4;
        // For a 240 x 180 picture the middle pixel starts at byte (90 * 240 + 120) * 4 = 86880.
        // Bytes run blue, green, red, alpha; the colours may be off by 8, while alpha must be
        // fully opaque.
        EXPECT_NEAR(source->bgra[middle + 0], GetBValue(kPaint), 8);
        EXPECT_NEAR(source->bgra[middle + 1], GetGValue(kPaint), 8);
        EXPECT_NEAR(source->bgra[middle + 2], GetRValue(kPaint), 8);
        EXPECT_EQ(source->bgra[middle + 3], 0xFF);
    }
    EXPECT_NE(named(windows, ToUtf8(notesTitle)), nullptr) << "a Cyrillic title arrives as UTF-8";

    // The program's own windows are not offered.
    const std::vector<Listed> others = list("window", ::GetCurrentProcessId());
    EXPECT_EQ(named(others, ToUtf8(notesTitle)), nullptr);
    EXPECT_EQ(named(others, "Capture test: wide"), nullptr);
}

// Calls ListCaptureSources directly to set the limits one at a time. Running out of budget or time
// drops the pictures but keeps the entries.
TEST_F(CaptureSourcesOnTheDesktop, PicturesStopAtTheBudgetOrTheTimeLimitAndTheListAtItsLimit)
{
    open(L"Capture test: budget", 400, 300);
    testing::PumpFor(50);
    CaptureListing listing;
    listing.kind = CaptureKind::Window;
    listing.pictureBox = {320, 180};
    listing.maxSources = 64;
    listing.pictureTimeLimitMs = 60000;
    // The time limit stays generous here, so a missing picture can come from the budget alone.
    listing.pictureBudget = 0;
    const std::vector<CaptureSourceEntry> overBudget = ListCaptureSources(listing);
    ASSERT_FALSE(overBudget.empty());
    for (const CaptureSourceEntry &source : overBudget)
        EXPECT_FALSE(source.picture.has_value()) << source.name;

    // 1 << 20 is 1048576, above the 230400 bytes of a full 320 x 180 picture, so now the time
    // limit of 0 is what holds the pictures back.
    listing.pictureBudget = 1u << 20;
    listing.pictureTimeLimitMs = 0;
    const std::vector<CaptureSourceEntry> outOfTime = ListCaptureSources(listing);
    ASSERT_FALSE(outOfTime.empty());
    for (const CaptureSourceEntry &source : outOfTime)
        EXPECT_FALSE(source.picture.has_value()) << source.name;

    // Time and budget both allow a picture again, so the single entry left by maxSources must have
    // one.
    listing.pictureTimeLimitMs = 60000;
    listing.maxSources = 1;
    const std::vector<CaptureSourceEntry> one = ListCaptureSources(listing);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0].picture.has_value());
}

TEST_F(CaptureSourcesOnTheDesktop, ScreensAreListedByDeviceNameWithFittedPictures)
{
    const std::vector<Listed> screens = list("screen", 0);
    ASSERT_FALSE(screens.empty());
    for (const Listed &screen : screens) {
        EXPECT_EQ(screen.kind, "screen");
        // rfind with position 0 matches at the start alone, so this is a prefix test: \\.\DISPLAY1
        // passes.
        EXPECT_EQ(screen.id.rfind("\\\\.\\DISPLAY", 0), 0u) << screen.id;
        ASSERT_TRUE(screen.hasPicture) << screen.id;
        EXPECT_LE(screen.width, 320);
        EXPECT_LE(screen.height, 180);
        // The picture must touch at least one side of the box: a 1920 x 1080 screen gives 320 x
        // 180 and a 1024 x 768 one gives 240 x 180.
        EXPECT_TRUE(screen.width == 320 || screen.height == 180) << screen.width << "x" << screen.height;
        EXPECT_EQ(screen.bgra.size(), std::size_t(screen.width) * std::size_t(screen.height) * 4);
    }
    // A smaller box gives smaller pictures.
    const std::vector<Listed> small = list("screen", 0, 64, 64);
    ASSERT_FALSE(small.empty());
    EXPECT_LE(small.front().width, 64);
    EXPECT_LE(small.front().height, 64);
}

} // namespace
} // namespace quillora::host
