#include "features/auth/data/preferences_session_storage.h"

namespace quillora {

QCoro::Task<std::optional<QString>> readPreferenceText(Preferences &preferences, QString key)
{
    const std::optional<PreferenceValue> value = co_await preferences.value(std::move(key));
    if (value) {
        if (const QString *text = std::get_if<QString>(&*value))
            co_return QString(*text);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<StoredAccount>> PreferencesSessionStorage::readAccount()
{
    const auto workspaceId = co_await readPreferenceText(m_preferences, kPrefSessionWorkspaceId);
    const auto userId = co_await readPreferenceText(m_preferences, kPrefSessionUserId);
    if (!workspaceId || workspaceId->isEmpty() || !userId || userId->isEmpty())
        co_return std::nullopt;
    co_return StoredAccount{*workspaceId, *userId};
}

QCoro::Task<> PreferencesSessionStorage::writeAccount(StoredAccount account)
{
    co_await m_preferences.setString(kPrefSessionWorkspaceId, account.workspaceId);
    co_await m_preferences.setString(kPrefSessionUserId, account.userId);
}

QCoro::Task<> PreferencesSessionStorage::clearSession()
{
    const QString keys[] = {kPrefLegacySessionToken, kPrefLegacySessionExpiresAt,
                            kPrefLegacySessionIssuedAt, kPrefSessionWorkspaceId,
                            kPrefSessionUserId};
    for (const QString &key : keys)
        co_await m_preferences.remove(key);
}

} // namespace quillora
