// The window's DPI handling as the Win32 call table sees it: the monitor DPI it asks for, the
// non-client scaling it turns on and the move it makes on a DPI change. The window is real; the
// DPI calls are the fake's.
#include "support/fake_win32.h"
#include "win32_window.h"
#include "window/window_test_support.h"

#include <gtest/gtest.h>

#include <sstream>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace quillora::host {
namespace {

using testing::FakeWin32;

std::string describe(const RECT &r)
{
    std::ostringstream text;
    text << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
    return text.str();
}

TEST(Win32WindowDpi, TheWindowIsCreatedScaledForTheMonitorsDpiWithNonClientScaling)
{
    struct Case {
        UINT dpi;
        RECT frame;
    };
    const Case cases[] = {
        {96, {10, 10, 1290, 730}},
        {120, {12, 12, 1612, 912}},
        {144, {15, 15, 1935, 1095}},
    };
    for (const Case &c : cases) {
        FakeWin32 fake;
        fake.monitorDpi = c.dpi;
        {
            Win32Window window;
            ASSERT_TRUE(window.Create(L"quillora", {10, 10}, {1280, 720})) << c.dpi;
            ASSERT_EQ(fake.dpiQueries.size(), 1u) << c.dpi;
            EXPECT_EQ(fake.dpiQueries[0].x, 10) << c.dpi;
            EXPECT_EQ(fake.dpiQueries[0].y, 10) << c.dpi;
            EXPECT_EQ(fake.nonClientDpiScaling, std::vector<HWND>{window.Handle()}) << c.dpi;
            RECT frame{};
            ASSERT_TRUE(::GetWindowRect(window.Handle(), &frame));
            EXPECT_EQ(describe(frame), describe(c.frame)) << c.dpi;
        }
        testing::PumpFor(20);
    }
}

TEST(Win32WindowDpi, ADpiChangeMovesToTheSuggestedRectangleKeepingZOrderAndActivation)
{
    FakeWin32 fake;
    {
        Win32Window window;
        ASSERT_TRUE(window.Create(L"quillora", {10, 10}, {1280, 720}));
        RECT suggested{200, 150, 1400, 900};
        EXPECT_EQ(::SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                                 reinterpret_cast<LPARAM>(&suggested)),
                  0);
        ASSERT_EQ(fake.windowPositions.size(), 1u);
        const FakeWin32::WindowPos &moved = fake.windowPositions[0];
        EXPECT_EQ(moved.window, window.Handle());
        EXPECT_EQ(moved.insertAfter, nullptr);
        EXPECT_EQ(describe(moved.rect), describe(suggested));
        EXPECT_EQ(moved.flags, static_cast<UINT>(SWP_NOZORDER | SWP_NOACTIVATE));
    }
    testing::PumpFor(20);
}

} // namespace
} // namespace quillora::host
