// The main window at the DPI the system reports. The runner sets the DPI before this process
// starts (HKCU\Control Panel\Desktop\LogPixels in a wine prefix of its own) and names it in
// QUILLORA_LOG_PIXELS.
#include "engine_window.h"
#include "support/test_paths.h"
#include "window/window_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#ifndef WM_DPICHANGED
// Headers set to an older target version may leave this message out.
#define WM_DPICHANGED 0x02E0
#endif

namespace quillora::host {
namespace {

// One row per supported DPI. Logical pixels are multiplied by dpi / 96 and the fraction is
// dropped: at 120 DPI the origin 10 becomes 12.5 and then 12, while 1280 becomes 1600.
struct Expected {
    UINT dpi;
    RECT frame; // the window's rectangle for origin (10, 10) and size 1280 x 720 in logical pixels
};

// left, top, right, bottom
const Expected kExpected[] = {
    {96, {10, 10, 10 + 1280, 10 + 720}},
    {120, {12, 12, 12 + 1600, 12 + 900}},
    {144, {15, 15, 15 + 1920, 15 + 1080}},
};

// An unset or non-numeric variable counts as 0, which matches no row, so the result is null and
// SetUp fails.
const Expected *expected()
{
    const char *text = std::getenv("QUILLORA_LOG_PIXELS");
    const UINT dpi = text ? static_cast<UINT>(std::atoi(text)) : 0;
    for (const Expected &e : kExpected) {
        if (e.dpi == dpi)
            return &e;
    }
    return nullptr;
}

::testing::AssertionResult sameRect(const RECT &actual, const RECT &wanted)
{
    if (actual.left == wanted.left && actual.top == wanted.top && actual.right == wanted.right &&
        actual.bottom == wanted.bottom) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.left << ", " << actual.top << ", " << actual.right << ", "
                                         << actual.bottom << ") instead of (" << wanted.left << ", " << wanted.top
                                         << ", " << wanted.right << ", " << wanted.bottom << ")";
}

class DpiWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        want = expected();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use want
        // without checking it.
        ASSERT_NE(want, nullptr) << "QUILLORA_LOG_PIXELS must be 96, 120 or 144";
        window = std::make_unique<EngineWindow>(Project{testing::BinaryFolder(), {}});
        ASSERT_TRUE(window->Create(L"quillora", {10, 10}, {1280, 720}));
    }
    void TearDown() override
    {
        // The window goes first; pumping then clears messages left over from its destruction
        // before the next test.
        window.reset();
        testing::PumpFor(50);
    }

    const Expected *want = nullptr;
    std::unique_ptr<EngineWindow> window;
};

TEST_F(DpiWindowTest, TheSystemReportsTheConfiguredDpi)
{
    // Without this the other cases would prove nothing.
    EXPECT_EQ(::GetDpiForWindow(window->Handle()), want->dpi);
    EXPECT_EQ(::GetDpiForSystem(), want->dpi);
}

TEST_F(DpiWindowTest, TheWindowOpensAtTheScaledPositionAndSize)
{
    RECT frame{};
    ASSERT_TRUE(::GetWindowRect(window->Handle(), &frame));
    EXPECT_TRUE(sameRect(frame, want->frame)) << want->dpi << " DPI";
}

TEST_F(DpiWindowTest, ADpiChangeMovesTheWindowToTheSuggestedRectangleAndTheViewFollows)
{
    ASSERT_TRUE(testing::PumpUntil([this] { return ::IsWindowVisible(window->Handle()) != FALSE; }));
    // The new DPI must differ from the current one: 144 changes to 96, while 96 and 120 change to
    // 144.
    const UINT newDpi = want->dpi == 144 ? 96 : 144;
    // This size is no scaled form of 1280 x 720, so a window that computed its own size instead of
    // taking the suggestion would fail.
    RECT suggested{200, 150, 200 + 1000, 150 + 640};
    // Both halves of wparam carry the DPI, horizontal and vertical. SendMessageW returns after the
    // window has handled the message, so the pointer to the local rectangle stays valid
    // throughout.
    EXPECT_EQ(::SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi),
                             reinterpret_cast<LPARAM>(&suggested)),
              0);
    testing::PumpFor(20);

    RECT frame{};
    ASSERT_TRUE(::GetWindowRect(window->Handle(), &frame));
    EXPECT_TRUE(sameRect(frame, suggested));

    RECT client{};
    ::GetClientRect(window->Handle(), &client);
    HWND view = ::FindWindowExW(window->Handle(), nullptr, L"QuilloraFakeView", nullptr);
    ASSERT_NE(view, nullptr);
    // The view's rectangle arrives in screen coordinates and is mapped to the parent's client
    // coordinates, where it can be compared with the client rectangle.
    RECT child{};
    ::GetWindowRect(view, &child);
    ::MapWindowPoints(HWND_DESKTOP, window->Handle(), reinterpret_cast<POINT *>(&child), 2);
    EXPECT_TRUE(sameRect(child, client));
}

} // namespace
} // namespace quillora::host
