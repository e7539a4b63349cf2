/*
 * Chooses the screen-reader watcher at compile time: WinScreenReader under Q_OS_WIN, otherwise
 * AtSpiScreenReader, which is handed the session D-Bus connection.
 */
#include "core/platform/platform_screen_reader.h"

#ifdef Q_OS_WIN
#include "core/platform/win_screen_reader.h"
#else
#include "core/platform/atspi_screen_reader.h"
#endif

namespace quillora {

std::unique_ptr<PlatformScreenReader> createPlatformScreenReader(QObject *parent)
{
#ifdef Q_OS_WIN
    return std::make_unique<WinScreenReader>(parent);
#else
    return std::make_unique<AtSpiScreenReader>(QDBusConnection::sessionBus(), parent);
#endif
}

} // namespace quillora

#include "moc_platform_screen_reader.cpp"
