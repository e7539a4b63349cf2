#include "core/net/qt_http_client.h"
#include "core/platform/in_memory_preferences.h"
#include "core/time/fake_clock.h"
#include "event_loop.h"
#include "fake_server_config.h"
#include "features/config/data/server_config_store.h"
#include "features/messages/domain/reaction_catalogue.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

struct ConfigFixture : ::testing::Test {
    FakeWorkspaceServer server;
    FakeConfigState &config = installConfigRoutes(server);
    QtHttpClient http;
    FakeClock clock;
    InMemoryPreferences preferences;
    ReactionCatalogue catalogue;
    ServerConfigApi api{server.baseUrl(), http, clock};
    ServerConfigStore store{api, catalogue, preferences, server.baseUrl().toString(), clock};

    QString key() const { return serverConfigKey(server.baseUrl().toString()); }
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
    ServerConfigStore restored{api, fresh, preferences, server.baseUrl().toString(), clock};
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
        ServerConfigStore restored{api, catalogue, preferences, server.baseUrl().toString(), clock};
        test::waitFor(restored.restore());
        EXPECT_FALSE(restored.current());
    }
    preferences.failures().failAlways();
    ServerConfigStore failing{api, catalogue, preferences, server.baseUrl().toString(), clock};
    test::waitFor(failing.restore());
    EXPECT_FALSE(failing.current());
}

TEST(ServerConfigKey, UsesTheOriginOfTheBaseUrl)
{
    EXPECT_EQ(serverConfigKey("https://chat.example.com/base/"),
              "quillora.server_config.https://chat.example.com");
    EXPECT_EQ(serverConfigKey("http://127.0.0.1:8080"),
              "quillora.server_config.http://127.0.0.1:8080");
    EXPECT_EQ(serverConfigKey("not a url"), "quillora.server_config.not a url");
}
