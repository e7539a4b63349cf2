#pragma once
// A bot of the workspace (an integration acting through the server's bot API), and what its
// creation answers: the bot and its access key.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillora {

struct BotRecord {
    QString id;
    QString name;
    QStringList scopes;
    std::optional<Instant> revokedAt; // none: not revoked

    // FormatException unless "id" and "name" are texts and "scopes" a list of texts; a
    // "revokedAt" that is neither null nor a readable ISO-8601 text fails the record too.
    static BotRecord fromJson(const Json &json);

    bool operator==(const BotRecord &) const = default;
};

struct CreatedBot {
    BotRecord bot;
    QString token; // the bot's access key: shown once, never logged

    // "CreatedBot(<bot id>)": the key is never part of a text.
    QString toString() const;

    bool operator==(const CreatedBot &) const = default;
};

} // namespace quillora
