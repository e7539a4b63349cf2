#pragma once
// Keeps the server's configuration: restores the last good copy at start, refreshes it once a
// session is authenticated, and hands the allowed reactions on (the composition root gives
// them to the reaction catalogue).

#include "features/config/data/server_config_api.h"
#include "features/config/data/server_config_storage.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace quillora {

class ServerConfigStore : public QObject {
    Q_OBJECT
public:
    // Receives the allowed reactions of a restored or freshly fetched configuration.
    using AdoptReactions = std::function<void(const QStringList &reactions)>;

    ServerConfigStore(ServerConfigApi &api, AdoptReactions adoptReactions,
                      Preferences &preferences, const QString &baseUrl, Clock &clock,
                      QObject *parent = nullptr);

    QCoro::Task<> restore();
    // Single flight: a call while one runs returns at once without waiting for it.
    QCoro::Task<> refresh(QString token);

    const std::optional<StoredServerConfig> &current() const { return m_current; }
    bool isRefreshing() const { return m_refreshing; }

private:
    QCoro::Task<> keep(QStringList reactions, std::optional<QString> etag);

    ServerConfigApi &m_api;
    AdoptReactions m_adoptReactions;
    PreferencesServerConfigStorage m_storage;
    QString m_origin; // computed once: the key of the stored copy
    Clock &m_clock;
    std::optional<StoredServerConfig> m_current;
    bool m_refreshing = false;
};

} // namespace quillora
