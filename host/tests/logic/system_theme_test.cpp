/*
 * Tests two small pieces of window appearance against faked system calls: the title bar's dark
 * attribute, derived from a registry value, and the conversion of logical to physical pixels. A
 * fresh fake for each theme case keeps its recorded calls separate.
 */
#include "dpi.h"
#include "support/fake_win32.h"
#include "system_theme.h"

#include <gtest/gtest.h>

namespace quillora::host {
namespace {

using testing::FakeWin32;

TEST(SystemTheme, TheTitleBarFollowsTheAppTheme)
{
    const HWND window = reinterpret_cast<HWND>(0x42);
    struct Case {
        std::optional<DWORD> appsUseLightTheme;
        std::optional<BOOL> darkTitleBar;
    };
    // Zero means dark, and any other number counts as light, which the 7 checks. When the value
    // cannot be read, the title bar is left alone rather than set to a default.
    const Case cases[] = {{0, TRUE}, {1, FALSE}, {7, FALSE}, {std::nullopt, std::nullopt}};
    for (const Case &c : cases) {
        FakeWin32 fake;
        fake.appsUseLightTheme = c.appsUseLightTheme;
        ApplySystemTheme(window);
        ASSERT_EQ(fake.events.size(), 1u);
        EXPECT_EQ(fake.events[0], "RegGetValue Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize "
                                  "AppsUseLightTheme " + std::to_string(RRF_RT_REG_DWORD));
        if (!c.darkTitleBar) {
            EXPECT_TRUE(fake.dwmCalls.empty());
            continue;
        }
        ASSERT_EQ(fake.dwmCalls.size(), 1u);
        EXPECT_EQ(fake.dwmCalls[0].window, window);
        EXPECT_EQ(fake.dwmCalls[0].attribute, 20u);
        EXPECT_EQ(fake.dwmCalls[0].value, *c.darkTitleBar);
    }
}

TEST(Dpi, LogicalPixelsScaleWithTheMonitorAndTruncate)
{
    struct Case {
        UINT dpi;
        int logical;
        int physical;
    };
    // 96 dpi is a scale of 1. At 120, 10 * 120 / 96 = 12.5 becomes 12, which shows truncation; the
    // other results are whole.
    const Case cases[] = {
        {96, 1280, 1280}, {144, 10, 15}, {144, 1280, 1920}, {144, 720, 1080}, {120, 10, 12}, {120, 1280, 1600},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScaleToPhysical(c.logical, c.dpi), c.physical) << c.dpi << " " << c.logical;
}

} // namespace
} // namespace quillora::host
