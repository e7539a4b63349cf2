/*
 * Checks the helpers that requests to the workspace are built from and replies are read with:
 * headers, encoded paths and URLs, failure texts, JSON replies, error codes and credential expiry.
 * Most tests call one helper and compare the whole result, so order and exact encoding count as
 * much as content. The URL test goes further and sends the built address through the real client
 * to the fake server, then compares what the server decoded with what was put in. The tests share
 * no state; time enters as fixed instants or a fake clock.
 */
#include "core/net/api_conventions.h"
#include "core/net/qt_http_client.h"
#include "core/net/send_request.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "fake_server.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

TEST(ApiHeaders, StartWithTheClientContractInAFixedOrder)
{
    // Without options the contract header is the whole list; nothing is added with an empty value.
    EXPECT_EQ(apiHeaders().entries(),
              (QList<HttpHeaders::Entry>{{"X-Quillora-Client-Contract", "1"}}));
    const HttpHeaders all = apiHeaders({.bearerToken = QStringLiteral("t0k"),
                                        .acceptJson = true,
                                        .jsonBody = JsonContentType::Plain});
    // entries() is compared as a list, so a header that moves fails the test even if its value is
    // right.
    EXPECT_EQ(all.entries(), (QList<HttpHeaders::Entry>{{"X-Quillora-Client-Contract", "1"},
                                                        {"Authorization", "Bearer t0k"},
                                                        {"Accept", "application/json"},
                                                        {"Content-Type", "application/json"}}));
    HttpHeaders utf8 = apiHeaders();
    addJsonContentType(utf8, JsonContentType::Utf8);
    // The lookup uses lower case on purpose: names match whatever their case.
    EXPECT_EQ(utf8.value("content-type"), QByteArray("application/json; charset=utf-8"));
}

TEST(ApiUrl, IdentifiersAreOneSegmentAndQueryKeepsItsOrder)
{
    // The slash in "a/b" becomes %2F and the space in "m 1" becomes %20, so two identifiers stay
    // exactly two segments.
    EXPECT_EQ(apiPath(u"/v1/chats/{}/messages/{}", {QStringLiteral("a/b"), QStringLiteral("m 1")}),
              "/v1/chats/a%2Fb/messages/m%201");
    EXPECT_EQ(apiPath(u"/v1/chats", {}), "/v1/chats");
    // The number of identifiers must equal the number of {} marks; one too few and one too many
    // both throw instead of yielding a wrong path.
    EXPECT_THROW(apiPath(u"/v1/chats/{}", {}), std::invalid_argument);
    EXPECT_THROW(apiPath(u"/v1/chats", {QStringLiteral("x")}), std::invalid_argument);
    // Identifiers that would change which resource the path names are refused.
    for (const QString &refused : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        EXPECT_THROW(encodePathSegment(refused), InvalidPathSegmentException);
        EXPECT_THROW(apiPath(u"/v1/chats/{}/members", {refused}), InvalidPathSegmentException);
    }
    // Dots are refused only when they make up a whole "." or ".." segment. "..." is an ordinary
    // name, and "../x" loses its meaning as a step upwards once its slash is %2F.
    EXPECT_EQ(encodePathSegment(QStringLiteral("...")), "...");
    EXPECT_EQ(encodePathSegment(QStringLiteral("../x")), "..%2Fx");
    EXPECT_EQ(encodePathSegment(QStringLiteral(" ")), "%20");

    // The base ends in a slash and the path starts with one; the join must keep the /api prefix
    // and leave a single slash between them.
    const QUrl withPath = apiUrl(QUrl("https://chat.example.com/api/"), "/v1/chats");
    EXPECT_EQ(withPath.toEncoded(), "https://chat.example.com/api/v1/chats");

    // Through the real client: the server sees each identifier as one decoded segment and the
    // query items in the order given, "+" and "&" intact.
    FakeWorkspaceServer server;
    server.on("GET", "/v1/chats/:chatId/messages/:messageId", [](const FakeRequest &request) {
        return FakeResponse::json({{"chat", toStd(request.param("chatId"))},
                                   {"message", toStd(request.param("messageId"))}});
    });
    // A bare "+" may be read as a space and a bare "&" would start a new item, so both have to
    // leave encoded. The key z is given twice, around a, to show that repeats are neither merged
    // nor sorted.
    const QUrl url = apiUrl(server.baseUrl(),
                            apiPath(u"/v1/chats/{}/messages/{}",
                                    {QStringLiteral("team/general"), QStringLiteral("ü?#%")}),
                            {{QStringLiteral("z"), QStringLiteral("1+1=2 & more")},
                             {QStringLiteral("a"), QStringLiteral("2026-01-01T00:00:00+02:00")},
                             {QStringLiteral("z"), QStringLiteral("again")}});
    QtHttpClient client;
    FakeClock clock;
    const HttpResponse response = test::waitFor(sendRequest(client, HttpRequest{.url = url}, clock));
    ASSERT_EQ(response.status, 200);
    EXPECT_EQ(decodeJsonObject(response),
              Json({{"chat", "team/general"}, {"message", "ü?#%"}}));
    const auto seen = server.lastRequest();
    ASSERT_TRUE(seen);
    // Five segments, although two identifiers contain a slash, a question mark, a hash or a
    // percent sign: the server splits first and decodes afterwards.
    EXPECT_EQ(seen->segments, (QStringList{"v1", "chats", "team/general", "messages", "ü?#%"}));
    EXPECT_EQ(seen->query, (QueryList{{"z", "1+1=2 & more"},
                                      {"a", "2026-01-01T00:00:00+02:00"},
                                      {"z", "again"}}));
}

TEST(FailureDetail, PathStatusAndCodeButNeverTheBody)
{
    EXPECT_EQ(httpFailureDetail(QStringLiteral("/v1/users"), 500, std::nullopt),
              "/v1/users failed with HTTP 500");
    EXPECT_EQ(httpFailureDetail(QStringLiteral("PUT /v1/chats/c1/pin"), 409,
                                QStringLiteral("preference_conflict")),
              "PUT /v1/chats/c1/pin failed with HTTP 409 (preference_conflict)");
    // Text that looks like a QString::arg placeholder must come out untouched. Filling in the path
    // and then the code with chained arg calls would replace the %1 inside the path.
    EXPECT_EQ(httpFailureDetail(QStringLiteral("/v1/chats/a%2Fb%1"), 404, QStringLiteral("%1")),
              "/v1/chats/a%2Fb%1 failed with HTTP 404 (%1)");
}

TEST(DecodeReplyObject, AnEmptyBodyIsMalformed)
{
    // Stricter than decodeJsonObject, which turns an empty body into an empty object: here a reply
    // without an object is an error.
    EXPECT_THROW(decodeReplyObject(QByteArray()), FormatException);
    EXPECT_THROW(decodeReplyObject("[]"), FormatException);
    EXPECT_EQ(decodeReplyObject("{\"a\":1}"), Json({{"a", 1}}));
    EXPECT_EQ(strictUtf8("ü"), QStringLiteral("ü"));
    // The byte 0xff occurs nowhere in valid UTF-8, so the result is empty rather than text with a
    // replacement character.
    EXPECT_FALSE(strictUtf8("\xff"));
}

TEST(ErrorCode, ReadFromTheErrorObjectAndTolerantOfAnyBody)
{
    struct Case {
        const char *body;
        std::optional<QString> code;
    };
    // A number or boolean code is turned into text, 42 into "42". A null or absent code, an error
    // that is not an object, a code outside it, and a body that is not complete JSON all give no
    // code, and none of them throws.
    const Case cases[] = {
        {R"({"error":{"code":"chat_not_found","message":"x"}})", QStringLiteral("chat_not_found")},
        {R"({"error":{"code":42}})", QStringLiteral("42")},
        {R"({"error":{"code":true}})", QStringLiteral("true")},
        {R"({"error":{"code":null}})", std::nullopt},
        {R"({"error":{}})", std::nullopt},
        {R"({"error":"chat_not_found"})", std::nullopt},
        {R"({"code":"chat_not_found"})", std::nullopt},
        {R"([{"error":{"code":"x"}}])", std::nullopt},
        {"", std::nullopt},
        {"<html>Bad gateway</html>", std::nullopt},
        {R"({"error":{"code":"x")", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(errorCodeOf(QByteArray(c.body)), c.code);
    }
    // Well-formed JSON with a readable code, but the padding alone is 1'048'576 bytes and the rest
    // takes it past that, so size is what makes the code go unread.
    QByteArray huge = R"({"error":{"code":"x"},"pad":")";
    huge += QByteArray(1'048'576, 'p') + "\"}";
    EXPECT_EQ(errorCodeOf(huge), std::nullopt);
}

TEST(CredentialFreshness, StrictlyAfterNowPlusMargin)
{
    const Instant now = Instant::fromMillis(1'767'225'600'000);
    struct Case {
        Duration expiresIn;
        Duration margin;
        bool fresh;
    };
    // The expiry has to lie beyond now + margin. With a margin of 1s, an expiry 1s away is already
    // stale and one microsecond more is fresh; with no margin, an expiry at this very instant is
    // stale too.
    const Case cases[] = {
        {1s, 1s, false},          // exactly at now + margin
        {1s + 1us, 1s, true},
        {5s, 5s, false},
        {6s, 5s, true},
        {0s, 0s, false},
        {-1s, 0s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expiresIn.count());
        EXPECT_EQ(isCredentialFresh(now + c.expiresIn, now, c.margin), c.fresh);
    }
}
