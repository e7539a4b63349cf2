/*
 * Translates Qt's application states into lifecycle states. The constructor takes the initial
 * state and then connects two signals: state changes pass through stateFor() to setCurrent(), and
 * aboutToQuit sets Detached, after which onApplicationState() ignores further reports.
 */
#include "core/platform/qt_app_lifecycle.h"

#include <QGuiApplication>

namespace quillora {

QtAppLifecycle::QtAppLifecycle(QGuiApplication *application, QObject *parent)
    : AppLifecycle(parent)
{
    if (!application)
        application = qGuiApp;
    // With no application at all nothing is connected, and this class never sets a state.
    if (!application)
        return;
    if (application->applicationState() == Qt::ApplicationActive)
        setCurrent(AppLifecycleState::Resumed);
    connect(application, &QGuiApplication::applicationStateChanged, this,
            &QtAppLifecycle::onApplicationState);
    connect(application, &QCoreApplication::aboutToQuit, this, &QtAppLifecycle::onQuit);
}

AppLifecycleState QtAppLifecycle::stateFor(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::Resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::Inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::Hidden;
    // Suspended leaves the switch and shares Paused with any value not listed.
    case Qt::ApplicationSuspended:
        break;
    }
    return AppLifecycleState::Paused;
}

void QtAppLifecycle::onApplicationState(Qt::ApplicationState state)
{
    // Windows closing during shutdown report further states; the application is gone already.
    const auto current = this->state();
    // The state has no value until the first setCurrent(), hence the check before dereferencing.
    if (current.has_value() && *current == AppLifecycleState::Detached)
        return;
    setCurrent(stateFor(state));
}

void QtAppLifecycle::onQuit()
{
    setCurrent(AppLifecycleState::Detached);
}

} // namespace quillora

#include "moc_qt_app_lifecycle.cpp"
