/*
 * Reads, writes and clears the session's preference keys one after another. The class methods only
 * pass the Preferences reference on to free coroutines, which do the work.
 */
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

namespace {

QCoro::Task<std::optional<StoredAccount>> readAccountFrom(Preferences &preferences)
{
    const auto workspaceId = co_await readPreferenceText(preferences, kPrefSessionWorkspaceId);
    const auto userId = co_await readPreferenceText(preferences, kPrefSessionUserId);
    // An account is whole or absent. If only the workspace id was stored, as after a write that
    // stopped halfway, the result is none.
    if (!workspaceId || workspaceId->isEmpty() || !userId || userId->isEmpty())
        co_return std::nullopt;
    co_return StoredAccount{*workspaceId, *userId};
}

QCoro::Task<> writeAccountTo(Preferences &preferences, StoredAccount account)
{
    co_await preferences.setString(kPrefSessionWorkspaceId, account.workspaceId);
    co_await preferences.setString(kPrefSessionUserId, account.userId);
}

QCoro::Task<> clearSessionIn(Preferences &preferences)
{
    const QString keys[] = {kPrefLegacySessionToken, kPrefLegacySessionExpiresAt,
                            kPrefLegacySessionIssuedAt, kPrefSessionWorkspaceId,
                            kPrefSessionUserId};
    // Each removal is awaited before the next, so if one raises, the keys after it stay.
    for (const QString &key : keys)
        co_await preferences.remove(key);
}

} // namespace

QCoro::Task<std::optional<StoredAccount>> PreferencesSessionStorage::readAccount()
{
    // A plain return hands over the free coroutine's own task. With co_await here, this method
    // would become a coroutine whose frame refers to the handle.
    return readAccountFrom(m_preferences);
}

QCoro::Task<> PreferencesSessionStorage::writeAccount(StoredAccount account)
{
    return writeAccountTo(m_preferences, std::move(account));
}

QCoro::Task<> PreferencesSessionStorage::clearSession()
{
    return clearSessionIn(m_preferences);
}

} // namespace quillora
