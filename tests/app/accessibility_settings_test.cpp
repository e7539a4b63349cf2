// The platform's accessibility settings reach the window's kit as the program wires them: a
// screen reader keeps a toast with an action until it is closed, from the start and after a
// switch; reduce motion (off here) leaves the animations on.

#include "app/accessibility_settings.h"
#include "core/platform/qt_platform_motion.h"
#include "fake_clock.h"
#include "fake_platform_screen_reader.h"
#include "ui/kit/qml_types/ui_kit.h"
#include "ui/kit/toast_host.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

TEST(AccessibilitySettings, AScreenReaderKeepsAToastWithAnActionUntilItIsClosed)
{
    const ToastAction reveal{QStringLiteral("Показать в папке"), [] {}};
    for (const bool readerAtStart : {false, true}) {
        SCOPED_TRACE(readerAtStart ? "a screen reader from the start" : "one that starts later");
        FakeClock clock;
        ToastHost toasts(clock);
        UiKit kit(nullptr);
        QtPlatformMotion motion;
        FakePlatformScreenReader reader(readerAtStart);
        followAccessibilitySettings(motion, reader, kit, toasts);
        EXPECT_FALSE(kit.disableAnimations());
        EXPECT_TRUE(toasts.animated());

        reader.setOn(true);
        toasts.show(QStringLiteral("Файл сохранён: План.pdf"), AppToastTone::Neutral, reveal);
        clock.advance(60s);
        EXPECT_TRUE(toasts.isVisible());
        // The reader stops: the toast closes after its usual 7 s.
        reader.setOn(false);
        clock.advance(7s);
        EXPECT_FALSE(toasts.isVisible());
    }
}
