// A start with a stored account most likely ends on that account's home, showing its cached
// chat list. The stored session is read from the platform's key store and confirmed with the
// server before the account is attached; meanwhile the cache file is opened and the account's
// list read on the database's worker, so the attach finds them ready instead of starting them.

#include "app/root/quillora_app.h"
#include "core/async/spawn.h"
#include "core/platform/platform_exception.h"
#include "features/auth/data/preferences_session_storage.h"
#include "features/cache/data/cache_database.h"
#include "features/cache/data/chat_list_cache.h"

namespace quillora {

void QuilloraApp::readAheadStoredAccount()
{
    spawnCall(
        [self = QPointer(this)]() -> QCoro::Task<> {
            std::optional<StoredAccount> account;
            PreferencesSessionStorage storage(self->m_env.preferences);
            try {
                account = co_await storage.readAccount();
            } catch (const PlatformException &) {
                // The restore reads it again and reports the failure.
            }
            if (!self || !self->m_mounted)
                co_return;
            self->m_storedAccountFound = account.has_value();
            emit self->storedAccountRead(account.has_value());
            if (!account)
                co_return;
            const quint64 generation = self->m_cacheGeneration;
            std::shared_ptr<CacheDatabase> database = co_await self->cache();
            // An attach that has begun meanwhile read the list itself.
            if (!self || !database || !self->m_mounted || self->m_cacheGeneration != generation
                || self->m_cacheAttachId != 0)
                co_return;
            auto list = std::make_shared<ChatListCache>(
                database->database(),
                CacheDatabase::accountKey(account->workspaceId, account->userId));
            list->readAhead();
            self->m_readAheadList = std::move(list);
        },
        "read the stored account ahead");
}

std::shared_ptr<ChatListCache> QuilloraApp::takeReadAheadList(const QString &accountKey)
{
    std::shared_ptr<ChatListCache> list = std::exchange(m_readAheadList, nullptr);
    if (list && list->accountKey() == accountKey)
        return list;
    return nullptr;
}

} // namespace quillora
