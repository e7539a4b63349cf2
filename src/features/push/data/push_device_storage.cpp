#include "features/push/data/push_device_storage.h"

#include "core/identity/random_client_id.h"

namespace quillora {

QCoro::Task<QString> PreferencesPushDeviceStorage::readOrCreateDeviceId()
{
    const QString key = QString::fromLatin1(kKey);
    Preferences &preferences = m_preferences;
    const std::optional<QString> stored = co_await preferences.getString(key);
    if (stored && !stored->isEmpty())
        co_return QString(*stored);
    const QString created = randomClientId();
    co_await preferences.setString(key, created);
    co_return created;
}

} // namespace quillora
