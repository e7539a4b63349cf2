#pragma once
// The in-app sound switch of each user, one truth value per user in the preferences under
// "sounds.inApp.<userId>". An absent key means that the user never chose: sounds on.

#include "core/platform/preferences.h"

#include <QString>

#include <optional>

namespace quillora {

class SharedPreferencesSoundStore {
public:
    explicit SharedPreferencesSoundStore(Preferences &preferences) : m_preferences(preferences) {}

    // "sounds.inApp." followed by the user id.
    static QString keyFor(const QString &userId);

    // The stored switch, or none. A failing store, or a value that is not a truth value, fails.
    QCoro::Task<std::optional<bool>> read(QString userId);
    QCoro::Task<> write(QString userId, bool enabled);

private:
    Preferences &m_preferences;
};

} // namespace quillora
