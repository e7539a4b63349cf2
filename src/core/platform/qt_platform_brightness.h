#pragma once
// The product brightness. Qt 6.4 has no colour-scheme API, so the appearance is worked out:
// on Windows from the registry value AppsUseLightTheme under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize (0 is dark);
// elsewhere, or when that value is missing, from the lightness of the application palette's
// window colour. It is worked out again whenever Qt reports a palette or theme change, and
// `changed` is emitted when the answer differs.

#include "core/platform/platform_brightness.h"

#include <QColor>
#include <QVariant>

#include <optional>

namespace quillora {

class QtPlatformBrightness final : public PlatformBrightness {
    Q_OBJECT
public:
    explicit QtPlatformBrightness(QObject *parent = nullptr);
    ~QtPlatformBrightness() override;

    Brightness brightness() const override { return m_brightness; }

    // The rules, exposed for tests.
    static Brightness fromWindowColor(const QColor &window);
    static std::optional<Brightness> fromAppsUseLightTheme(const QVariant &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static Brightness probe();
    void refresh();

    Brightness m_brightness;
};

} // namespace quillora
