/*
 * Serves a list of bots that callers can create, rotate and revoke, all held in one FakeBotsState.
 * Each handler first runs the shared refusal check, then changes the list and answers from it. A
 * bot's access key leaves through the create and rotate replies only; the listing omits it. Bots
 * are not removed on revocation, just stamped with a time.
 */
#include "fake_server_bots.h"

namespace quillora::test {

namespace {

Json credential(const FakeBot &bot)
{
    return Json{{"token", toStd(bot.key)}};
}

} // namespace

// The returned reference points into the list and may dangle after the next addBot. Ids are not
// checked for duplicates; bot() finds the first match.
FakeBot &FakeBotsState::addBot(const QString &id, const QString &name, const QStringList &scopes)
{
    bots.append(FakeBot{id, name, scopes, std::nullopt,
                        QStringLiteral("bot-key-%1").arg(nextId++)});
    return bots.last();
}

FakeBot *FakeBotsState::bot(const QString &id)
{
    for (FakeBot &bot : bots) {
        if (bot.id == id)
            return &bot;
    }
    return nullptr;
}

Json FakeBotsState::botJson(const FakeBot &bot) const
{
    Json scopes = Json::array();
    for (const QString &scope : bot.scopes)
        scopes.push_back(toStd(scope));
    return Json{{"id", toStd(bot.id)},
                {"name", toStd(bot.name)},
                {"scopes", scopes},
                {"revokedAt", bot.revokedAt ? Json(toStd(formatIso8601(*bot.revokedAt)))
                                            : Json(nullptr)}};
}

FakeBotsState &installBotsRoutes(FakeWorkspaceServer &server, Clock &clock)
{
    FakeBotsState &state = server.stateOf<FakeBotsState>();
    state.clock = &clock;
    FakeBotsState *bots = &state;
    FakeWorkspaceServer *owner = &server;

    // The caller's refusal, if any: no session, or not allowed to manage bots.
    const auto refusal = [bots, owner](const FakeRequest &request) -> std::optional<FakeResponse> {
        const auto caller = fakeCallerOf(*owner, request);
        if (!caller)
            return fakeInvalidSession();
        if (!bots->managers.isEmpty() && !bots->managers.contains(*caller))
            return fakeError(403, "bot_forbidden");
        if (const auto commandId = fakeBodyText(request, "commandId"))
            bots->commandIds.append(*commandId);
        return std::nullopt;
    };

    server.on("GET", QStringLiteral("/v1/bots"), [bots, refusal](const FakeRequest &request) {
        if (auto refused = refusal(request))
            return *refused;
        Json list = Json::array();
        for (const FakeBot &bot : std::as_const(bots->bots))
            list.push_back(bots->botJson(bot));
        return FakeResponse::json({{"bots", list}});
    });
    server.on("POST", QStringLiteral("/v1/bots"), [bots, refusal](const FakeRequest &request) {
        if (auto refused = refusal(request))
            return *refused;
        // Trimmed before the test, so a name of blanks is refused and "  Deploy " is stored as
        // "Deploy".
        const QString name = fakeBodyText(request, "name").value_or(QString()).trimmed();
        if (name.isEmpty())
            return fakeError(400, "invalid_request");
        // The id only reads the counter and addBot then advances it for the key, so both share a
        // number: "bot-1" comes with "bot-key-1". Rotations use the same counter, so after one
        // rotation the next bot is "bot-3".
        FakeBot &bot = bots->addBot(QStringLiteral("bot-%1").arg(bots->nextId), name,
                                    fakeBodyTexts(request, "scopes"));
        return FakeResponse::json({{"bot", bots->botJson(bot)}, {"credential", credential(bot)}},
                                  201);
    });
    server.on("POST", QStringLiteral("/v1/bots/:id/rotate"),
              [bots, refusal](const FakeRequest &request) {
                  if (auto refused = refusal(request))
                      return *refused;
                  FakeBot *bot = bots->bot(request.param(QStringLiteral("id")));
                  if (!bot)
                      return fakeError(404, "bot_not_found");
                  if (bot->revokedAt)
                      return fakeError(409, "bot_revoked");
                  // Replaces the key in place, so the previous one is no longer stored anywhere;
                  // id, name and scopes stay.
                  bot->key = QStringLiteral("bot-key-%1").arg(bots->nextId++);
                  return FakeResponse::json({{"credential", credential(*bot)}});
              });
    server.on("DELETE", QStringLiteral("/v1/bots/:id"),
              [bots, refusal](const FakeRequest &request) {
                  if (auto refused = refusal(request))
                      return *refused;
                  FakeBot *bot = bots->bot(request.param(QStringLiteral("id")));
                  if (!bot)
                      return fakeError(404, "bot_not_found");
                  // Repeating the call keeps the first revocation time and still answers 204. The
                  // bot stays in the listing, and a later rotate gets 409 instead of 404.
                  if (!bot->revokedAt)
                      bot->revokedAt = bots->clock->now();
                  return FakeResponse::noContent();
              });
    return state;
}

} // namespace quillora::test
