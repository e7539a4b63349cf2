#include "features/cache/data/invite_link_cache.h"

#include "core/storage/sqlite_database.h"

// Each closure for the worker is named before it is awaited: GCC 12 destroys a lambda temporary
// inside a co_await expression twice, which corrupts what it captured.

namespace quillora {

InviteLinkCache::InviteLinkCache(std::shared_ptr<SqliteDatabase> database, QString accountKey,
                                 Clock &clock)
    : m_database(std::move(database)), m_accountKey(std::move(accountKey)), m_clock(clock)
{
}

QCoro::Task<OrderedMap<QString, QString>> InviteLinkCache::read()
{
    auto database = m_database;
    const QString key = m_accountKey;
    auto work = [key](SqliteConnection &c) {
        OrderedMap<QString, QString> links;
        for (const auto &row : c.query(QStringLiteral("SELECT invite_id, url FROM invite_links "
                                                      "WHERE account_key = ?"),
                                       {key})) {
            links.insert(row.text(QStringLiteral("invite_id")).value_or(QString()),
                         row.text(QStringLiteral("url")).value_or(QString()));
        }
        return links;
    };
    co_return co_await database->run(std::move(work));
}

QCoro::Task<> InviteLinkCache::write(QString inviteId, QString url)
{
    auto database = m_database;
    const QString key = m_accountKey;
    const qint64 now = m_clock.now().millis();
    auto work = [=](SqliteConnection &c) {
        c.execute(QStringLiteral("INSERT OR REPLACE INTO invite_links "
                                 "(account_key, invite_id, url, created_at) VALUES (?, ?, ?, ?)"),
                  {key, inviteId, url, now});
    };
    co_await database->run(std::move(work));
}

QCoro::Task<> InviteLinkCache::forget(QString inviteId)
{
    auto database = m_database;
    const QString key = m_accountKey;
    auto work = [=](SqliteConnection &c) {
        c.execute(QStringLiteral("DELETE FROM invite_links WHERE account_key = ? AND invite_id = ?"),
                  {key, inviteId});
    };
    co_await database->run(std::move(work));
}

} // namespace quillora
