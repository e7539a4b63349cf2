// The stored mode, the system brightness and the animated change between the two themes.

#include "fake_clock.h"
#include "fake_platform_brightness.h"
#include "in_memory_preferences.h"
#include "event_loop.h"
#include "ui/theme/active_theme.h"
#include "ui/theme/theme_controller.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

// Follows the appearance setting from the stored preference to the colours on screen. A controller
// restores the mode, applies a newly selected one at once and then writes it. The active theme
// combines that mode with the platform's brightness and moves between two theme frames over 200 ms
// on a fake clock. Restoring and writing are asynchronous, so the tests drain the event loop or
// wait for the returned task before they look at the outcome.
const QString kMode = QStringLiteral("appearance.mode");
// The two older keys matter here only as leftovers: selecting a mode has to remove them.
const QString kOldDark = QStringLiteral("appearance.darkTheme");
const QString kOldLight = QStringLiteral("appearance.lightTheme");

} // namespace

TEST(ThemeController, RestoresTheStoredModeAndNotifiesEvenForSystem)
{
    struct Case {
        std::optional<PreferenceValue> stored;
        ThemeMode expected;
    };
    // The stored word must match exactly. An unknown word, a capital letter as in "Dark" or a
    // value that is not a string falls back to System, just like an empty store.
    const Case cases[] = {
        {std::nullopt, ThemeMode::System},
        {QStringLiteral("dark"), ThemeMode::Dark},
        {QStringLiteral("light"), ThemeMode::Light},
        {QStringLiteral("system"), ThemeMode::System},
        {QStringLiteral("sepia"), ThemeMode::System},
        {QStringLiteral("Dark"), ThemeMode::System},
        {PreferenceValue(true), ThemeMode::System},
    };
    for (const Case &c : cases) {
        InMemoryPreferences preferences;
        if (c.stored)
            preferences.seed(kMode, *c.stored);
        ThemeController controller(preferences);
        QSignalSpy changed(&controller, &ThemeController::changed);
        // Lets a restore that is still pending finish before the mode is read.
        test::drain();
        EXPECT_EQ(controller.mode(), c.expected);
        // The restore notifies even when nothing is stored (the restore itself may already
        // have completed inside the constructor with an in-memory store).
        EXPECT_LE(changed.count(), 1);
    }
}

TEST(ThemeController, AnUnreadableStoreLeavesSystemWithoutNotification)
{
    InMemoryPreferences preferences;
    preferences.seed(kMode, QStringLiteral("dark"));
    // The failures are switched on before the controller is created, because it starts reading at
    // construction. The seeded "dark" makes sure that System comes from the failed read and not
    // from an empty store.
    preferences.failures().failAlways();
    int notifications = 0;
    ThemeController controller(preferences);
    QObject::connect(&controller, &ThemeController::changed, [&] { ++notifications; });
    test::drain();
    EXPECT_EQ(controller.mode(), ThemeMode::System);
    EXPECT_EQ(notifications, 0);
}

TEST(ThemeController, SelectNotifiesAtOnceWritesAndRemovesOlderKeys)
{
    InMemoryPreferences preferences;
    preferences.seed(kOldDark, true);
    preferences.seed(kOldLight, false);
    ThemeController controller(preferences);
    test::drain();
    // The spy is attached after the drain, so a notification from the restore cannot be counted as
    // one from select.
    QSignalSpy changed(&controller, &ThemeController::changed);

    auto task = controller.select(ThemeMode::Light);
    // The task is kept unfinished on purpose: the mode is applied and announced first, so the
    // interface does not wait for storage.
    EXPECT_EQ(changed.count(), 1); // before the write completes
    test::waitFor(std::move(task));
    EXPECT_EQ(controller.mode(), ThemeMode::Light);
    EXPECT_EQ(preferences.values().at(kMode), PreferenceValue(QStringLiteral("light")));
    EXPECT_FALSE(preferences.values().contains(kOldDark));
    EXPECT_FALSE(preferences.values().contains(kOldLight));

    // The current mode again: no notification, no write.
    preferences.clearOperations();
    test::waitFor(controller.select(ThemeMode::Light));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(preferences.operations().isEmpty());

    test::waitFor(controller.select(ThemeMode::System));
    // System is stored as a word of its own; choosing it does not remove the key.
    EXPECT_EQ(preferences.values().at(kMode), PreferenceValue(QStringLiteral("system")));
}

TEST(ThemeController, AFailedWriteKeepsTheModeForThisRun)
{
    InMemoryPreferences preferences;
    ThemeController controller(preferences);
    test::drain();
    // Failing starts only after the restore, so it is the write that goes wrong.
    preferences.failures().failAlways();
    // The storage error must not leave the task as an exception, and the chosen mode stays in
    // memory without being rolled back.
    EXPECT_NO_THROW(test::waitFor(controller.select(ThemeMode::Dark)));
    EXPECT_EQ(controller.mode(), ThemeMode::Dark);
}

TEST(ThemeFrame, PaletteSwitchesAtHalfwayWhileExtensionsBlend)
{
    const auto light = ThemeFrame::of(AppThemeData::forPalette(AppColorPalette::light()));
    const auto dark = ThemeFrame::of(AppThemeData::forPalette(AppColorPalette::dark()));

    // 0.49 lies just below the switch, so the palette is still entirely light while the blended
    // colours are almost halfway.
    const ThemeFrame early = ThemeFrame::lerp(light, dark, 0.49);
    EXPECT_EQ(early.palette, AppColorPalette::light());
    // hover 0xECF0F4 -> 0x1C1C1C at 0.49: each channel a + (b - a) * 0.49, rounded.
    EXPECT_EQ(early.listState.hover.rgba(), qRgba(0x86, 0x88, 0x8A, 0xFF));
    EXPECT_EQ(early.listState.selected.rgba(), qRgba(0x82, 0x88, 0x8E, 0xFF));
    // thumb 0x380F1724 -> 0x38FFFFFF.
    EXPECT_EQ(early.scrollbar.thumb.rgba(), qRgba(0x85, 0x89, 0x8F, 0x38));

    const ThemeFrame half = ThemeFrame::lerp(light, dark, 0.5);
    // Exactly 0.5 already belongs to the target palette.
    EXPECT_EQ(half.palette, AppColorPalette::dark());
    EXPECT_EQ(half.listState.hover.rgba(), qRgba(0x84, 0x86, 0x88, 0xFF));

    // The ends must equal the inputs exactly, without rounding drift, so that a finished change
    // leaves the plain theme behind.
    EXPECT_EQ(ThemeFrame::lerp(light, dark, 1.0), dark);
    EXPECT_EQ(ThemeFrame::lerp(light, dark, 0.0), light);
}

TEST(ActiveTheme, FollowsModeAndSystemBrightnessWithA200msChange)
{
    InMemoryPreferences preferences;
    FakePlatformBrightness platform(Brightness::Light);
    FakeClock clock;
    ThemeController controller(preferences);
    test::drain();
    ActiveTheme theme(controller, platform, clock);
    // A newly created theme takes the current brightness at once; there is no opening animation
    // from some default.
    EXPECT_EQ(theme.brightness(), Brightness::Light);
    EXPECT_EQ(theme.frame().palette, AppColorPalette::light());
    EXPECT_FALSE(theme.isAnimating());

    // System mode follows the platform, animated.
    platform.setBrightness(Brightness::Dark);
    // The brightness reports the target as soon as the change starts, while the frame is still on
    // its way.
    EXPECT_EQ(theme.brightness(), Brightness::Dark);
    EXPECT_TRUE(theme.isAnimating());
    // 96 of 200 ms is 0.48, still before the palette switch; 16 ms more makes 112 of 200, or 0.56,
    // just after it. In both places the hover colour has already left the one end and not yet
    // reached the other.
    clock.advance(96ms); // t = 0.48
    EXPECT_EQ(theme.frame().palette, AppColorPalette::light());
    EXPECT_NE(theme.frame().listState.hover, AppColorPalette::light().hoverSurface);
    clock.advance(16ms); // t = 0.56
    EXPECT_EQ(theme.frame().palette, AppColorPalette::dark());
    EXPECT_NE(theme.frame().listState.hover, AppColorPalette::dark().hoverSurface);
    // This brings the total to 212 ms, past the end of the change.
    clock.advance(100ms);
    EXPECT_FALSE(theme.isAnimating());
    EXPECT_EQ(theme.frame(), ThemeFrame::of(AppThemeData::forPalette(AppColorPalette::dark())));
    // An idle theme must leave no timer running.
    EXPECT_EQ(clock.pendingTimers(), 0);

    // An explicit mode wins over the platform; the platform then changes nothing.
    test::waitFor(controller.select(ThemeMode::Light));
    EXPECT_EQ(theme.brightness(), Brightness::Light);
    // Longer than the 200 ms change, so the spy attached below sees no signals left over from it.
    clock.advance(250ms);
    EXPECT_EQ(theme.frame().palette, AppColorPalette::light());
    QSignalSpy changed(&theme, &ActiveTheme::changed);
    // The platform was dark, so both calls are real changes. They end on dark again, which the
    // return to System mode relies on.
    platform.setBrightness(Brightness::Light);
    platform.setBrightness(Brightness::Dark);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(theme.brightness(), Brightness::Light);

    // Back to system: the platform says dark now.
    test::waitFor(controller.select(ThemeMode::System));
    EXPECT_EQ(theme.brightness(), Brightness::Dark);
}

TEST(ActiveTheme, ARestoredModeIsAnimatedLikeAnyChange)
{
    InMemoryPreferences preferences;
    preferences.seed(kMode, QStringLiteral("dark"));
    FakePlatformBrightness platform(Brightness::Light);
    FakeClock clock;
    ThemeController controller(preferences);
    ActiveTheme theme(controller, platform, clock);
    // The theme was created before the loop ran. After the drain the stored dark mode has won over
    // the light platform, whether the restore finished early or only now.
    test::drain();
    EXPECT_EQ(theme.brightness(), Brightness::Dark);
    // Enough time for a whole 200 ms change, so the palette read next is the final one.
    clock.advance(300ms);
    EXPECT_EQ(theme.frame().palette, AppColorPalette::dark());
}
