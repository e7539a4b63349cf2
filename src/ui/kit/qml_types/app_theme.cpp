/*
 * Holds the theme frame on show and the token sets derived from its palette, and serves both to
 * QML. Frames arrive from a followed ActiveTheme or from a fixed brightness; both routes end in
 * showFrame, which drops equal frames, rebuilds tokens only for a new palette and then emits one
 * signal for the whole theme.
 */
#include "ui/kit/qml_types/app_theme.h"

#include "ui/kit/toast_tone_style.h"
#include "ui/kit/qml_types/engine_instance.h"
#include "ui/theme/active_theme.h"

#include <QFontDatabase>
#include <QResource>
#include <QQmlEngine>

#include <mutex>

namespace quillora {

AppTheme::AppTheme(QObject *parent)
    : QObject(parent),
      m_frame(ThemeFrame::of(AppThemeData::forPalette(AppColorPalette::dark())))
{
    loadFonts();
    // Called directly because the initializer has already set the first frame, and showFrame would
    // return early for an equal one.
    rebuildTokens();
}

void AppTheme::loadFonts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char *file : {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf",
                                 "Inter-Bold.otf", "lucide.ttf"}) {
            // The fonts are stored uncompressed (src/app/CMakeLists.txt), so the font database
            // reads them where the library holds them: no copy, nothing to unpack at start-up.
            const QResource resource(QStringLiteral(":/Quillora/fonts/") + QLatin1String(file));
            // fromRawData only borrows the bytes, so they must stay in place while the font is in
            // use; the other branch yields a buffer of its own.
            const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                          resource.size())
                : resource.uncompressedData();
            // A font that fails is logged and the loop goes on to the next; call_once does not try
            // it again later.
            if (data.isEmpty() || QFontDatabase::addApplicationFontFromData(data) < 0)
                qWarning("Theme: the bundled font %s could not be loaded", file);
        }
    });
}

QString AppTheme::fontFamily() const
{
    return QStringLiteral("Inter");
}

QString AppTheme::iconFontFamily() const
{
    return QStringLiteral("lucide");
}

AppTheme *AppTheme::forEngine(QQmlEngine &engine)
{
    return engineInstance<AppTheme>(engine, "_quillora_theme");
}

AppTheme *AppTheme::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    return forEngine(*qmlEngine);
}

QObject *AppTheme::controller() const
{
    return m_active ? &m_active->controller() : nullptr;
}

void AppTheme::follow(ActiveTheme *active)
{
    // Drops the link to the previous theme, so its later changes no longer reach this object. On
    // the first call the connection is empty and this does nothing.
    disconnect(m_activeConnection);
    m_active = active;
    emit controllerChanged();
    // With null the last frame stays on show.
    if (!active)
        return;
    m_activeConnection = connect(active, &ActiveTheme::changed, this,
                                 [this] { showFrame(m_active->frame()); });
    // Takes over the current frame at once instead of waiting for the next change.
    showFrame(active->frame());
}

void AppTheme::showBrightness(Brightness brightness)
{
    // This does not end a follow: the followed theme's next change replaces the frame set here.
    showFrame(ThemeFrame::of(AppThemeData::forPalette(AppColorPalette::of(brightness))));
}

void AppTheme::showFrame(const ThemeFrame &frame)
{
    if (frame == m_frame)
        return;
    // Compared before m_frame is overwritten. A frame may differ only outside its palette; the
    // tokens are then kept, yet changed() is still emitted.
    const bool paletteChanged = !(frame.palette == m_frame.palette);
    m_frame = frame;
    if (paletteChanged)
        rebuildTokens();
    emit changed();
}

void AppTheme::rebuildTokens()
{
    const AppColorPalette &p = m_frame.palette;
    m_glass = AppGlassTokens::of(p);
    m_control = AppControlTokens::of(p);
    m_toast = AppToastTokens::of(p);
    m_chatBackground = AppChatBackgroundTokens::of(p);
    m_message = AppMessageTokens::of(p);
    m_profileHeader = AppProfileHeaderTokens::of(p);
    m_typography = AppTypography::of(p);
    m_styles = AppThemeData::forPalette(p);
}

QList<QColor> AppTheme::topMask(const QColor &color) const
{
    return AppNavigationTokens::topMask(color).colors;
}

int AppTheme::toneGlyph(int tone) const
{
    // Clamped before the cast, so a number from QML stays within the enum: -1 becomes 0, and
    // anything above Failure becomes Failure.
    return toastToneGlyph(AppToastTone(std::clamp(tone, 0, int(AppToastTone::Failure))));
}

QColor AppTheme::toneColor(int tone) const
{
    return toastToneColor(AppToastTone(std::clamp(tone, 0, int(AppToastTone::Failure))),
                          m_frame.palette);
}

} // namespace quillora

#include "moc_app_theme.cpp"
