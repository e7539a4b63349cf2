#include "features/cache/data/invite_link_cache.h"

#include "core/storage/sqlite_database.h"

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
    co_return co_await database->run([key](SqliteConnection &c) {
        OrderedMap<QString, QString> links;
        for (const auto &row : c.query(QStringLiteral("SELECT invite_id, url FROM invite_links "
                                                      "WHERE account_key = ?"),
                                       {key})) {
            links.insert(row.text(QStringLiteral("invite_id")).value_or(QString()),
                         row.text(QStringLiteral("url")).value_or(QString()));
        }
        return links;
    });
}

QCoro::Task<> InviteLinkCache::write(QString inviteId, QString url)
{
    auto database = m_database;
    const QString key = m_accountKey;
    const qint64 now = m_clock.now().millis();
    co_await database->run([=](SqliteConnection &c) {
        c.execute(QStringLiteral("INSERT OR REPLACE INTO invite_links "
                                 "(account_key, invite_id, url, created_at) VALUES (?, ?, ?, ?)"),
                  {key, inviteId, url, now});
    });
}

QCoro::Task<> InviteLinkCache::forget(QString inviteId)
{
    auto database = m_database;
    const QString key = m_accountKey;
    co_await database->run([=](SqliteConnection &c) {
        c.execute(QStringLiteral("DELETE FROM invite_links WHERE account_key = ? AND invite_id = ?"),
                  {key, inviteId});
    });
}

} // namespace quillora
