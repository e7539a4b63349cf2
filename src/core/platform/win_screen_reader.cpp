/*
 * Keeps a cached screen reader flag in step with Windows: the constructor probes it, and a native
 * event filter probes again on the matching broadcast.
 */
#include "core/platform/win_screen_reader.h"

#include <QCoreApplication>

#include <windows.h>

namespace quillora {

WinScreenReader::WinScreenReader(QObject *parent) : PlatformScreenReader(parent), m_on(probe())
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

WinScreenReader::~WinScreenReader()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool WinScreenReader::probe()
{
    BOOL running = FALSE;
    // A failed call counts as off.
    return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) && running;
}

bool WinScreenReader::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg->message == WM_SETTINGCHANGE && msg->wParam == SPI_SETSCREENREADER) {
        const bool now = probe();
        // A broadcast without a real change emits nothing; the flag is stored before the signal,
        // so slots that read screenReaderOn() get the new state.
        if (now != m_on) {
            m_on = now;
            emit changed(now);
        }
    }
    return false; // others still see the broadcast
}

} // namespace quillora

#include "moc_win_screen_reader.cpp"
