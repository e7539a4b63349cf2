#pragma once
// The workspace server's configuration document and the copy of it kept in preferences.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"

#include <QStringList>

#include <optional>
#include <variant>

namespace quillora {

struct ServerConfig {
    qint64 schemaVersion = -1; // -1 when the reply has none or it is not an integer
    QStringList allowedReactions;

    // None only when `json` is not an object.
    static std::optional<ServerConfig> tryFrom(const Json &json);
};

struct ServerConfigUnchanged {};
struct ServerConfigFetched {
    ServerConfig config;
    std::optional<QString> etag;
};
struct ServerConfigUnavailable {
    QString reason;
};
using ServerConfigResult =
    std::variant<ServerConfigUnchanged, ServerConfigFetched, ServerConfigUnavailable>;

struct StoredServerConfig {
    QStringList reactions;
    std::optional<QString> etag;
    Instant fetchedAt;

    // Needs an object with a "reactions" array and a readable "fetchedAt"; none otherwise.
    static std::optional<StoredServerConfig> tryFrom(const Json &json);
    Json toJson() const;
};

// The non-empty texts of a JSON array, in order; anything else gives an empty list.
QStringList nonEmptyTexts(const Json *array);

} // namespace quillora
