#pragma once
// The theme in force: follows the chosen mode and, in `system` mode, the operating system's
// brightness. A change of brightness is animated over 200 ms with a linear curve, stepped on the
// clock: the palette switches at the halfway point, list-state and scrollbar colours blend.

#include "core/platform/platform_brightness.h"
#include "core/time/clock.h"
#include "ui/theme/theme_controller.h"
#include "ui/theme/theme_frame.h"

#include <QObject>

namespace quillora {

class ActiveTheme : public QObject {
    Q_OBJECT
public:
    static constexpr Duration kChangeDuration = std::chrono::milliseconds(200);
    static constexpr Duration kFramePeriod = std::chrono::milliseconds(16);

    // Starts at the brightness the mode gives now, without animation.
    ActiveTheme(ThemeController &controller, PlatformBrightness &platform, Clock &clock,
                QObject *parent = nullptr);

    // The brightness the theme is going to (or is at, when not animating).
    Brightness brightness() const { return m_target; }
    const ThemeFrame &frame() const { return m_frame; }
    bool isAnimating() const { return m_timer.isActive(); }
    // 0 to 1 through the running change; 1 when none runs.
    double progress() const { return m_progress; }

    ThemeController &controller() const { return m_controller; }

    static Brightness effectiveBrightness(ThemeMode mode, Brightness platform);

signals:
    // The frame changed (a step of the animation, or a new theme).
    void changed();

private:
    void follow();
    void step();

    ThemeController &m_controller;
    PlatformBrightness &m_platform;
    Clock &m_clock;
    Brightness m_target;
    ThemeFrame m_frame;
    ThemeFrame m_from;
    ThemeFrame m_to;
    Instant m_start;
    double m_progress = 1.0;
    Timer m_timer;
};

} // namespace quillora
