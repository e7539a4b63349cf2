#pragma once
// The last good configuration per server origin, as one JSON text in preferences. Reading
// never fails (a broken or unreadable copy is none); writing swallows store failures.

#include "core/platform/preferences.h"
#include "features/config/data/server_config.h"

#include <QUrl>

namespace quillora {

// "quillora.server_config." + scheme "://" authority of the base URL (the whole text when it
// has no authority).
QString serverConfigKey(const QString &baseUrl);

class PreferencesServerConfigStorage {
public:
    explicit PreferencesServerConfigStorage(Preferences &preferences) : m_preferences(preferences) {}

    QCoro::Task<std::optional<StoredServerConfig>> read(QString origin);
    QCoro::Task<> write(QString origin, StoredServerConfig config);

private:
    Preferences &m_preferences;
};

} // namespace quillora
