/*
 * Keeps the last reported lifecycle state and passes on real changes only. A platform subclass
 * feeds setCurrent(), which filters out repeats.
 */
#include "core/platform/app_lifecycle.h"

namespace quillora {

QString toName(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::Resumed:
        return QStringLiteral("resumed");
    case AppLifecycleState::Inactive:
        return QStringLiteral("inactive");
    case AppLifecycleState::Hidden:
        return QStringLiteral("hidden");
    case AppLifecycleState::Paused:
        return QStringLiteral("paused");
    case AppLifecycleState::Detached:
        return QStringLiteral("detached");
    }
    return {};
}

void AppLifecycle::setCurrent(AppLifecycleState state)
{
    // While m_state is empty nothing counts as a repeat, so the first report is announced whatever
    // it is.
    if (m_state.has_value() && *m_state == state)
        return;
    // Stored before the signal, so a listener that asks state() sees the new value.
    m_state = state;
    emit changed(state);
}

} // namespace quillora

#include "moc_app_lifecycle.cpp"
