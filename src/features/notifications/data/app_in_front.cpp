/*
 * Reduces the lifecycle's states to one boolean and emits `changed` only when that boolean flips,
 * so a move between two states that are both not resumed goes unannounced.
 */
#include "features/notifications/data/app_in_front.h"

namespace quillora {

AppInFront::AppInFront(AppLifecycle &lifecycle, QObject *parent)
    : QObject(parent),
      m_value(!lifecycle.state() || *lifecycle.state() == AppLifecycleState::Resumed)
{
    m_subscriptions += connect(&lifecycle, &AppLifecycle::changed, this,
                               [this](AppLifecycleState state) {
                                   set(state == AppLifecycleState::Resumed);
                               });
}

void AppInFront::dispose()
{
    m_subscriptions.clear();
}

void AppInFront::set(bool inFront)
{
    if (inFront == m_value)
        return;
    // Stored before the signal, so a slot that reads `value()` already gets the new state.
    m_value = inFront;
    emit changed(inFront);
}

} // namespace quillora

#include "moc_app_in_front.cpp"
