/*
 * Works out light or dark once at construction and caches it in m_brightness. An event filter on
 * the application triggers refresh(), which probes again and emits only when the cached answer
 * changes.
 */
#include "core/platform/qt_platform_brightness.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

namespace quillora {

QtPlatformBrightness::QtPlatformBrightness(QObject *parent)
    : PlatformBrightness(parent), m_brightness(probe())
{
    // Palette and theme changes reach the application object and its windows; a filter on the
    // application sees both.
    if (qApp)
        qApp->installEventFilter(this);
}

QtPlatformBrightness::~QtPlatformBrightness()
{
    // The application object may already be gone when this is destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
}

Brightness QtPlatformBrightness::fromWindowColor(const QColor &window)
{
    // Lightness runs from 0 to 255, so 127 is dark and 128 is light.
    return window.lightness() < 128 ? Brightness::Dark : Brightness::Light;
}

std::optional<Brightness> QtPlatformBrightness::fromAppsUseLightTheme(const QVariant &value)
{
    // A missing registry value arrives as an invalid QVariant; none makes probe() fall back to the
    // palette, as does a value that is not a number.
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const int flag = value.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return flag == 0 ? Brightness::Dark : Brightness::Light;
}

Brightness QtPlatformBrightness::probe()
{
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\"
                       "Personalize"),
        QSettings::NativeFormat);
    if (auto fromRegistry = fromAppsUseLightTheme(personalize.value(QStringLiteral("AppsUseLightTheme"))))
        return *fromRegistry;
#endif
    return fromWindowColor(QGuiApplication::palette().color(QPalette::Window));
}

bool QtPlatformBrightness::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type == QEvent::ApplicationPaletteChange || type == QEvent::ThemeChange)
        refresh();
    // The event is passed on to the base filter, so watching does not swallow it.
    return PlatformBrightness::eventFilter(watched, event);
}

void QtPlatformBrightness::refresh()
{
    const Brightness now = probe();
    // One switch can bring several events, to the application and to each window; only the first
    // that alters the answer gets past this.
    if (now == m_brightness)
        return;
    // Stored before the signal, so a slot calling brightness() reads the new value.
    m_brightness = now;
    emit changed(now);
}

} // namespace quillora

#include "moc_qt_platform_brightness.cpp"
