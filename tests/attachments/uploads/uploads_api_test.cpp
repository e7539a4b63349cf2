// The uploads REST client against the fake workspace server: request shape, reply precedence,
// the exception family and the readers of Retry-After and grants.

#include "api_fixture.h"
#include "fake_server_uploads.h"
#include "features/attachments/data/http_uploads_api.h"
#include "features/attachments/data/uploads_api_exception.h"

#include <typeindex>

namespace quillora::test {
namespace {

using namespace std::chrono_literals;

// Checks HttpUploadsApi against a fake server whose upload routes hand out grants for a fake
// storage. A test either lets those routes answer or queues a reply before the call, then inspects
// the recorded request, the returned variant or the exception. Failures are caught as
// UploadsApiException, the base of the family, and told apart by concrete type, code, status and
// detail. The tests without the fixture feed the Retry-After, body excerpt and grant readers
// directly, with no server involved.
class UploadsApiTest : public ApiFixture {
protected:
    FakeUploadStorage storage;
    // Members initialise in declaration order: the storage must exist before the routes that use
    // it, and the routes are in place before a test makes its first call.
    FakeUploadsState &uploads = installUploadsRoutes(server, storage);
    HttpUploadsApi api{server.baseUrl(), client, clock};
    // A fixed identifier lets the expected request body be written out in full.
    const QString id = QStringLiteral("0190f0e0-0000-7000-8000-000000000001");

    QCoro::Task<UploadCreateResult> create()
    {
        return api.createOrRecover(id, QStringLiteral("a.png"), QStringLiteral("image/png"), 42,
                                   QStringLiteral("message_attachment"), token);
    }
};

TEST_F(UploadsApiTest, CreateSendsTheContractHeadersAndOrderedBody)
{
    const auto result = test::waitFor(create());
    // The result is a variant, and get_if gives null when the server answered with a finished
    // attachment instead of a grant.
    const auto *issued = std::get_if<UploadGrantIssued>(&result);
    ASSERT_TRUE(issued);
    EXPECT_EQ(issued->upload.id, id);
    EXPECT_TRUE(issued->upload.uploadUrl.startsWith(storage.baseUrl().toString()));
    EXPECT_EQ(issued->upload.expiresAt, *parseIso8601(QStringLiteral("2099-01-01T00:00:00Z")));

    const auto request = server.lastRequest(QStringLiteral("/v1/uploads"));
    ASSERT_TRUE(request);
    // Compared as a list, so the order of these headers counts as well as their presence.
    EXPECT_EQ(headerOrder(*request, {"X-Quillora-Client-Contract", "Authorization",
                                     "Content-Type", "Accept"}),
              (QList<QByteArray>{"X-Quillora-Client-Contract", "Authorization", "Content-Type",
                                 "Accept"}));
    EXPECT_EQ(request->header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(request->header("X-Workspace-Id"), "w1");
    // The body is compared byte for byte, so key order, missing whitespace and the size being a
    // number rather than a string are all part of the check.
    EXPECT_EQ(request->body, "{\"attachmentId\":\"" + id.toUtf8()
                                 + "\",\"fileName\":\"a.png\",\"contentType\":\"image/png\","
                                   "\"size\":42,\"purpose\":\"message_attachment\"}");
}

TEST_F(UploadsApiTest, CreateGrantLeavesTheIdentifierOutAndRefusesARecoveredAnswer)
{
    // Content type comes before file name here, the reverse of createOrRecover. Both are strings,
    // so swapping them would still compile.
    const auto grant = test::waitFor(api.createGrant(QStringLiteral("text/plain"),
                                                     QStringLiteral("a.txt"), token, 3,
                                                     QStringLiteral("user_avatar")));
    // No identifier was sent, so this one comes from the server's answer.
    EXPECT_FALSE(grant.id.isEmpty());
    EXPECT_FALSE(server.lastRequest(QStringLiteral("/v1/uploads"))->json->contains("attachmentId"));

    // An answer holding only an attachment means the upload is already finished. createGrant can
    // return nothing but a grant, so it has to raise, and trying again would not help.
    server.respondNext(QStringLiteral("/v1/uploads"),
                       FakeResponse::json(Json{{"attachment", Json{{"id", "x"}}}}));
    const auto error = failureOf<UploadsApiException>(api.createGrant(
        QStringLiteral("text/plain"), QStringLiteral("a.txt"), token, 3));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("Загрузка уже завершена"));
    EXPECT_EQ(error->detail(), QStringLiteral("legacy grant caller received canonical lifecycle"));
    EXPECT_FALSE(error->retryable());
}

// One server reply together with everything the resulting exception must report.
struct ReplyCase {
    const char *name;
    bool complete; // the complete call, else create
    FakeResponse reply;
    // The concrete exception class, since every row is caught through the base class.
    std::type_index type;
    const char *message;
    std::optional<QString> code;
    bool retryable;
    // Empty for the specialised exceptions and for malformed 200 replies, even where the detail
    // text names an HTTP status.
    std::optional<int> status;
    const char *detail;
};

TEST_F(UploadsApiTest, RepliesFailInTheirOrderOfPrecedence)
{
    // The rows fix which rule wins. A 400 on create and a 404 or 409 on complete are decided by
    // status, even when the body says attachment_unavailable; a 401 needs no readable body.
    // Otherwise that code wins over the status, so a 500 carrying it is reported as HTTP 503 in
    // the detail. What remains becomes the base exception: 429 and 503 are retryable, 403 is not.
    // A 200 with an unusable body is retryable and has no status.
    const ReplyCase cases[] = {
        {"create 400 before unavailable", false,
         FakeResponse::error(400, QStringLiteral("attachment_unavailable")),
         typeid(UploadRefusedException), "Такой файл отправить нельзя",
         QStringLiteral("invalid_request"), false, std::nullopt, "POST /v1/uploads: HTTP 400"},
        {"complete 409 before unavailable", true,
         FakeResponse::error(409, QStringLiteral("attachment_unavailable")),
         typeid(UploadNotVerifiedException), "Файл не прошёл проверку", std::nullopt, true,
         std::nullopt, "complete failed with HTTP 409"},
        {"complete 404", true, FakeResponse::error(404, std::nullopt),
         typeid(UploadNotVerifiedException), "Файл не прошёл проверку", std::nullopt, true,
         std::nullopt, "complete failed with HTTP 404"},
        {"401 with any body", false, FakeResponse::text("nope", 401),
         typeid(UploadsSessionInvalidException), "Сессия истекла", std::nullopt, false,
         std::nullopt, "invalid_session (HTTP 401)"},
        {"unavailable with any status", true,
         FakeResponse::error(500, QStringLiteral("attachment_unavailable")),
         typeid(AttachmentsUnavailableException), "Вложения сейчас недоступны",
         QStringLiteral("attachment_unavailable"), false, std::nullopt,
         "attachment_unavailable (HTTP 503)"},
        {"503 without a code", false, FakeResponse::text("", 503), typeid(UploadsApiException),
         "Не удалось начать загрузку", std::nullopt, true, 503, "HTTP 503"},
        {"429 retryable", true, FakeResponse::error(429, QStringLiteral("slow_down")),
         typeid(UploadsApiException), "Не удалось завершить загрузку",
         QStringLiteral("slow_down"), true, 429, "HTTP 429 (slow_down)"},
        {"403 permanent", false, FakeResponse::error(403, QStringLiteral("forbidden")),
         typeid(UploadsApiException), "Не удалось начать загрузку", QStringLiteral("forbidden"),
         false, 403, "HTTP 403 (forbidden)"},
        {"200 array", false, FakeResponse::json(Json::array()), typeid(UploadsApiException),
         "Не удалось начать загрузку", std::nullopt, true, std::nullopt,
         "malformed response: response is not an object"},
        {"create without upload or attachment", false, FakeResponse::json(Json::object()),
         typeid(UploadsApiException), "Сервер вернул неполный ответ", std::nullopt, true,
         std::nullopt, "upload response without upload or attachment"},
        {"grant without an id", false, FakeResponse::json(Json{{"upload", Json{{"uploadUrl", "u"}}}}),
         typeid(UploadsApiException), "Сервер вернул неполный ответ", std::nullopt, true,
         std::nullopt, "upload grant without an id"},
        {"complete without an attachment", true, FakeResponse::json(Json{{"ok", true}}),
         typeid(UploadsApiException), "Сервер вернул неполный ответ", std::nullopt, true,
         std::nullopt, "complete response without an attachment"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Replies are queued under the route pattern, so the complete call is matched by the
        // literal :id and not by the real identifier.
        server.respondNext(c.complete ? QStringLiteral("/v1/uploads/:id/complete")
                                      : QStringLiteral("/v1/uploads"),
                           c.reply);
        const auto error = c.complete ? failureOf<UploadsApiException>(api.complete(id, token))
                                      : failureOf<UploadsApiException>(create());
        ASSERT_TRUE(error);
        // Catching by the base class would accept any member of the family, so the concrete type
        // is compared separately.
        EXPECT_EQ(caughtType, c.type);
        EXPECT_EQ(error->message(), QString::fromUtf8(c.message));
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(error->retryable(), c.retryable);
        EXPECT_EQ(error->statusCode(), c.status);
        EXPECT_EQ(error->detail(), QString::fromUtf8(c.detail));
        // The prefix stays the base class name for derived types too. The 401 row reads
        // "UploadsApiException: Сессия истекла (invalid_session (HTTP 401))".
        EXPECT_EQ(error->toString(), QStringLiteral("UploadsApiException: ") + error->message()
                                         + QStringLiteral(" (") + error->detail() + ')');
    }
}

TEST_F(UploadsApiTest, AnUnreachableServerIsRetryableWithoutACode)
{
    server.dropAll(QStringLiteral("/v1/uploads"));
    const auto error = failureOf<UploadsApiException>(create());
    ASSERT_TRUE(error);
    // Without an answer the message speaks of the connection, and the text about the failed create
    // moves to the front of the detail.
    EXPECT_EQ(error->message(), QStringLiteral("Нет соединения"));
    EXPECT_TRUE(error->detail().startsWith(QStringLiteral("Не удалось начать загрузку: ")));
    EXPECT_FALSE(error->code());
    EXPECT_TRUE(error->retryable());
}

TEST_F(UploadsApiTest, ReadsTheRetryAfterSpanOfAFailure)
{
    server.respondNext(QStringLiteral("/v1/uploads"),
                       FakeResponse::error(503, std::nullopt).withHeader("Retry-After", "120"));
    const auto error = failureOf<UploadsApiException>(create());
    ASSERT_TRUE(error);
    // A bare number in the header counts seconds, and the span is kept even though the reply has
    // no error code.
    EXPECT_EQ(error->retryAfter(), Duration(120s));
}

TEST(UploadsRetryAfter, ReadsSecondsAndIsoInstants)
{
    // Passing the current time in makes the spans computed from dates exact.
    const Instant now = *parseIso8601(QStringLiteral("2026-01-01T00:00:00Z"));
    // Seconds may be surrounded by spaces. A date becomes its distance from now, limited to
    // between zero and one day: 8 January is 7 days or 604,800 s ahead and is cut to 86,400 s,
    // while a past date gives zero. An HTTP style date, a negative number and an empty header give
    // no span at all, which differs from a span of zero.
    const struct {
        const char *header;
        std::optional<Duration> span;
    } cases[] = {
        {"120", Duration(120s)},
        {" 7 ", Duration(7s)},
        {"", std::nullopt},
        {"2026-01-08T00:00:00Z", Duration(86'400s)},
        {"2026-01-01T00:00:30Z", Duration(30s)},
        {"2025-12-31T00:00:00Z", Duration::zero()},
        {"Wed, 21 Oct 2026 07:28:00 GMT", std::nullopt},
        {"-5", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(uploadsRetryAfter(c.header, now), c.span);
    }
}

TEST(UploadsBodyExcerpt, TrimsCutsAndNamesWhatIsNotText)
{
    // Whitespace is trimmed first, so a blank body counts as empty.
    EXPECT_EQ(uploadsBodyExcerpt("  \n"), QStringLiteral("<empty>"));
    EXPECT_EQ(uploadsBodyExcerpt(" ok "), QStringLiteral("ok"));
    // The limit is 300 characters: 301 are cut to 300 plus an ellipsis, while exactly 300 stay
    // unmarked.
    EXPECT_EQ(uploadsBodyExcerpt(QByteArray(301, 'a')), QString(300, 'a') + QStringLiteral("…"));
    EXPECT_EQ(uploadsBodyExcerpt(QByteArray(300, 'a')), QString(300, 'a'));
    // These bytes are not valid UTF-8, so the excerpt gives their count instead of garbled text.
    // The explicit length of 2 sets that count.
    EXPECT_EQ(uploadsBodyExcerpt(QByteArray("\xff\xfe", 2)), QStringLiteral("<2 bytes>"));
}

TEST(UploadGrantTest, ReadsHeadersAndAnExpiryOrTheEpoch)
{
    const auto grant = UploadGrant::fromJson(parseJson(
        R"({"id":"a","uploadUrl":"https://s/x","headers":{"X-A":"1","X-N":2,"X-B":true}})"));
    // Numbers and booleans are turned into text, and the headers keep the order of the JSON
    // object.
    EXPECT_EQ(grant.headers, (QList<std::pair<QString, QString>>{{"X-A", "1"}, {"X-N", "2"}, {"X-B", "true"}}));
    // A missing expiry is not an error; the epoch stands for it, so code reading expiresAt must
    // not take that value for a real deadline.
    EXPECT_EQ(grant.expiresAt, Instant{});
    // An array in place of the headers object is tolerated, and the offset is applied: 01:00 at
    // +01:00 is midnight UTC.
    EXPECT_EQ(UploadGrant::fromJson(parseJson(
                  R"({"id":"a","uploadUrl":"u","headers":[],"expiresAt":"2026-01-01T01:00:00+01:00"})"))
                  .expiresAt,
              *parseIso8601(QStringLiteral("2026-01-01T00:00:00Z")));
    // An empty id is refused with the same text as a missing one in the reply table above.
    EXPECT_EQ(formatFailureOf([] { UploadGrant::fromJson(parseJson(R"({"id":"","uploadUrl":"u"})")); }),
              QStringLiteral("upload grant without an id"));
    // The id is valid here, so the failure names the URL.
    EXPECT_EQ(formatFailureOf([] { UploadGrant::fromJson(parseJson(R"({"id":"a"})")); }),
              QStringLiteral("upload grant without an upload URL"));
}

TEST_F(UploadsApiTest, AReplyWithBothUploadAndAttachmentIsAGrant)
{
    // The two halves carry different ids, g and a, so the check below shows which one was read.
    // The grant must win, otherwise a file still to be sent would be taken for finished.
    server.respondNext(QStringLiteral("/v1/uploads"),
                       FakeResponse::json(Json{{"upload", Json{{"id", "g"}, {"uploadUrl", "u"}}},
                                               {"attachment", Json{{"id", "a"}}}}));
    const auto result = test::waitFor(create());
    ASSERT_TRUE(std::holds_alternative<UploadGrantIssued>(result));
    EXPECT_EQ(std::get<UploadGrantIssued>(result).upload.id, QStringLiteral("g"));
}

} // namespace
} // namespace quillora::test
