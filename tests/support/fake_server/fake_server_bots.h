#pragma once
// Bot endpoints of the fake workspace server: the workspace's bots with their access keys.
//
//     FakeWorkspaceServer server;
//     FakeClock clock;
//     FakeBotsState &bots = installBotsRoutes(server, clock);
//     bots.managers.insert("u1"); // who may manage bots; empty: everyone
//     bots.addBot("b1", "Deploy");
//
// Refusals: 403 "bot_forbidden" for a caller outside `managers`, 400 "invalid_request" for a
// blank name, 404 "bot_not_found" for an unknown bot, 409 "bot_revoked" for rotating a revoked
// one. A revocation answers 204 without a body.

#include "core/json/json.h"
#include "core/time/clock.h"
#include "fake_server.h"
#include "fake_server_caller.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillora::test {

struct FakeBot {
    QString id;
    QString name;
    QStringList scopes;
    std::optional<Instant> revokedAt;
    QString key; // the current access key
};

struct FakeBotsState {
    Clock *clock = nullptr;
    QSet<QString> managers;
    QList<FakeBot> bots;
    QStringList commandIds; // of every create, rotate and revoke, in arrival order
    int nextId = 1;

    FakeBot &addBot(const QString &id, const QString &name,
                    const QStringList &scopes = {QStringLiteral("chats:read")});
    FakeBot *bot(const QString &id);
    Json botJson(const FakeBot &bot) const;
};

// Adds the bot routes and returns their state (kept in the server's typed state).
FakeBotsState &installBotsRoutes(FakeWorkspaceServer &server, Clock &clock);

} // namespace quillora::test
