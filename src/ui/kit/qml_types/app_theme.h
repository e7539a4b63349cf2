#pragma once
// The QML singleton `Theme`: the palette in force (`Theme.colors.textPrimary`), the blended
// extensions (`Theme.listState`, `Theme.scrollbar`), the token families, typography, the theme's
// shared styles, the named curves and the two bundled fonts.
//
// One instance per QML engine. It follows an `ActiveTheme` (the product: mode, system brightness,
// the animated change) or shows a fixed brightness (tests, the gallery). Until either is set it
// shows the dark palette, as any part of the screen built outside the themed application does.

#include "core/platform/platform_brightness.h"
#include "ui/kit/qml_types/app_curves.h"
#include "ui/theme/app_theme_data.h"
#include "ui/theme/app_tokens.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/theme_frame.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quillora {

class ActiveTheme;

class AppTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(quillora::AppColorPalette colors READ colors NOTIFY changed FINAL)
    Q_PROPERTY(bool dark READ isDark NOTIFY changed FINAL)
    Q_PROPERTY(quillora::AppListStateColors listState READ listState NOTIFY changed FINAL)
    Q_PROPERTY(quillora::AppScrollbarColors scrollbar READ scrollbar NOTIFY changed FINAL)
    Q_PROPERTY(quillora::AppGlassTokens glass READ glass NOTIFY changed FINAL)
    Q_PROPERTY(quillora::AppControlTokens control READ control NOTIFY changed FINAL)
    Q_PROPERTY(quillora::AppToastTokens toast READ toast NOTIFY changed FINAL)
    Q_PROPERTY(quillora::AppChatBackgroundTokens chatBackground READ chatBackground NOTIFY changed FINAL)
    Q_PROPERTY(quillora::AppMessageTokens message READ message NOTIFY changed FINAL)
    Q_PROPERTY(quillora::AppProfileHeaderTokens profileHeader READ profileHeader NOTIFY changed FINAL)
    Q_PROPERTY(quillora::AppTypography typography READ typography NOTIFY changed FINAL)
    Q_PROPERTY(quillora::AppThemeData styles READ styles NOTIFY changed FINAL)
    Q_PROPERTY(quillora::AppCurves curves READ curves CONSTANT FINAL)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT FINAL)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT FINAL)
    // The appearance setting (ThemeControllerScope): `modeName`, `selectByName(...)`; null
    // while the theme follows no controller.
    Q_PROPERTY(QObject *controller READ controller NOTIFY controllerChanged FINAL)
public:
    // No default constructor: QML must make the engine's instance through create().
    explicit AppTheme(QObject *parent);

    static AppTheme *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    // The engine's instance, made on first use; owned by the engine.
    static AppTheme *forEngine(QQmlEngine &engine);

    void follow(ActiveTheme *active);
    void showBrightness(Brightness brightness);
    void showFrame(const ThemeFrame &frame);

    const AppColorPalette &colors() const { return m_frame.palette; }
    bool isDark() const { return m_frame.palette.isDark(); }
    const AppListStateColors &listState() const { return m_frame.listState; }
    const AppScrollbarColors &scrollbar() const { return m_frame.scrollbar; }
    const AppGlassTokens &glass() const { return m_glass; }
    const AppControlTokens &control() const { return m_control; }
    const AppToastTokens &toast() const { return m_toast; }
    const AppChatBackgroundTokens &chatBackground() const { return m_chatBackground; }
    const AppMessageTokens &message() const { return m_message; }
    const AppProfileHeaderTokens &profileHeader() const { return m_profileHeader; }
    const AppTypography &typography() const { return m_typography; }
    const AppThemeData &styles() const { return m_styles; }
    AppCurves curves() const { return {}; }
    QString fontFamily() const;
    QObject *controller() const;
    QString iconFontFamily() const;

    // AppNavigationTokens.topMask: [bottom colour (half opacity), top colour].
    Q_INVOKABLE QList<QColor> topMask(const QColor &color) const;
    // The icon glyph and colour of a toast tone (AppToastTone as int).
    Q_INVOKABLE int toneGlyph(int tone) const;
    Q_INVOKABLE QColor toneColor(int tone) const;

    // Registers the bundled fonts with the application, once per process; from any thread, and a
    // call made while another thread is registering them returns once they are registered.
    static void loadFonts();

signals:
    void changed();
    void controllerChanged();

private:
    void rebuildTokens();

    ThemeFrame m_frame;
    AppGlassTokens m_glass;
    AppControlTokens m_control;
    AppToastTokens m_toast;
    AppChatBackgroundTokens m_chatBackground;
    AppMessageTokens m_message;
    AppProfileHeaderTokens m_profileHeader;
    AppTypography m_typography;
    AppThemeData m_styles;
    QPointer<ActiveTheme> m_active;
    QMetaObject::Connection m_activeConnection;
};

} // namespace quillora
