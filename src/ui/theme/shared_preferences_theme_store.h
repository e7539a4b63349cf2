#pragma once
// Keeps the chosen theme mode under one preference key, "appearance.mode". The two keys of an
// earlier form of the setting are removed on every write.

#include "core/platform/preferences.h"
#include "ui/theme/theme_mode.h"

#include <QCoroTask>

namespace quillora {

class SharedPreferencesThemeStore {
public:
    static inline const QString kModeKey = QStringLiteral("appearance.mode");
    static inline const QString kOldDarkKey = QStringLiteral("appearance.darkTheme");
    static inline const QString kOldLightKey = QStringLiteral("appearance.lightTheme");

    explicit SharedPreferencesThemeStore(Preferences &preferences) : m_preferences(preferences) {}

    // "dark" and "light" read as themselves; anything else, a missing key or a value of another
    // type included, reads as system. Failures of the store reach the caller.
    QCoro::Task<ThemeMode> read();
    // Sets the mode and removes the two older keys, all three at once; completes when all have.
    QCoro::Task<> write(ThemeMode mode);

private:
    Preferences &m_preferences;
};

} // namespace quillora
