#include "app/bootstrap.h"

#include "app/app_services.h"
#include "app/gallery.h"
#include "app/window_screenshot.h"
#include "core/platform/app_paths.h"
#include "core/platform/qt_platform_brightness.h"
#include "core/platform/settings_preferences.h"
#include "core/ui/overlay_host.h"
#include "core/ui/qml_types/app_theme.h"
#include "core/ui/qml_types/ui_kit.h"
#include "theme/active_theme.h"
#include "theme/theme_controller.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace quillora {

int runApplication(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillora"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillora"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the first drawn frame to FILE and quit."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption gallery(QStringLiteral("gallery"),
                                     QStringLiteral("Show the UI kit in both themes."));
    parser.addOption(screenshot);
    parser.addOption(gallery);
    parser.process(app);

    // Made after the application object, so the folders carry its names; outlives the engine.
    AppServices services;

    AppTheme::loadFonts();
    QGuiApplication::setFont(QFont(QStringLiteral("Inter")));
    if (parser.isSet(gallery))
        return runGallery(parser.value(screenshot), services.clock);

    // The theme: the stored mode, the system brightness and the theme in force.
    SettingsPreferences preferences(SettingsPreferences::defaultFilePath(services.paths));
    QtPlatformBrightness platformBrightness;
    ThemeController themeController(preferences);
    ActiveTheme activeTheme(themeController, platformBrightness, services.clock);
    OverlayHost overlays(services.clock);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    AppTheme::forEngine(engine)->follow(&activeTheme);
    UiKit::forEngine(engine)->setOverlays(&overlays);
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Quillora/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;

    if (parser.isSet(screenshot)) {
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        if (!window)
            return 1;
        saveFirstFrame(*window, parser.value(screenshot));
    }
    return app.exec();
}

} // namespace quillora
