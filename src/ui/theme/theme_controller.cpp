#include "ui/theme/theme_controller.h"

#include "core/async/spawn.h"

#include <QPointer>

namespace quillora {

ThemeController::ThemeController(Preferences &preferences, QObject *parent)
    : QObject(parent), m_store(preferences)
{
    spawn(restore(), "theme restore");
}

QCoro::Task<> ThemeController::restore()
{
    QPointer self(this);
    ThemeMode stored = ThemeMode::System;
    try {
        stored = co_await m_store.read();
    } catch (...) {
        // An unreadable store leaves the mode at system, without a notification.
        co_return;
    }
    if (!self)
        co_return;
    m_mode = stored;
    emit changed();
}

QCoro::Task<> ThemeController::select(ThemeMode mode)
{
    if (mode == m_mode)
        co_return;
    m_mode = mode;
    emit changed();
    co_await persist();
}

void ThemeController::selectByName(const QString &name)
{
    if (const auto mode = fromName<ThemeMode>(name))
        spawn(select(*mode), "theme select");
}

QCoro::Task<> ThemeController::persist()
{
    try {
        co_await m_store.write(m_mode);
    } catch (...) {
        // The new mode stays in force for this run and is lost at the next start.
    }
}

} // namespace quillora

#include "moc_theme_controller.cpp"
