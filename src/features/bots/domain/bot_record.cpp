/*
 * Reads a bot from the server's JSON, failing the record as a whole instead of returning a partly
 * filled one, and gives the text form of a creation result.
 */
#include "features/bots/domain/bot_record.h"

#include "core/json/json.h"

namespace quillora {

namespace {

const QString kMalformedBot = QStringLiteral("bot without an id, a name or scopes");

} // namespace

BotRecord BotRecord::fromJson(const Json &json)
{
    return typeErrorsAsFormat([&] {
        BotRecord bot;
        bot.id = requiredString(json, "id", kMalformedBot);
        bot.name = requiredString(json, "name", kMalformedBot);
        for (const Json &scope : requiredArray(json, "scopes", kMalformedBot)) {
            if (!scope.is_string())
                throw FormatException(QStringLiteral("bot scopes must be texts"));
            bot.scopes.append(toQString(scope.get_ref<const std::string &>()));
        }
        if (const auto revokedAt = optionalString(json, "revokedAt")) {
            bot.revokedAt = parseIso8601(*revokedAt);
            // An empty revokedAt means "not revoked", so an unreadable time has to fail here;
            // passing it on would show a revoked bot as active.
            if (!bot.revokedAt)
                throw FormatException(QStringLiteral("bot with an unreadable revokedAt"));
        }
        return bot;
    });
}

QString CreatedBot::toString() const
{
    return QStringLiteral("CreatedBot(%1)").arg(bot.id);
}

} // namespace quillora
