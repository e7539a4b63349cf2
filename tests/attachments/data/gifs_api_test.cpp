/*
 * Checks how GIF requests are built, how replies turn into pages or typed failures, and how a GIF
 * item is written and compared. The fixture puts GIF routes on a fake server; a test sets the
 * routes' state or queues a reply, calls the api, waits for the outcome and then inspects what the
 * server recorded. Page parsing is also tested without a request, by handing a status and body
 * straight to readReply. The item tests at the end use no fixture, since they work on plain
 * values.
 */
#include "api_fixture.h"
#include "core/json/json.h"
#include "fake_server_gifs.h"
#include "features/attachments/data/http_gifs_api.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Member order matters: the routes are installed on the inherited server before the api is built
// with its address. gifs is a reference to the state the routes hand back, so a test changes the
// served items by assigning to it and the fixture keeps no copy.
class GifsApiTest : public ApiFixture {
protected:
    FakeGifsState &gifs = installGifRoutes(server);
    HttpGifsApi api{server.baseUrl(), client, clock};

    // Country and cursor are absent unless given. The locale is fixed, which is why the expected
    // queries below contain locale=ru-RU, and the token is the fixture's own.
    GifRequest request(std::optional<QString> country = std::nullopt,
                       std::optional<QString> cursor = std::nullopt)
    {
        return GifRequest{country, cursor, QStringLiteral("ru-RU"), token};
    }
};

Json itemJson(const char *text)
{
    return parseJson(text);
}

} // namespace

TEST_F(GifsApiTest, SendsTheQueryInOrderEncodedAndOnlyTheBearerHeader)
{
    // The same text serves as title and search query. It holds Cyrillic, a space, an ampersand and
    // a plus, so both the reply decoding and the query encoding are exercised.
    gifs.items = {fakeGif(QStringLiteral("g1"), QStringLiteral("кот & пёс+"))};
    struct Case {
        const char *name;
        bool search;
        std::optional<QString> country;
        std::optional<QString> cursor;
        std::optional<QString> query;
        const char *path;
        const char *rawQuery;
    };
    // The raw queries fix the order limit, locale, country, cursor, q. The second row gives a
    // country that is present but empty, and it must be left out just like an absent one. In the
    // third, the space must become %20 and the literal plus %2B, because a bare plus can be
    // decoded as a space.
    const Case cases[] = {
        {"trending, no country", false, std::nullopt, std::nullopt, std::nullopt,
         "/v1/gifs/trending", "limit=24&locale=ru-RU"},
        {"trending with an empty country and a cursor", false, QString(), QStringLiteral("0"),
         std::nullopt, "/v1/gifs/trending", "limit=24&locale=ru-RU&cursor=0"},
        {"search with everything", true, QStringLiteral("RU"), QStringLiteral("0"),
         QStringLiteral("кот & пёс+"), "/v1/gifs/search",
         "limit=24&locale=ru-RU&country=RU&cursor=0&q=%D0%BA%D0%BE%D1%82%20%26%20%D0%BF%D1%91%D1%81%2B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, lastRequest could return the request of the previous row and hide a call
        // that sent nothing.
        server.clearRequests();
        const GifPage page = test::waitFor(c.search ? api.search(request(c.country, c.cursor), c.query)
                                                    : api.trending(request(c.country, c.cursor)));
        // Fatal on purpose, because the next line indexes the first item.
        ASSERT_EQ(page.items.size(), 1);
        EXPECT_EQ(page.items[0].title, QStringLiteral("кот & пёс+"));
        const auto sent = server.lastRequest(QStringLiteral("/v1/gifs/*"), "GET");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->path, QString::fromLatin1(c.path));
        // Comparing undecoded bytes checks parameter order and percent-encoding together; for a
        // search, the value is then decoded again and compared with the original text.
        EXPECT_EQ(sent->rawQuery, QByteArray(c.rawQuery));
        if (c.query)
            EXPECT_EQ(sent->queryValue(QStringLiteral("q")), c.query);
        EXPECT_EQ(sent->header("Authorization"), "Bearer " + token.toUtf8());
        // The workspace id travels along with the bearer token, while the three headers after it
        // must be absent or empty.
        EXPECT_EQ(sent->header("X-Workspace-Id"), "w1");
        EXPECT_TRUE(sent->header("Accept").isEmpty());
        EXPECT_TRUE(sent->header("Content-Type").isEmpty());
        EXPECT_TRUE(sent->header("X-Quillora-Client-Contract").isEmpty());
    }
}

TEST_F(GifsApiTest, KeepsTheItemsItCanReadInOrderAndTheCursor)
{
    // Six entries go in and two come out. The four in between fail for zero width, a missing
    // previewUrl, a width given as text, and not being an object. A bad entry is skipped without
    // failing the page.
    const QByteArray body = R"({"items":[
        {"provider":"klipy","assetId":"a","previewUrl":"https://p/a","mediaUrl":"https://m/a","width":10,"height":20},
        {"provider":"klipy","assetId":"zero","previewUrl":"https://p","mediaUrl":"https://m","width":0,"height":20},
        {"provider":"klipy","assetId":"nopreview","mediaUrl":"https://m","width":10,"height":20},
        {"provider":"klipy","assetId":"textwidth","previewUrl":"https://p","mediaUrl":"https://m","width":"10","height":20},
        "not an object",
        {"provider":"klipy","assetId":"b","previewUrl":"https://p/b","mediaUrl":"https://m/b","width":5,"height":5,
         "format":"webp","alt":null,"title":"Кот","attribution":{"label":"Powered by KLIPY"}}
    ],"nextCursor":"24","locale":"ru","country":null})";
    const GifPage page = HttpGifsApi::readReply(200, body);
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(page.items[0].assetId, QStringLiteral("a"));
    // This entry has no format, alt or title, so the format falls back to gif and the spoken name
    // to GIF.
    EXPECT_EQ(page.items[0].format, QStringLiteral("gif"));
    EXPECT_EQ(page.items[0].spokenName(), QStringLiteral("GIF"));
    EXPECT_EQ(page.items[1].assetId, QStringLiteral("b"));
    EXPECT_EQ(page.items[1].format, QStringLiteral("webp"));
    EXPECT_EQ(page.items[1].label, QStringLiteral("Powered by KLIPY"));
    // alt is null here, so the spoken name comes from the title.
    EXPECT_EQ(page.items[1].spokenName(), QStringLiteral("Кот"));
    EXPECT_EQ(page.nextCursor, QStringLiteral("24"));

    // A missing nextCursor and a null one both mean there is no further page, and an empty list is
    // still a successful reply.
    const GifPage last = HttpGifsApi::readReply(200, R"({"items":[]})");
    EXPECT_TRUE(last.items.isEmpty());
    EXPECT_FALSE(last.nextCursor);
    EXPECT_FALSE(HttpGifsApi::readReply(200, R"({"items":[],"nextCursor":null})").nextCursor);
}

TEST_F(GifsApiTest, ReadsEveryRefusalByItsTableInOrder)
{
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        GifFailure failure;
        // True when the thrown exception must be the session type rather than another GIF failure.
        bool sessionType;
        std::optional<Duration> retryAfter;
    };
    // The extra text is spliced in right after the code, inside the error object, so it has to
    // start with a comma: a retryAfterMs of 1500 gives
    // {"error":{"code":"gif_rate_limited","retryAfterMs":1500}}.
    const auto error = [](const char *code, const char *extra = "") {
        return QByteArray(R"({"error":{"code":")") + code + "\"" + extra + "}}";
    };
    // Status 401 is decided before the code is looked at, so 401 with gif_rate_limited is still a
    // session failure. An unknown code or an unreadable body ends as provider. A wait is kept only
    // if it is a positive whole number; 0, -5, 1.5 and "1500" leave it empty but keep the
    // rateLimited failure. A 200 also needs items to be a list.
    const Case cases[] = {
        {"401 without a body", 401, {}, GifFailure::session, true, {}},
        {"401 wins over the code", 401, error("gif_rate_limited"), GifFailure::session, true, {}},
        {"invalid_session on 403", 403, error("invalid_session"), GifFailure::session, true, {}},
        {"query", 400, error("gif_query_invalid"), GifFailure::query, false, {}},
        {"stale cursor", 409, error("gif_cursor_stale"), GifFailure::staleCursor, false, {}},
        {"rate limited with a wait", 429, error("gif_rate_limited", R"(,"retryAfterMs":1500)"),
         GifFailure::rateLimited, false, Duration(1500ms)},
        {"wait of 0", 429, error("gif_rate_limited", R"(,"retryAfterMs":0)"), GifFailure::rateLimited, false, {}},
        {"negative wait", 429, error("gif_rate_limited", R"(,"retryAfterMs":-5)"), GifFailure::rateLimited, false, {}},
        {"fractional wait", 429, error("gif_rate_limited", R"(,"retryAfterMs":1.5)"), GifFailure::rateLimited, false, {}},
        {"wait as text", 429, error("gif_rate_limited", R"(,"retryAfterMs":"1500")"), GifFailure::rateLimited, false, {}},
        {"provider slow", 504, error("gif_provider_timeout"), GifFailure::providerSlow, false, {}},
        {"provider confused", 502, error("gif_provider_invalid_response"), GifFailure::providerConfused, false, {}},
        {"another code", 400, error("whatever"), GifFailure::provider, false, {}},
        {"500 with plain text", 500, "Internal Server Error", GifFailure::provider, false, {}},
        {"204: only 200 succeeds", 204, {}, GifFailure::provider, false, {}},
        {"200 with plain text", 200, "ok", GifFailure::provider, false, {}},
        {"200 without items", 200, R"({"nextCursor":null})", GifFailure::provider, false, {}},
        {"200 with items not a list", 200, R"({"items":{}})", GifFailure::provider, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The queued reply must be in place before the call that consumes it. Rows with an empty
        // body are sent as replies without content, keeping their status.
        server.respondNext(QStringLiteral("/v1/gifs/trending"),
                           c.body.isEmpty() ? FakeResponse::noContent(c.status)
                                            : FakeResponse::text(c.body, c.status));
        const auto failure = failureOf<GifsApiException>(api.trending(request()));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->failure(), c.failure);
        // Checked in both directions: a row that is not a session failure must not throw the
        // session type either.
        EXPECT_EQ(caughtType == std::type_index(typeid(GifsSessionInvalidException)), c.sessionType);
        EXPECT_EQ(failure->retryAfter(), c.retryAfter);
    }
}

TEST_F(GifsApiTest, ALostConnectionIsOffline)
{
    // The connection ends without a reply, so there is no status to read and the failure is
    // offline, not provider.
    server.dropAll(QStringLiteral("/v1/gifs/search"));
    const auto failure = failureOf<GifsApiException>(api.search(request(), QStringLiteral("cat")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->failure(), GifFailure::offline);
    EXPECT_EQ(failure->toString(), QStringLiteral("GifsApiException(GifFailure.offline)"));
}

TEST(GifItemTest, WritesAllTenKeysAndReadsThemBackEqual)
{
    // format, title and attribution are left out, so the written form below shows their defaults.
    const auto read = GifItem::fromJson(itemJson(
        R"({"provider":"klipy","assetId":"a","previewUrl":"https://p","mediaUrl":"https://m","width":3,"height":4,"alt":"Кот"})"));
    ASSERT_TRUE(read);
    const Json written = read->toJson();
    // Comparing text also fixes the key order. The attribution repeats the item's provider and
    // carries the label, which is empty here.
    EXPECT_EQ(writeCompact(written),
              R"({"provider":"klipy","assetId":"a","previewUrl":"https://p","mediaUrl":"https://m","width":3,"height":4,"format":"gif","alt":"Кот","title":"","attribution":{"provider":"klipy","label":""}})");
    const auto again = GifItem::fromJson(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *read);
    // Equality looks only at provider and asset id, as the next test shows, so the remaining
    // fields have to be compared one by one.
    EXPECT_EQ(again->previewUrl, read->previewUrl);
    EXPECT_EQ(again->mediaUrl, read->mediaUrl);
    EXPECT_EQ(again->width, 3);
    EXPECT_EQ(again->height, 4);
    EXPECT_EQ(again->format, read->format);
    EXPECT_EQ(again->alt, read->alt);
    EXPECT_EQ(again->title, read->title);
    EXPECT_EQ(again->label, read->label);
}

TEST(GifItemTest, IsEqualByProviderAndAssetIdOnly)
{
    const auto make = [](const char *provider, const char *assetId, const char *title) {
        GifItem item;
        item.provider = QString::fromUtf8(provider);
        item.assetId = QString::fromUtf8(assetId);
        item.title = QString::fromUtf8(title);
        return item;
    };
    const GifItem a = make("klipy", "1", "x");
    const GifItem b = make("klipy", "1", "y");
    const GifItem c = make("other", "1", "x");
    // a and b differ only in title and are equal; a and c share the asset id but not the provider,
    // so they differ.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}
