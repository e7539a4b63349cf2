#include "core/net/qt_http_client.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "fake_server_config.h"
#include "features/config/data/server_config_store.h"
#include "features/messages/domain/reaction_catalogue.h"
#include "in_memory_preferences.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quillora;
using namespace quillora::test;

namespace {

// What the composition root wires: the store hands the allowed reactions to the catalogue.
ServerConfigStore::AdoptReactions adoptInto(ReactionCatalogue &catalogue)
{
    return [&catalogue](const QStringList &reactions) { catalogue.adopt(reactions); };
}

struct ConfigFixture : ::testing::Test {
    FakeWorkspaceServer server;
    FakeConfigState &config = installConfigRoutes(server);
    QtHttpClient http;
    FakeClock clock;
    InMemoryPreferences preferences;
    ReactionCatalogue catalogue;
    ServerConfigApi api{server.baseUrl(), http, clock};
    ServerConfigStore store{api, adoptInto(catalogue), preferences, server.baseUrl().toString(),
                            clock};

    QString key() const
    {
        return serverConfigKey(serverConfigOrigin(server.baseUrl().toString()));
    }
    std::optional<QString> stored() { return test::waitFor(preferences.getString(key())); }
};

} // namespace

TEST_F(ConfigFixture, FirstFetchAdoptsAndStoresThenRevalidatesWithTheTag)
{
    test::waitFor(store.refresh("token-1"));
    EXPECT_EQ(catalogue.emojis(), QStringList({"👍", "🙏"}));
    EXPECT_FALSE(server.lastRequest("/v1/config")->hasHeader("If-None-Match"));
    EXPECT_EQ(server.lastRequest("/v1/config")->header("Authorization"), "Bearer token-1");
    ASSERT_TRUE(stored());
    const auto copy = StoredServerConfig::tryFrom(parseJson(stored()->toUtf8()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->etag, "\"v1\"");
    EXPECT_EQ(copy->fetchedAt, clock.now());

    // 304: the same copy is kept with a renewed time.
    clock.advance(std::chrono::hours(1));
    test::waitFor(store.refresh("token-1"));
    EXPECT_EQ(server.lastRequest("/v1/config")->header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(StoredServerConfig::tryFrom(parseJson(stored()->toUtf8()))->fetchedAt, clock.now());
    EXPECT_EQ(catalogue.emojis(), QStringList({"👍", "🙏"}));

    // A new store restores the copy before any network answer.
    ReactionCatalogue fresh;
    ServerConfigStore restored{api, adoptInto(fresh), preferences, server.baseUrl().toString(),
                               clock};
    test::waitFor(restored.restore());
    EXPECT_EQ(fresh.emojis(), QStringList({"👍", "🙏"}));
}

TEST_F(ConfigFixture, RepliesThatDoNotQualifyChangeNothing)
{
    const QStringList defaults = ReactionCatalogue::defaults();
    struct Case {
        const char *name;
        const char *document;
    };
    const Case ignored[] = {
        {"other schema", R"({"schemaVersion":2,"reactions":{"allowed":["👍"]}})"},
        {"real schema", R"({"schemaVersion":1.0,"reactions":{"allowed":["👍"]}})"},
        {"no allowed", R"({"schemaVersion":1,"reactions":{}})"},
        {"empty texts only", R"({"schemaVersion":1,"reactions":{"allowed":["",3]}})"},
    };
    for (const auto &c : ignored) {
        SCOPED_TRACE(c.name);
        config.document = Json::parse(c.document);
        test::waitFor(store.refresh("t"));
        EXPECT_EQ(catalogue.emojis(), defaults);
        EXPECT_FALSE(stored());
    }

    server.failNext("/v1/config", 500, QStringLiteral("boom"));
    test::waitFor(store.refresh("t"));
    EXPECT_FALSE(store.current());

    // 304 without a current copy writes nothing.
    config.document = Json::parse(R"({"schemaVersion":1,"reactions":{"allowed":["👍"]}})");
    server.respondNext("/v1/config", FakeResponse::noContent(304));
    test::waitFor(store.refresh("t"));
    EXPECT_FALSE(stored());
}

TEST_F(ConfigFixture, AllowedListKeepsOnlyNonEmptyTexts)
{
    const auto config = ServerConfig::tryFrom(
        Json::parse(R"({"schemaVersion":1,"reactions":{"allowed":["🔥",7,""]}})"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->allowedReactions, QStringList({"🔥"}));
    EXPECT_EQ(ServerConfig::tryFrom(Json::parse(R"({"reactions":[]})"))->schemaVersion, -1);
    EXPECT_FALSE(ServerConfig::tryFrom(Json::array()));
}

TEST_F(ConfigFixture, RefreshIsSingleFlight)
{
    server.hold("/v1/config");
    auto first = store.refresh("t");
    auto second = store.refresh("t");
    ASSERT_TRUE(server.waitForHeld(1, "/v1/config"));
    test::waitFor(std::move(second)); // returns at once, without waiting for the first
    EXPECT_TRUE(store.isRefreshing());
    server.release("/v1/config");
    test::waitFor(std::move(first));
    EXPECT_EQ(server.requestCount("/v1/config"), 1);
    EXPECT_FALSE(store.isRefreshing());
}

TEST_F(ConfigFixture, TimeoutAndBrokenStoredCopies)
{
    server.hold("/v1/config");
    auto refresh = store.refresh("t");
    ASSERT_TRUE(server.waitForHeld(1, "/v1/config"));
    clock.advance(std::chrono::seconds(20));
    test::waitFor(std::move(refresh));
    EXPECT_FALSE(store.current());
    server.release();

    for (const char *text : {"not json", R"({"reactions":["👍"],"fetchedAt":"yesterday"})",
                             R"({"reactions":"👍","fetchedAt":"2026-01-01T00:00:00Z"})"}) {
        SCOPED_TRACE(text);
        test::waitFor(preferences.setString(key(), QString::fromUtf8(text)));
        ServerConfigStore restored{api, adoptInto(catalogue), preferences, server.baseUrl().toString(), clock};
        test::waitFor(restored.restore());
        EXPECT_FALSE(restored.current());
    }
    preferences.failures().failAlways();
    ServerConfigStore failing{api, adoptInto(catalogue), preferences, server.baseUrl().toString(), clock};
    test::waitFor(failing.restore());
    EXPECT_FALSE(failing.current());
}

TEST_F(ConfigFixture, FailuresKeepTheCurrentCopyAndTheCatalogue)
{
    test::waitFor(store.refresh("t"));
    const StoredServerConfig before = *store.current();
    const std::optional<QString> storedBefore = stored();
    const QStringList adopted = catalogue.emojis();
    ASSERT_EQ(adopted, QStringList({"👍", "🙏"}));
    clock.advance(std::chrono::minutes(5));

    struct Case {
        const char *name;
        std::function<void()> arrange;
    };
    const auto reply = [this](FakeResponse response) {
        return [this, response] { server.respondNext("/v1/config", response); };
    };
    const Case cases[] = {
        {"server error", [this] { server.failNext("/v1/config", 503, QStringLiteral("busy")); }},
        {"session refused", [this] { server.failNext("/v1/config", 401, QStringLiteral("unauthorized")); }},
        {"dropped connection", [this] { server.dropAll("/v1/config"); }},
        {"body not JSON", reply(FakeResponse::text("<html>", 200))},
        {"body an array", reply(FakeResponse::json(Json::array({"👍"})))},
        {"other schema", reply(FakeResponse::json(Json::parse(
                             R"({"schemaVersion":2,"reactions":{"allowed":["🔥"]}})")))},
        {"no allowed reactions", reply(FakeResponse::json(Json::parse(
                                     R"({"schemaVersion":1,"reactions":{"allowed":[]}})")))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        test::waitFor(store.refresh("t"));
        ASSERT_TRUE(store.current());
        EXPECT_EQ(store.current()->reactions, before.reactions);
        EXPECT_EQ(store.current()->etag, before.etag);
        EXPECT_EQ(store.current()->fetchedAt, before.fetchedAt);
        EXPECT_EQ(stored(), storedBefore);
        EXPECT_EQ(catalogue.emojis(), adopted);
        server.clearFaults();
    }
}

TEST_F(ConfigFixture, ApiResults)
{
    struct Case {
        const char *name;
        std::optional<FakeResponse> response; // none: the route's own answer
        std::optional<QString> etag;          // sent as If-None-Match
        const char *outcome;                  // "fetched", "unchanged" or the unavailable reason
    };
    const Case cases[] = {
        {"fresh document", std::nullopt, std::nullopt, "fetched"},
        {"tag still current", std::nullopt, QStringLiteral("\"v1\""), "unchanged"},
        {"stale tag", std::nullopt, QStringLiteral("\"v0\""), "fetched"},
        {"server error", FakeResponse::error(500, QStringLiteral("boom")), std::nullopt, "HTTP 500"},
        {"no content", FakeResponse::noContent(204), std::nullopt, "HTTP 204"},
        {"array body", FakeResponse::json(Json::array()), std::nullopt,
         "response is not an object"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.response)
            server.respondNext("/v1/config", *c.response);
        const ServerConfigResult result = test::waitFor(api.fetch(c.etag, "t"));
        const auto request = server.lastRequest("/v1/config");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->header("X-Quillora-Client-Contract"), "1");
        EXPECT_EQ(request->header("Accept"), "application/json");
        EXPECT_EQ(request->hasHeader("If-None-Match"), c.etag.has_value());
        QString outcome;
        if (std::holds_alternative<ServerConfigUnchanged>(result))
            outcome = "unchanged";
        else if (const auto *fetched = std::get_if<ServerConfigFetched>(&result)) {
            outcome = "fetched";
            EXPECT_EQ(fetched->etag, "\"v1\"");
            EXPECT_EQ(fetched->config.schemaVersion, 1);
        } else
            outcome = std::get<ServerConfigUnavailable>(result).reason;
        EXPECT_EQ(outcome, QString::fromUtf8(c.outcome));
    }

    // A body that is no JSON at all reports the parser's complaint; a transport failure its
    // own text.
    server.respondNext("/v1/config", FakeResponse::text("{", 200));
    const auto broken = test::waitFor(api.fetch(std::nullopt, "t"));
    ASSERT_TRUE(std::holds_alternative<ServerConfigUnavailable>(broken));
    EXPECT_FALSE(std::get<ServerConfigUnavailable>(broken).reason.isEmpty());
    server.dropAll("/v1/config");
    const auto dropped = test::waitFor(api.fetch(std::nullopt, "t"));
    ASSERT_TRUE(std::holds_alternative<ServerConfigUnavailable>(dropped));
    EXPECT_EQ(std::get<ServerConfigUnavailable>(dropped).reason, "network request failed");
}

TEST_F(ConfigFixture, ReplyWithoutATagAndAFailingPreferencesStore)
{
    config.etag.clear();
    preferences.failures().failAlways();
    test::waitFor(store.refresh("t")); // the write fails and is swallowed
    EXPECT_EQ(catalogue.emojis(), QStringList({"👍", "🙏"}));
    ASSERT_TRUE(store.current());
    EXPECT_FALSE(store.current()->etag);
    preferences.failures().stopFailing();
    EXPECT_FALSE(stored());

    // Without a tag the next fetch cannot revalidate and asks for the whole document.
    config.document = Json::parse(R"({"schemaVersion":1,"reactions":{"allowed":["🔥"]}})");
    test::waitFor(store.refresh("t"));
    EXPECT_FALSE(server.lastRequest("/v1/config")->hasHeader("If-None-Match"));
    EXPECT_EQ(catalogue.emojis(), QStringList({"🔥"}));
    EXPECT_EQ(writeCompact(parseJson(stored()->toUtf8())),
              R"({"reactions":["🔥"],"etag":null,"fetchedAt":")"
                  + toStd(formatIso8601(clock.now())) + R"("})");
}

TEST(ServerConfigKey, UsesTheOriginOfTheBaseUrl)
{
    struct Case {
        const char *baseUrl;
        const char *origin;
    };
    const Case cases[] = {
        {"https://chat.example.com/base/", "https://chat.example.com"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://user:secret@chat.example.com:8443/x", "https://chat.example.com:8443"},
        {"http://[::1]:9000/", "http://[::1]:9000"},
        {"not a url", "not a url"},
        {"file:///srv/quillora", "file:///srv/quillora"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.baseUrl);
        EXPECT_EQ(serverConfigOrigin(c.baseUrl), c.origin);
    }
    EXPECT_EQ(serverConfigKey("https://chat.example.com"),
              "quillora.server_config.https://chat.example.com");
}
