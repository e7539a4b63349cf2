#pragma once
// The last good configuration per server origin, as one JSON text in preferences. Reading
// never fails (a broken or unreadable copy is none); writing swallows store failures.

#include "core/platform/preferences.h"
#include "features/config/data/server_config.h"

#include <QUrl>

namespace quillora {

// The server origin a stored copy belongs to: scheme "://" host, and ":" port when given, of
// the base URL; the whole base URL text when it does not parse or has no host. Credentials in
// the URL are left out, so they never reach a preference key.
QString serverConfigOrigin(const QString &baseUrl);

// "quillora.server_config." followed by the origin.
QString serverConfigKey(const QString &origin);

class PreferencesServerConfigStorage {
public:
    explicit PreferencesServerConfigStorage(Preferences &preferences) : m_preferences(preferences) {}

    QCoro::Task<std::optional<StoredServerConfig>> read(QString origin);
    QCoro::Task<> write(QString origin, StoredServerConfig config);

private:
    Preferences &m_preferences;
};

} // namespace quillora
