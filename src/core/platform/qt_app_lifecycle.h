#pragma once
// The product lifecycle: follows QGuiApplication::applicationStateChanged and becomes detached
// when the application is about to quit (and stays so).
//
// At creation the state is resumed when the application is already active, and otherwise not
// known yet: before its first window is shown Qt reports every application as inactive, which
// would make a starting application look as if it were in the background.

#include "core/platform/app_lifecycle.h"

class QGuiApplication;

namespace quillora {

class QtAppLifecycle final : public AppLifecycle {
    Q_OBJECT
public:
    // Follows `application` (the running QGuiApplication when null).
    explicit QtAppLifecycle(QGuiApplication *application = nullptr, QObject *parent = nullptr);

    static AppLifecycleState stateFor(Qt::ApplicationState state);

private:
    void onApplicationState(Qt::ApplicationState state);
    void onQuit();
};

} // namespace quillora
