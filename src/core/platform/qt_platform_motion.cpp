/*
 * Caches whether animations are off and probes again on theme or palette events seen by an
 * application-wide event filter, emitting only when the answer changes.
 */
#include "core/platform/qt_platform_motion.h"

#include <QEvent>
#include <QGuiApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace quillora {

QtPlatformMotion::QtPlatformMotion(QObject *parent) : PlatformMotion(parent), m_disabled(probe())
{
    if (qApp)
        qApp->installEventFilter(this);
}

QtPlatformMotion::~QtPlatformMotion()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool QtPlatformMotion::probe()
{
#ifdef Q_OS_WIN
    BOOL enabled = TRUE;
    // The system reports animations enabled, the opposite of what is returned. If the call fails,
    // the environment variable below decides on Windows too.
    if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0))
        return !enabled;
#endif
    return qEnvironmentVariable("QUILLORA_REDUCE_MOTION") == QLatin1String("1");
}

bool QtPlatformMotion::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ThemeChange || event->type() == QEvent::ApplicationPaletteChange) {
        const bool now = probe();
        if (now != m_disabled) {
            // Updated before the signal, so slots calling animationsDisabled() see the new value.
            m_disabled = now;
            emit changed(now);
        }
    }
    return PlatformMotion::eventFilter(watched, event);
}

} // namespace quillora

#include "moc_qt_platform_motion.cpp"
