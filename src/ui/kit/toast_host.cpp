/*
 * Holds one toast at a time and the timer that ends it. show overwrites the current toast and arms
 * the timer; the timer, dismiss, swipeAway and triggerAction all end in hide, which changes state
 * only while a toast is visible. Hiding leaves the message and action in place until the next
 * show.
 */
#include "ui/kit/toast_host.h"

namespace quillora {

ToastHost::ToastHost(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) {}

std::optional<Duration> ToastHost::displayTime() const
{
    // No time means no timer: this toast stays until something hides or replaces it.
    if (m_accessibleNavigation && hasAction())
        return std::nullopt;
    return hasAction() ? kDisplayTimeWithAction : kDisplayTime;
}

int ToastHost::show(const QString &message, AppToastTone tone, ToastAction action)
{
    // The current toast goes at once, without its exit animation; its handler goes with it.
    m_message = message;
    m_tone = tone;
    m_action = std::move(action);
    m_fired = false;
    m_exitAnimated = false;
    m_visible = true;
    const int serial = ++m_serial;
    arm();
    emit changed();
    return serial;
}

void ToastHost::arm()
{
    m_timer.cancel();
    // m_disableAnimations is read when the timer fires, so a change made while the toast shows
    // still counts.
    if (const auto time = displayTime())
        m_timer = m_clock.singleShot(*time, this, [this] { hide(!m_disableAnimations); });
}

void ToastHost::setAccessibleNavigation(bool on)
{
    if (m_accessibleNavigation == on)
        return;
    m_accessibleNavigation = on;
    // Only a toast with an action has a time that depends on this flag; it gets its full time
    // again from now.
    if (m_visible && hasAction())
        arm();
}

int ToastHost::showText(const QString &message, int tone, const QString &actionLabel)
{
    const auto toneValue = (tone >= 0 && tone <= int(AppToastTone::Failure))
                               ? AppToastTone(tone)
                               : AppToastTone::Neutral;
    ToastAction action;
    if (!actionLabel.isEmpty())
        action.label = actionLabel;
    return show(message, toneValue, std::move(action));
}

void ToastHost::dismiss()
{
    hide(!m_disableAnimations);
}

void ToastHost::swipeAway()
{
    hide(false);
}

void ToastHost::triggerAction()
{
    if (m_fired || !hasAction())
        return;
    m_fired = true;
    // Keep the handler: closing must not be able to drop it before it runs.
    const auto handler = m_action.onAction;
    // Closing comes before the handler, so a toast the handler shows is not hidden by this call.
    dismiss();
    if (handler)
        handler();
}

void ToastHost::setDisableAnimations(bool on)
{
    if (m_disableAnimations == on)
        return;
    m_disableAnimations = on;
    emit changed();
}

void ToastHost::hide(bool animated)
{
    m_timer.cancel();
    if (!m_visible)
        return;
    m_visible = false;
    m_exitAnimated = animated;
    emit changed();
}

} // namespace quillora

#include "moc_toast_host.cpp"
