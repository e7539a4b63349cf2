/*
 * Translates the theme mode to and from a text preference in coroutines. Reading looks at the
 * current key alone, so a value under an older key has no effect.
 */
#include "ui/theme/shared_preferences_theme_store.h"

namespace quillora {

QCoro::Task<ThemeMode> SharedPreferencesThemeStore::read()
{
    const std::optional<PreferenceValue> stored = co_await m_preferences.value(kModeKey);
    if (stored) {
        // get_if gives null for a value of another type, which then falls through to System
        // instead of throwing.
        if (const auto *text = std::get_if<QString>(&*stored)) {
            if (*text == QLatin1String("dark"))
                co_return ThemeMode::Dark;
            if (*text == QLatin1String("light"))
                co_return ThemeMode::Light;
        }
    }
    co_return ThemeMode::System;
}

QCoro::Task<> SharedPreferencesThemeStore::write(ThemeMode mode)
{
    // Tasks start eagerly: the three operations run together, then each is awaited.
    auto setMode = m_preferences.setString(kModeKey, toName(mode));
    auto removeDark = m_preferences.remove(kOldDarkKey);
    auto removeLight = m_preferences.remove(kOldLightKey);
    std::exception_ptr failure;
    for (auto *task : {&setMode, &removeDark, &removeLight}) {
        try {
            co_await std::move(*task);
        } catch (...) {
            // Later failures are dropped, and the first is rethrown only after the loop, when no
            // operation is still running.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quillora
