/*
 * Gives each user id its own preference key and hands back the tasks of the preferences unchanged,
 * so their failures reach whoever awaits the read or write.
 */
#include "features/notifications/data/shared_preferences_sound_store.h"

namespace quillora {

QString SharedPreferencesSoundStore::keyFor(const QString &userId)
{
    return QStringLiteral("sounds.inApp.") + userId;
}

QCoro::Task<std::optional<bool>> SharedPreferencesSoundStore::read(QString userId)
{
    return m_preferences.getBool(keyFor(userId));
}

QCoro::Task<> SharedPreferencesSoundStore::write(QString userId, bool enabled)
{
    return m_preferences.setBool(keyFor(userId), enabled);
}

} // namespace quillora
