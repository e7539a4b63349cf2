#pragma once
// The bots client: the workspace's bots at /v1/bots, for owners and administrators. Refused
// requests raise BotsApiException; transport failures (time-out, network) arrive as the
// transport's TransportException; a reply of the wrong shape is a FormatException.
//
// Every mutating call takes a command id that the caller makes fresh for each user action.

#include "features/bots/data/bots_api_exception.h"
#include "features/bots/domain/bot_record.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace quillora {

// The permissions every bot is created with, in the order sent.
inline const QStringList kBotScopes = {
    QStringLiteral("chats:read"),        QStringLiteral("messages:read"),
    QStringLiteral("messages:write"),    QStringLiteral("attachments:write"),
    QStringLiteral("users:read"),        QStringLiteral("reactions:write"),
    QStringLiteral("events:read"),
};

class BotsApi {
public:
    virtual ~BotsApi() = default;

    // GET /v1/bots: the "bots" of the reply, in order.
    virtual QCoro::Task<std::vector<BotRecord>> list(QString token) = 0;
    // POST /v1/bots {"commandId", "name", "scopes"}: the "bot" and the "token" of "credential".
    virtual QCoro::Task<CreatedBot> create(QString commandId, QString name, QString token) = 0;
    // POST /v1/bots/{botId}/rotate {"commandId"}: the new key ("token" of "credential").
    virtual QCoro::Task<QString> rotate(QString botId, QString commandId, QString token) = 0;
    // DELETE /v1/bots/{botId} {"commandId"}; any 2xx, 204 included, completes it.
    virtual QCoro::Task<> revoke(QString botId, QString commandId, QString token) = 0;
    // Closes the HTTP client the bots client was given.
    virtual void close() = 0;
};

} // namespace quillora
