/*
 * Holds the current configuration in memory and mirrors it to storage under one origin. restore()
 * fills it from the stored copy and refresh() asks the server, sending the entity tag of the copy
 * held, so restoring first gives the refresh a tag to send. Both pass reactions to the callback,
 * and keep() sets memory before it writes storage.
 */
#include "features/config/data/server_config_store.h"

#include <QPointer>

namespace quillora {

ServerConfigStore::ServerConfigStore(ServerConfigApi &api, AdoptReactions adoptReactions,
                                     Preferences &preferences, const QString &baseUrl,
                                     Clock &clock, QObject *parent)
    : QObject(parent), m_api(api), m_adoptReactions(std::move(adoptReactions)),
      m_storage(preferences),
      m_origin(serverConfigOrigin(baseUrl)), m_clock(clock)
{
}

QCoro::Task<> ServerConfigStore::restore()
{
    QPointer self(this);
    auto stored = co_await m_storage.read(m_origin);
    if (!self || !stored)
        co_return;
    m_current = std::move(stored);
    m_adoptReactions(m_current->reactions);
}

QCoro::Task<> ServerConfigStore::refresh(QString token)
{
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    QPointer self(this);
    // Clears the flag however the refresh ends, exceptions included.
    struct Finish {
        // The guarded pointer covers a store destroyed while the refresh was waiting.
        QPointer<ServerConfigStore> store;
        ~Finish()
        {
            if (store)
                store->m_refreshing = false;
        }
    } finish{self};

    const std::optional<QString> etag = m_current ? m_current->etag : std::nullopt;
    const ServerConfigResult result = co_await m_api.fetch(etag, token);
    if (!self)
        co_return;

    if (std::holds_alternative<ServerConfigUnchanged>(result)) {
        // The tag and reactions are kept as they were, so this only renews the time stamp, and the
        // callback is not called.
        if (m_current)
            co_await keep(m_current->reactions, m_current->etag);
    } else if (const auto *fetched = std::get_if<ServerConfigFetched>(&result)) {
        // Another schema or an empty list leaves the old copy and its tag in place.
        if (fetched->config.schemaVersion != 1 || fetched->config.allowedReactions.isEmpty())
            co_return;
        co_await keep(fetched->config.allowedReactions, fetched->etag);
        // Checked again, because keep() waited for the storage write.
        if (self)
            m_adoptReactions(fetched->config.allowedReactions);
    }
}

QCoro::Task<> ServerConfigStore::keep(QStringList reactions, std::optional<QString> etag)
{
    m_current = StoredServerConfig{std::move(reactions), std::move(etag), m_clock.now()};
    co_await m_storage.write(m_origin, *m_current);
}

} // namespace quillora

#include "moc_server_config_store.cpp"
