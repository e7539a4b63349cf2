#pragma once
// Holds the appearance the person chose (system, light or dark) for the whole application:
// restores it from the preferences at start and saves every change. `changed` is the change
// notification; screens bind to `mode` / `modeName`.

#include "core/platform/preferences.h"
#include "ui/theme/shared_preferences_theme_store.h"
#include "ui/theme/theme_mode.h"

#include <QObject>

namespace quillora {

class ThemeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString modeName READ modeName NOTIFY changed)
public:
    // Starts in `system` and starts restoring the stored mode without waiting for it.
    explicit ThemeController(Preferences &preferences, QObject *parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    QString modeName() const { return toName(m_mode); }

    // A different mode is set and announced at once, then written. Selecting the current mode
    // does nothing. A failed write is swallowed: the mode stays for this run.
    QCoro::Task<> select(ThemeMode mode);
    // For QML: "system", "light" or "dark"; other texts are ignored.
    Q_INVOKABLE void selectByName(const QString &name);

signals:
    void changed();

private:
    QCoro::Task<> restore();
    QCoro::Task<> persist();

    SharedPreferencesThemeStore m_store;
    ThemeMode m_mode = ThemeMode::System;
};

} // namespace quillora
