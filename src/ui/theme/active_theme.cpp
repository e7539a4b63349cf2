/*
 * Blends from one theme frame to another when the effective brightness changes. Mode and platform
 * signals lead to the same slot, which records the start frame, end frame and time; a periodic
 * timer then steps the blend.
 */
#include "ui/theme/active_theme.h"

#include <algorithm>

namespace quillora {

namespace {
ThemeFrame frameOf(Brightness brightness)
{
    return ThemeFrame::of(AppThemeData::forPalette(AppColorPalette::of(brightness)));
}
} // namespace

Brightness ActiveTheme::effectiveBrightness(ThemeMode mode, Brightness platform)
{
    switch (mode) {
    case ThemeMode::Light:
        return Brightness::Light;
    case ThemeMode::Dark:
        return Brightness::Dark;
    case ThemeMode::System:
        break;
    }
    return platform;
}

// The frame is built from m_target, so m_target must stay declared before m_frame in the class.
ActiveTheme::ActiveTheme(ThemeController &controller, PlatformBrightness &platform, Clock &clock,
                         QObject *parent)
    : QObject(parent),
      m_controller(controller),
      m_platform(platform),
      m_clock(clock),
      m_target(effectiveBrightness(controller.mode(), platform.brightness())),
      m_frame(frameOf(m_target))
{
    connect(&controller, &ThemeController::changed, this, &ActiveTheme::follow);
    connect(&platform, &PlatformBrightness::changed, this, &ActiveTheme::follow);
}

void ActiveTheme::follow()
{
    const Brightness target = effectiveBrightness(m_controller.mode(), m_platform.brightness());
    // Comparing with the target, not the frame on screen, keeps a repeated signal from restarting
    // a running change.
    if (target == m_target)
        return;
    m_target = target;
    // A change during a change starts from what is on screen now.
    m_from = m_frame;
    m_to = frameOf(target);
    m_start = m_clock.now();
    m_progress = 0.0;
    m_timer = m_clock.periodic(kFramePeriod, this, [this] { step(); });
}

void ActiveTheme::step()
{
    const auto elapsed = m_clock.now() - m_start;
    // Progress comes from elapsed time, not from counting ticks, so a late tick catches up: 50 ms
    // is always 0.25.
    m_progress = std::clamp(double(elapsed.count()) / double(kChangeDuration.count()), 0.0, 1.0);
    m_frame = ThemeFrame::lerp(m_from, m_to, m_progress);
    if (m_progress >= 1.0) {
        // Ends on the exact target frame rather than on a blended result.
        m_frame = m_to;
        m_timer.cancel();
    }
    emit changed();
}

} // namespace quillora

#include "moc_active_theme.cpp"
