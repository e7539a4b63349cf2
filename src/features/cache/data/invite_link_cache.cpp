/*
 * Keeps an account's invite URLs in two places: a database row marks that an invite has a link,
 * and the secure store holds the URL under a key built from account and invite id. The rows are
 * the index by which forgetAll finds the secrets, hence writing puts the row in before the secret
 * and removing takes it out after. The methods copy what they need into locals and touch no member
 * after their first co_await.
 */
#include "features/cache/data/invite_link_cache.h"

#include "core/platform/secure_store.h"
#include "core/storage/sqlite_database.h"

namespace quillora {

namespace {

// A row of the table: the invite and, from an older build only, its URL in the clear.
struct InviteLinkRow {
    QString inviteId;
    // Empty for a row that write made, since it stores '' here; a non-empty value makes read move
    // the URL.
    QString clearUrl;
};

QList<InviteLinkRow> rowsOf(SqliteConnection &c, const QString &accountKey)
{
    QList<InviteLinkRow> found;
    for (const auto &row : c.query(QStringLiteral("SELECT invite_id, url FROM invite_links "
                                                  "WHERE account_key = ?"),
                                   {accountKey})) {
        found.append({row.text(QStringLiteral("invite_id")).value_or(QString()),
                      row.text(QStringLiteral("url")).value_or(QString())});
    }
    return found;
}

// Shared by the undo step of write and by forget; deleting a row that is not there changes
// nothing.
void deleteRow(SqliteConnection &c, const QString &accountKey, const QString &inviteId)
{
    c.execute(QStringLiteral("DELETE FROM invite_links WHERE account_key = ? AND invite_id = ?"),
              {accountKey, inviteId});
}

} // namespace

InviteLinkCache::InviteLinkCache(std::shared_ptr<SqliteDatabase> database, SecureStore &secrets,
                                 QString accountKey, Clock &clock)
    : m_database(std::move(database)), m_secrets(secrets), m_accountKey(std::move(accountKey)),
      m_clock(clock)
{
}

QString InviteLinkCache::secretKey(const QString &accountKey, const QString &inviteId)
{
    // Account "a" and invite "b" give "quillora.invite_link/a/b". Stored entries are found again
    // by this exact text, so a change of format would strand them.
    return QStringLiteral("quillora.invite_link/") + accountKey + u'/' + inviteId;
}

QCoro::Task<OrderedMap<QString, QString>> InviteLinkCache::read()
{
    auto database = m_database;
    SecureStore &secrets = m_secrets;
    const QString key = m_accountKey;
    auto readRows = [key](SqliteConnection &c) { return rowsOf(c, key); };
    const QList<InviteLinkRow> rows = co_await database->run(std::move(readRows));
    OrderedMap<QString, QString> links;
    for (const InviteLinkRow &row : rows) {
        const QString secret = secretKey(key, row.inviteId);
        if (!row.clearUrl.isEmpty()) {
            // Written in the clear by an older build: into the key store, and out of the file
            // even when the key store refuses it (a lost link beats a credential in the clear).
            bool moved = true;
            try {
                // If the run ends between this write and the blanking below, the row still has its
                // URL and the next read repeats the move with the same result.
                co_await secrets.write(secret, row.clearUrl);
            } catch (const SecureStoreException &) {
                moved = false;
            }
            auto blank = [key, id = row.inviteId](SqliteConnection &c) {
                c.execute(QStringLiteral("UPDATE invite_links SET url = '' "
                                         "WHERE account_key = ? AND invite_id = ?"),
                          {key, id});
            };
            co_await database->run(std::move(blank));
            if (!moved)
                continue;
        }
        if (const std::optional<QString> url = co_await secrets.read(secret))
            links.insert(row.inviteId, *url);
    }
    co_return links;
}

QCoro::Task<> InviteLinkCache::write(QString inviteId, QString url)
{
    auto database = m_database;
    SecureStore &secrets = m_secrets;
    const QString key = m_accountKey;
    const qint64 now = m_clock.now().millis();
    // The row first: an account the cache does not know fails here, before any secret is kept.
    auto insert = [key, inviteId, now](SqliteConnection &c) {
        c.execute(QStringLiteral("INSERT OR REPLACE INTO invite_links "
                                 "(account_key, invite_id, url, created_at) VALUES (?, ?, '', ?)"),
                  {key, inviteId, now});
    };
    co_await database->run(std::move(insert));
    // A catch block cannot contain co_await, so the exception is kept here and the undo runs after
    // the handler.
    std::exception_ptr failure;
    try {
        co_await secrets.write(secretKey(key, inviteId), url);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto undo = [key, inviteId](SqliteConnection &c) { deleteRow(c, key, inviteId); };
        co_await database->run(std::move(undo));
        // The caller gets the secure store's own exception, once the row that promised a link is
        // gone.
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> InviteLinkCache::forget(QString inviteId)
{
    auto database = m_database;
    const QString key = m_accountKey;
    // The secret goes first: if this throws, the row remains and a later forget or forgetAll can
    // still reach the entry.
    co_await m_secrets.remove(secretKey(key, inviteId));
    auto remove = [key, inviteId](SqliteConnection &c) { deleteRow(c, key, inviteId); };
    co_await database->run(std::move(remove));
}

QCoro::Task<> InviteLinkCache::forgetAll()
{
    auto database = m_database;
    SecureStore &secrets = m_secrets;
    const QString key = m_accountKey;
    auto readRows = [key](SqliteConnection &c) { return rowsOf(c, key); };
    const QList<InviteLinkRow> rows = co_await database->run(std::move(readRows));
    for (const InviteLinkRow &row : rows)
        co_await secrets.remove(secretKey(key, row.inviteId));
    // Runs after the last secret is removed. A failure in the loop leaves all the rows, so calling
    // again starts from the full list.
    auto removeAll = [key](SqliteConnection &c) {
        c.execute(QStringLiteral("DELETE FROM invite_links WHERE account_key = ?"), {key});
    };
    co_await database->run(std::move(removeAll));
}

} // namespace quillora
