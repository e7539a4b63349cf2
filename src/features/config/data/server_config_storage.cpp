/*
 * Maps a base URL to an origin and the origin to a preference key, and keeps one JSON text under
 * that key. read() and write() build the key the same way, so a copy is found again only under the
 * same origin text.
 */
#include "features/config/data/server_config_storage.h"

#include "core/json/json.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcServerConfig, "quillora.config")

namespace quillora {

QString serverConfigOrigin(const QString &baseUrl)
{
    const QUrl url(baseUrl, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return baseUrl;
    QString host = url.host();
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // an IPv6 address keeps its brackets
    QString origin = url.scheme() + QStringLiteral("://") + host;
    // port() is -1 when the URL names none. An explicit default port therefore gives another
    // origin, and another key, than the same URL without it.
    if (url.port() >= 0)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

QString serverConfigKey(const QString &origin)
{
    return QStringLiteral("quillora.server_config.") + origin;
}

QCoro::Task<std::optional<StoredServerConfig>> PreferencesServerConfigStorage::read(QString origin)
{
    std::optional<QString> text;
    try {
        text = co_await m_preferences.getString(serverConfigKey(origin));
    } catch (const std::exception &error) {
        qCWarning(lcServerConfig, "stored configuration unreadable: %s", error.what());
        co_return std::nullopt;
    }
    // An empty text counts as no copy and does not reach the parser.
    if (!text || text->isEmpty())
        co_return std::nullopt;
    try {
        co_return StoredServerConfig::tryFrom(parseJson(text->toUtf8()));
    } catch (const FormatException &) {
        // A text that does not parse is treated like a missing copy and, unlike a store failure,
        // is not logged.
        co_return std::nullopt;
    }
}

QCoro::Task<> PreferencesServerConfigStorage::write(QString origin, StoredServerConfig config)
{
    try {
        co_await m_preferences.setString(serverConfigKey(origin),
                                         toQString(writeCompact(config.toJson())));
    } catch (const PreferencesException &error) {
        qCWarning(lcServerConfig, "configuration not stored: %s", error.what());
    }
}

} // namespace quillora
