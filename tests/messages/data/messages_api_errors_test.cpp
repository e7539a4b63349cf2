// How the messages client turns replies and transport failures into its failures: the class,
// the Russian text, the detail, the code, the retryable flag and the status.

#include "core/json/json.h"
#include "messages_fixture.h"

#include <typeindex>

using namespace quillora;
using namespace quillora::test;

namespace {

using Call = std::function<QCoro::Task<>()>;

// What a raised failure must look like. Rows may stop early: the fields they leave out stay empty,
// or false for the flag, and are compared as such.
struct Expected {
    // The exact class. A derived failure does not pass for its base, nor the base for a derived
    // one.
    std::type_index type;
    QString message;
    std::optional<QString> detail;
    std::optional<QString> code;
    // Rows for answers from the server leave this false; the transport failures are the ones that
    // expect true.
    bool retryable = false;
    // Set where the failure keeps the server's number, as in the plain fallback. Failures with a
    // class of their own leave it empty and name the status in the detail, if at all.
    std::optional<int> status;
};

// std::type_info cannot be copied, so it is wrapped in a type_index that a table row can store and
// compare.
template<typename E>
std::type_index typeOf()
{
    return std::type_index(typeid(E));
}

// Runs `call` and returns the failure it raised; fails the test when it raised nothing else.
std::optional<MessagesApiException> failureOf(const Call &call)
{
    try {
        test::waitFor(call());
    } catch (const MessagesApiException &error) {
        // The copy is a plain MessagesApiException even when a derived class was thrown. Texts and
        // flags survive but the class does not; expectFailure is the one to use for that.
        return error;
    }
    // FAIL() returns nothing and so cannot be used in a function with a result. The caller gets
    // nullopt and must assert on it before reading.
    ADD_FAILURE() << "no MessagesApiException";
    return std::nullopt;
}

// Runs the call and compares the class and all five values. Mismatches do not stop it, so one run
// reports all that differ in a row.
void expectFailure(const Call &call, const Expected &expected)
{
    // type_index has no empty state, so void stands for "nothing caught yet"; no exception can
    // have that type.
    std::type_index raised = typeOf<void>();
    try {
        test::waitFor(call());
        ADD_FAILURE() << "no failure";
        // Leaves before the class check, which would only report the same problem a second time.
        return;
    } catch (const MessagesApiException &error) {
        // typeid of a reference gives the class that was really thrown, although the handler names
        // the base.
        raised = std::type_index(typeid(error));
        EXPECT_EQ(error.message(), expected.message);
        EXPECT_EQ(error.detail(), expected.detail);
        EXPECT_EQ(error.code(), expected.code);
        EXPECT_EQ(error.retryable(), expected.retryable);
        EXPECT_EQ(error.status(), expected.status);
    }
    EXPECT_EQ(raised, expected.type) << raised.name();
}

QString repeated(QChar c, int count)
{
    return QString(count, c);
}

// One chat with one message by u1, plus a ready call for each operation. The helpers only build a
// function; the request is made when it is invoked, so a test can first queue the reply it should
// meet.
class MessagesApiErrors : public MessagesFixture {
protected:
    void SetUp() override
    {
        state.addChat(QStringLiteral("c1"), {QStringLiteral("u1"), QStringLiteral("u2")});
        state.addText(QStringLiteral("c1"), QStringLiteral("u1"), QStringLiteral("hi"),
                      QStringLiteral("m1"));
    }

    // The lambdas capture the fixture and read these and the token when they run, so they must not
    // outlive the test.
    const QString c1 = QStringLiteral("c1");
    const QString m1 = QStringLiteral("m1");

    Call history() { return [this]() -> QCoro::Task<> { co_await api.history({.chatId = c1}, token); }; }
    // A 400 to this call means that the missed events cannot be replayed. It gets a class of its
    // own, with the trimmed body as the detail.
    Call sync()
    {
        return [this]() -> QCoro::Task<> { co_await api.sync(c1, QStringLiteral("ev:0"), token); };
    }
    // m1 belongs to u1, so the server itself would answer; the refusals in the tables come from
    // queued replies.
    Call receipts()
    {
        return [this]() -> QCoro::Task<> { co_await api.receiptSummary(c1, m1, token); };
    }
    // Used for the numeric code: {"code":42} must turn into the text "42" and not be lost or
    // refused.
    Call pinned()
    {
        return [this]() -> QCoro::Task<> { co_await api.pinnedMessages(c1, std::nullopt, token); };
    }
    Call search()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.search({.chatId = c1, .query = QStringLiteral("hi")}, token);
        };
    }
    // No reply is given, yet reply_not_found still raises the reply failure: the client goes by
    // what the server answers, not by what it sent.
    Call sendText()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.sendText({.chatId = c1, .id = "x", .text = "t"}, token);
        };
    }
    // Takes the same values as sendText. The two differ in the wording for a missing message:
    // "create response" here, "send response" there.
    Call sendTextCanonical()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.sendTextCanonical({.chatId = c1, .id = "x", .text = "t"}, token);
        };
    }
    // reply_not_found counts as a lost reply with 404 only. With 409 the same code falls back to
    // the plain GIF failure.
    Call sendGif()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.sendGifCanonical(
                {.chatId = c1, .id = "x", .provider = "tenor", .assetId = "g", .replyToMessageId = m1},
                token);
        };
    }
    // The 413 failure has a text of its own and no detail, but keeps both code and status.
    Call sendSnippet()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.sendSnippetCanonical(
                {.chatId = c1, .id = "x", .snippet = {"t", "c", "s"}}, token);
        };
    }
    // Attachment "a" is not known to the fake server, which does not matter while the replies are
    // queued. Its code has a class with 404, while 410 gives the plain failure.
    Call sendAttachment()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.sendAttachment(
                {.chatId = c1, .id = "x", .attachmentId = "a", .contentType = "file"}, token);
        };
    }
    Call sendAttachmentCanonical()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.sendAttachmentCanonical({.chatId = c1,
                                                  .id = "x",
                                                  .attachmentId = "a",
                                                  .contentType = "file",
                                                  .replyToMessageId = m1},
                                                 token);
        };
    }
    Call forward()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.forward({.destinationChatId = c1,
                                  .id = "x",
                                  .mode = ForwardMode::Copy,
                                  .sourceMessageId = m1},
                                 token);
        };
    }
    Call forwardCanonical()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.forwardCanonical({.destinationChatId = c1,
                                           .id = "x",
                                           .mode = ForwardMode::Copy,
                                           .sourceMessageId = m1},
                                          token);
        };
    }
    // Revision 1 is the message's real one, so a conflict with this call can come only from a
    // queued reply.
    Call edit()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.edit(
                {.chatId = c1, .messageId = m1, .editId = "e", .expectedRevision = 1, .text = "t"},
                token);
        };
    }
    Call remove()
    {
        return [this]() -> QCoro::Task<> { co_await api.deleteMessage(c1, m1, token); };
    }
    Call setReaction()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.setReaction(c1, m1, QStringLiteral("👍"), token);
        };
    }
    // Also used for a body of the bytes FF FE FD, which is not UTF-8: the detail then gives its
    // size, "<3 bytes>", instead of garbled text.
    Call clearReaction()
    {
        return [this]() -> QCoro::Task<> { co_await api.clearReaction(c1, m1, token); };
    }
    // Needs a JSON body even on success, so a 204 is a failure here, while unpin accepts it.
    Call pin()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.pin({.chatId = c1, .messageId = m1, .commandId = "cmd"}, token);
        };
    }
    Call unpin()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.unpin({.chatId = c1, .messageId = m1, .commandId = "cmd"}, token);
        };
    }
    // A 409 means "ahead" only when it brings availableSequence: with 41 the detail reads
    // "sequence_ahead (available: 41)", and without a number it is a plain failure, even with the
    // right code.
    Call markRead()
    {
        return [this]() -> QCoro::Task<> { co_await api.markRead(c1, 5, token); };
    }
    // availableSequence alone is enough for "ahead", with no code at all. A 404 without an error
    // code means that the route does not exist, while 404 with chat_not_found stays a plain
    // failure.
    Call markDelivered()
    {
        return [this]() -> QCoro::Task<> { co_await api.markDelivered(c1, 5, token); };
    }
};

// Makes the body {"error":{"code":"…"}}, the form that the plain failures quote in their details.
FakeResponse errorReply(int status, const char *code)
{
    return FakeResponse::error(status, QString::fromLatin1(code));
}

// Each row queues one answer and makes one call, so the mapping is tested without bringing the
// server into the matching state.
TEST_F(MessagesApiErrors, StatusAndCodeGiveTheFailure)
{
    struct Case {
        const char *name;
        Call call;
        FakeResponse reply;
        Expected expected;
    };
    const QString gone = QStringLiteral("Сообщение не найдено");
    const QString http404 = QStringLiteral("HTTP 404");
    // Shared by several replies, and its values are fixed: a 409 message_deleted on an edit also
    // reads as HTTP 404 and message_not_found, so callers see one kind of "gone".
    const Expected goneFailure{typeOf<MessagesGoneException>(), gone, http404,
                               QStringLiteral("message_not_found")};
    // Also expected for 403 message_edit_forbidden. The detail still says 409 and the code
    // message_not_editable.
    const Expected editRefused{typeOf<MessagesEditRefusedException>(),
                               QStringLiteral("Это сообщение нельзя изменить"),
                               QStringLiteral("HTTP 409"), QStringLiteral("message_not_editable")};
    // One failure for three codes and both statuses, which is why the detail names 409 and 422
    // together.
    const Expected reactionRefused{typeOf<MessagesReactionRefusedException>(),
                                   QStringLiteral("На это сообщение нельзя поставить реакцию"),
                                   QStringLiteral("HTTP 409/422"),
                                   QStringLiteral("message_not_reactable")};
    // The server's code is in the detail here, and the failure's own code is the more general
    // not_found.
    const Expected replyGone{typeOf<MessagesReplyGoneException>(),
                             QStringLiteral("Сообщение, на которое вы отвечаете, недоступно"),
                             QStringLiteral("reply_not_found"), QStringLiteral("not_found")};

    // Codes count per operation and mostly together with the status. One exception is rate_limited
    // in search, which wins even with a 400 and then reports 429. A pair that an operation does
    // not know gives the plain class with that operation's text, the detail "HTTP <status>:
    // <body>", the server's code and the status.
    const Case cases[] = {
        // A 401 that reaches the common decoding, whatever its body.
        {"history 401", history(), errorReply(401, "anything"),
         {typeOf<MessagesSessionInvalidException>(), QStringLiteral("Сессия истекла"),
          QStringLiteral("invalid_session (HTTP 401)")}},
        {"edit 401 without a body", edit(), FakeResponse::noContent(401),
         {typeOf<MessagesSessionInvalidException>(), QStringLiteral("Сессия истекла"),
          QStringLiteral("invalid_session (HTTP 401)")}},
        {"sync 400", sync(), FakeResponse::text("  cursor too old \n", 400),
         {typeOf<MessagesRecoveryImpossibleException>(),
          QStringLiteral("Не удалось догнать пропущенное"), QStringLiteral("cursor too old")}},
        {"receipts of a gone message", receipts(), errorReply(404, "message_not_found"),
         goneFailure},
        {"receipts in a gone chat", receipts(), errorReply(404, "chat_not_found"), goneFailure},
        {"receipts of someone else's message", receipts(),
         errorReply(403, "receipt_summary_forbidden"),
         {typeOf<MessagesApiException>(),
          QStringLiteral("Это можно посмотреть только у своих сообщений"),
          QStringLiteral("receipt_summary_forbidden")}},
        {"search in a gone chat", search(), errorReply(404, "chat_not_found"), goneFailure},
        {"search with a stale cursor", search(), errorReply(400, "invalid_cursor"),
         {typeOf<MessagesSearchCursorException>(), QStringLiteral("Продолжение поиска устарело"),
          QStringLiteral("HTTP 400"), QStringLiteral("invalid_cursor")}},
        {"search too often, whatever the status", search(), errorReply(400, "rate_limited"),
         {typeOf<MessagesSearchTooOftenException>(),
          QStringLiteral("Слишком часто. Попробуйте через несколько секунд"),
          QStringLiteral("HTTP 429"), QStringLiteral("rate_limited")}},
        {"text reply gone", sendText(), errorReply(404, "reply_not_found"), replyGone},
        {"canonical text reply gone", sendTextCanonical(), errorReply(404, "reply_not_found"),
         replyGone},
        {"GIF reply gone", sendGif(), errorReply(404, "reply_not_found"), replyGone},
        {"GIF reply code with 409 is plain", sendGif(), errorReply(409, "reply_not_found"),
         {typeOf<MessagesApiException>(), QStringLiteral("GIF не отправлен"),
          QStringLiteral(R"(HTTP 409: {"error":{"code":"reply_not_found"}})"),
          QStringLiteral("reply_not_found"), false, 409}},
        {"snippet reply gone", sendSnippet(), errorReply(404, "reply_not_found"), replyGone},
        {"snippet too large", sendSnippet(), errorReply(413, "snippet_source_too_large"),
         {typeOf<MessagesApiException>(), QStringLiteral("Код слишком большой — не больше 64 КБ"),
          std::nullopt, QStringLiteral("snippet_source_too_large"), false, 413}},
        {"attachment gone", sendAttachment(), errorReply(404, "attachment_not_found"),
         {typeOf<MessagesAttachmentGoneException>(), QStringLiteral("Файл больше недоступен"),
          http404, QStringLiteral("attachment_not_found")}},
        {"attachment code with 410 is plain", sendAttachment(),
         errorReply(410, "attachment_not_found"),
         {typeOf<MessagesApiException>(), QStringLiteral("Файл не отправлен"),
          QStringLiteral(R"(HTTP 410: {"error":{"code":"attachment_not_found"}})"),
          QStringLiteral("attachment_not_found"), false, 410}},
        {"attachment reply gone", sendAttachmentCanonical(), errorReply(404, "reply_not_found"),
         replyGone},
        {"forward source gone", forward(), errorReply(404, "source_message_not_found"),
         {typeOf<MessagesForwardSourceGoneException>(),
          QStringLiteral("Исходное сообщение недоступно"), http404,
          QStringLiteral("source_message_not_found")}},
        {"forward mode refused", forwardCanonical(), errorReply(403, "forward_mode_not_allowed"),
         {typeOf<MessagesForwardModeRefusedException>(), QStringLiteral("Так переслать нельзя"),
          QStringLiteral("HTTP 403"), QStringLiteral("forward_mode_not_allowed")}},
        {"not forwardable", forward(), errorReply(409, "message_not_forwardable"),
         {typeOf<MessagesNotForwardableException>(),
          QStringLiteral("Это сообщение нельзя переслать"), QStringLiteral("HTTP 409"),
          QStringLiteral("message_not_forwardable")}},
        {"edit of a gone message", edit(), errorReply(404, "message_not_found"), goneFailure},
        {"edit in a gone chat", edit(), errorReply(404, "chat_not_found"), goneFailure},
        {"edit of a deleted message", edit(), errorReply(409, "message_deleted"), goneFailure},
        {"edit window over", edit(), errorReply(409, "message_edit_window_expired"),
         {typeOf<MessagesEditWindowExpiredException>(),
          QStringLiteral("Прошло слишком много времени, сообщение уже не изменить"),
          QStringLiteral("HTTP 409"), QStringLiteral("message_edit_window_expired")}},
        {"edit not editable", edit(), errorReply(409, "message_not_editable"), editRefused},
        {"edit forbidden", edit(), errorReply(403, "message_edit_forbidden"), editRefused},
        {"delete of a gone message", remove(), errorReply(404, "message_not_found"), goneFailure},
        {"delete forbidden", remove(), errorReply(403, "message_delete_forbidden"),
         {typeOf<MessagesDeleteForbiddenException>(),
          QStringLiteral("Это сообщение нельзя удалить"), QStringLiteral("HTTP 403"),
          QStringLiteral("message_delete_forbidden")}},
        {"reaction on a deleted message", setReaction(), errorReply(409, "message_deleted"),
         goneFailure},
        {"reaction not allowed", setReaction(), errorReply(422, "reaction_not_allowed"),
         reactionRefused},
        {"reaction not reactable", setReaction(), errorReply(409, "message_not_reactable"),
         reactionRefused},
        {"clearing an invalid reaction", clearReaction(), errorReply(422, "invalid_reaction"),
         reactionRefused},
        {"read ahead", markRead(),
         FakeResponse::errorJson(409, Json{{"code", "sequence_ahead"}, {"availableSequence", 41}}),
         {typeOf<MessagesReadAheadException>(),
          QStringLiteral("Отметка о прочтении опережает историю"),
          QStringLiteral("sequence_ahead (available: 41)")}},
        {"read 409 without a sequence", markRead(), errorReply(409, "sequence_ahead"),
         {typeOf<MessagesApiException>(), QStringLiteral("Не удалось отметить прочитанным"),
          QStringLiteral(R"(HTTP 409: {"error":{"code":"sequence_ahead"}})"),
          QStringLiteral("sequence_ahead"), false, 409}},
        {"delivered ahead", markDelivered(),
         FakeResponse::errorJson(409, Json{{"availableSequence", 3}}),
         {typeOf<MessagesReadAheadException>(),
          QStringLiteral("Отметка о прочтении опережает историю"),
          QStringLiteral("sequence_ahead (available: 3)")}},
        {"delivered without a route", markDelivered(), FakeResponse::noContent(404),
         {typeOf<MessagesReadUnsupportedException>(),
          QStringLiteral("Сервер не принимает отметки о прочтении"),
          QStringLiteral("route not found")}},
        {"read without a route", markRead(), FakeResponse::text("Not Found", 404),
         {typeOf<MessagesReadUnsupportedException>(),
          QStringLiteral("Сервер не принимает отметки о прочтении"),
          QStringLiteral("route not found")}},
        {"delivered in a gone chat", markDelivered(), errorReply(404, "chat_not_found"),
         {typeOf<MessagesApiException>(), QStringLiteral("Не удалось отметить доставленным"),
          QStringLiteral(R"(HTTP 404: {"error":{"code":"chat_not_found"}})"),
          QStringLiteral("chat_not_found"), false, 404}},
        {"a numeric code", pinned(), FakeResponse::errorJson(500, Json{{"code", 42}}),
         {typeOf<MessagesApiException>(), QStringLiteral("Не удалось загрузить закреплённые"),
          QStringLiteral(R"(HTTP 500: {"error":{"code":42}})"), QStringLiteral("42"), false,
          500}},
        {"204 is a failure", pin(), FakeResponse::noContent(204),
         {typeOf<MessagesApiException>(), QStringLiteral("Не удалось закрепить сообщение"),
          QStringLiteral("HTTP 204: <empty>"), std::nullopt, false, 204}},
        {"unpin refused", unpin(), errorReply(409, "message_not_pinned"),
         {typeOf<MessagesApiException>(), QStringLiteral("Не удалось открепить сообщение"),
          QStringLiteral(R"(HTTP 409: {"error":{"code":"message_not_pinned"}})"),
          QStringLiteral("message_not_pinned"), false, 409}},
        {"unpin 401", unpin(), errorReply(401, "invalid_session"),
         {typeOf<MessagesSessionInvalidException>(), QStringLiteral("Сессия истекла"),
          QStringLiteral("invalid_session (HTTP 401)")}},
        {"a body that is not UTF-8", clearReaction(),
         FakeResponse::text(QByteArray("\xff\xfe\xfd", 3), 500),
         {typeOf<MessagesApiException>(), QStringLiteral("Реакция не снята"),
          QStringLiteral("HTTP 500: <3 bytes>"), std::nullopt, false, 500}},
        {"200 with an array", history(), FakeResponse::text("[]", 200, "application/json"),
         {typeOf<MessagesApiException>(), QStringLiteral("Не удалось загрузить сообщения"),
          QStringLiteral("malformed response: response is not an object")}},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The pattern matches whatever path the row's call uses, and the reply is queued right
        // before the one request that takes it.
        server.respondNext(QStringLiteral("/*"), c.reply);
        expectFailure(c.call, c.expected);
    }

    // A success status without any body is no JSON at all: the parser's complaint follows.
    server.respondNext(QStringLiteral("/*"), FakeResponse::text("", 201));
    // The wording after the prefix belongs to the JSON parser, so this reply cannot be a table row
    // with an exact detail.
    const auto failure = failureOf(sendTextCanonical());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("Сообщение не отправлено"));
    EXPECT_TRUE(failure->detail()->startsWith(QStringLiteral("malformed response: ")));
    // The request did reach the server and may have been carried out, so it is not offered for a
    // repeat.
    EXPECT_FALSE(failure->retryable());
}

// These replies are valid JSON with a success status but lack the part the client needs. All share
// one text for the user, and the detail tells them apart.
TEST_F(MessagesApiErrors, IncompleteRepliesNameWhatIsMissing)
{
    struct Case {
        const char *name;
        Call call;
        Json reply;
        QString detail;
    };
    // Has a message with an id and a chat, so it passes the "without a message" check and fails
    // one step later, in the reader of the message itself.
    const Json noContent = Json{{"message", Json{{"id", "m9"}, {"chatId", "c1"}}}};
    // A member of the wrong kind counts as missing here: "message" as the string "m9" is no
    // message, and lastDeliveredSequence as the string "7" is not converted to a number.
    const Case cases[] = {
        {"canonical create", sendTextCanonical(), Json::object(),
         QStringLiteral("create response without a message")},
        {"GIF create", sendGif(), Json{{"message", "m9"}},
         QStringLiteral("create response without a message")},
        {"direct send", sendText(), Json::object(),
         QStringLiteral("send response without a message")},
        {"direct attachment send", sendAttachment(), Json::object(),
         QStringLiteral("send response without a message")},
        {"canonical forward", forwardCanonical(), Json::object(),
         QStringLiteral("create response without a message")},
        {"direct forward", forward(), Json::object(),
         QStringLiteral("forward response without a message")},
        {"edit", edit(), Json::object(), QStringLiteral("edit response without a message")},
        {"delete", remove(), Json::object(), QStringLiteral("delete response without a message")},
        {"read", markRead(), Json::object(), QStringLiteral("read response without a readState")},
        {"delivered", markDelivered(), Json{{"deliveryState", Json{{"lastDeliveredSequence", "7"}}}},
         QStringLiteral("delivered response without a lastDeliveredSequence")},
        {"receipts", receipts(), Json::object(),
         QStringLiteral("receipts response without a receiptSummary")},
        {"reaction", setReaction(), Json{{"reaction", "👍"}},
         QStringLiteral("reaction response without a reaction")},
        {"message reader", sendText(), noContent, QStringLiteral("message without content")},
        {"history reader", history(), Json::object(),
         QStringLiteral("history response without messages")},
        {"sync reader", sync(), Json{{"events", Json::array()}},
         QStringLiteral("recovery response without events or cursor")},
        {"search reader", search(), Json{{"results", 1}},
         QStringLiteral("search response without results")},
        {"read-state reader", markRead(), Json{{"readState", Json::object()}},
         QStringLiteral("read state without a chatId")},
        {"receipt reader", receipts(), Json{{"receiptSummary", Json{{"messageId", "m1"}}}},
         QStringLiteral("receipt summary without recipients")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.respondNext(QStringLiteral("/*"), FakeResponse::json(c.reply));
        // Code and status are expected to be empty: the server reported no error, so there is
        // nothing to pass on.
        expectFailure(c.call, {typeOf<MessagesApiException>(),
                               QStringLiteral("Сервер вернул неполный ответ"), c.detail});
    }
}

TEST_F(MessagesApiErrors, ExcerptIsTrimmedAndCutAfter300Characters)
{
    struct Case {
        QString body;
        QString excerpt;
    };
    // The first body has 305 characters, and trimming leaves 300, so nothing is cut. Its letters
    // take 600 bytes, which shows that the limit counts characters. At 301 the first 300 stay and
    // an ellipsis is added. Blanks alone become "<empty>".
    const Case cases[] = {
        {QStringLiteral("  \n") + repeated(u'я', 300) + QStringLiteral(" \t"), repeated(u'я', 300)},
        {repeated(u'x', 301), repeated(u'x', 300) + QChar(0x2026)},
        {QStringLiteral(" \n "), QStringLiteral("<empty>")},
    };
    for (const auto &c : cases) {
        // History has no special meaning for 502, so the plain failure is raised and the body ends
        // up in its detail.
        server.respondNext(QStringLiteral("/*"), FakeResponse::text(c.body.toUtf8(), 502));
        const auto failure = failureOf(history());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->detail(), QStringLiteral("HTTP 502: ") + c.excerpt);
    }
}

TEST_F(MessagesApiErrors, TransportFailuresAreRetryableWithoutCodeOrStatus)
{
    // The server takes the request but does not answer it, which leaves the client waiting for its
    // timeout.
    server.hold(QStringLiteral("/v1/chats/c1/messages"));
    // A QCoro task starts running when it is called, so the request is already on its way before
    // anything awaits it.
    auto timedOut = api.history({.chatId = c1}, token);
    // The request has to be in flight before the clock moves, or the advance could pass before its
    // timeout has begun.
    ASSERT_TRUE(server.waitForHeld(1));
    // The fixture's clock jumps by exactly the client's limit, so the test need not wait 20 real
    // seconds.
    clock.advance(std::chrono::seconds(20));
    // A task cannot be copied, so the running one is moved into the wrapper, which may therefore
    // be invoked once only. The user sees the general text, and the operation's own text moves
    // into the detail.
    expectFailure([&]() -> QCoro::Task<> { co_await std::move(timedOut); },
                  {typeOf<MessagesApiException>(), QStringLiteral("Нет соединения"),
                   QStringLiteral("Не удалось загрузить сообщения: request timed out after 20s"),
                   std::nullopt, true});
    // Lifts the hold so that it cannot affect the second half of the test.
    server.clearFaults();

    server.dropAll(QStringLiteral("/v1/chats/c1/messages/m1/pin"));
    // Losing the connection gives the same class and text as a timeout; only the end of the detail
    // differs. No answer came, so there is no code or status.
    expectFailure(pin(), {typeOf<MessagesApiException>(), QStringLiteral("Нет соединения"),
                          QStringLiteral("Не удалось закрепить сообщение: network request failed"),
                          std::nullopt, true});
}

TEST_F(MessagesApiErrors, EditConflictCarriesTheServersRevision)
{
    // From the fake server's own state: the message is at revision 1.
    try {
        // The edit claims to be based on revision 0 while the message is at 1, so the server
        // refuses it and reports the 1.
        test::waitFor(api.edit(
            {.chatId = c1, .messageId = m1, .editId = "e1", .expectedRevision = 0, .text = "t"},
            token));
        FAIL();
    } catch (const MessagesEditConflictException &error) {
        EXPECT_EQ(error.currentRevision(), 1);
        EXPECT_EQ(error.message(), QStringLiteral("Сообщение уже изменили"));
        EXPECT_EQ(error.code(), QStringLiteral("message_edit_conflict"));
        EXPECT_EQ(error.detail(), QStringLiteral("HTTP 409"));
    }

    // This edit names the right revision and would succeed; the queued reply takes the place of
    // the server's own answer.
    server.respondNext(QStringLiteral("/*"), errorReply(409, "message_edit_conflict"));
    try {
        test::waitFor(api.edit(
            {.chatId = c1, .messageId = m1, .editId = "e2", .expectedRevision = 1, .text = "t"},
            token));
        FAIL();
    } catch (const MessagesEditConflictException &error) {
        // A conflict without a revision is still a conflict. The unknown number stays empty
        // instead of becoming 0, which would look like a real revision.
        EXPECT_EQ(error.currentRevision(), std::nullopt);
    }

    // The read-ahead failure from the server's state too.
    try {
        test::waitFor(api.markRead(c1, 99, token));
        FAIL();
    } catch (const MessagesReadAheadException &error) {
        // The chat holds one message, so reading up to 99 is ahead and the highest sequence on
        // offer is 1.
        EXPECT_EQ(error.availableSequence(), 1);
    }
}

TEST_F(MessagesApiErrors, TextForm)
{
    // The prefix is the base class's name even for a derived failure, and the detail follows in
    // brackets.
    EXPECT_EQ(MessagesGoneException().toString(),
              QStringLiteral("MessagesApiException: Сообщение не найдено (HTTP 404)"));
    // This failure has no detail, so the brackets are left out; the status 413 is not shown in
    // their place.
    EXPECT_EQ(messagesSnippetTooLarge(413).toString(),
              QStringLiteral("MessagesApiException: Код слишком большой — не больше 64 КБ"));
    // what() must give the same text as UTF-8, so that the Russian stays readable where only
    // std::exception is known.
    EXPECT_STREQ(MessagesGoneException().what(),
                 "MessagesApiException: Сообщение не найдено (HTTP 404)");
}

// A member that is present with the wrong type is an error even when it may be absent. The detail
// names the member, the type wanted and the type found.
TEST_F(MessagesApiErrors, ValuesOfTheWrongTypeAreIncompleteReplies)
{
    struct Case {
        const char *name;
        Call call;
        Json reply;
        QString detail;
    };
    // Complete apart from clientId, so the reader gets past id, chat and content and the number 5
    // is what it must object to.
    const Json message{{"id", "m9"}, {"chatId", "c1"}, {"clientId", 5},
                       {"content", Json{{"type", "text"}, {"data", Json{{"text", "hi"}}}}}};
    // The members each reply needs are in place, such as an empty messages array for history;
    // otherwise the complaint would be about a missing part and not the wrong type.
    const Case cases[] = {
        {"history", history(), Json{{"messages", Json::array()}, {"olderCursor", 5}},
         QStringLiteral("olderCursor must be a string, not number")},
        {"sync", sync(), Json{{"events", Json::array()}, {"nextCursor", "ev:1"}, {"hasMore", "yes"}},
         QStringLiteral("hasMore must be a boolean, not string")},
        {"search", search(),
         Json{{"results", {Json{{"messageId", "m1"}, {"chatId", "c1"}, {"senderId", 42}}}}},
         QStringLiteral("senderId must be a string, not number")},
        {"send", sendText(), Json{{"message", message}},
         QStringLiteral("clientId must be a string, not number")},
        {"pin", pin(),
         Json{{"pin", Json{{"messageId", "m1"}, {"chatId", "c1"}, {"preview", 3}}}},
         QStringLiteral("preview must be a string, not number")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.respondNext(QStringLiteral("/*"), FakeResponse::json(c.reply));
        expectFailure(c.call, {typeOf<MessagesApiException>(),
                               QStringLiteral("Сервер вернул неполный ответ"), c.detail});
    }
}

TEST_F(MessagesApiErrors, LinkPreviewNeverFails)
{
    state.addLinkPreview(QStringLiteral("https://example.com/"), QStringLiteral("Example"));
    const QUrl url(QStringLiteral("https://example.com/"));
    // Shows that a preview exists for this address, so the empty results that follow come from the
    // faults and not from missing data.
    EXPECT_TRUE(test::waitFor(api.previewLink(url, token)));

    // The other calls raise the session failure on a 401. A preview is only an extra, so here it
    // just stays empty.
    server.respondNext(QStringLiteral("/*"), errorReply(401, "invalid_session"));
    EXPECT_FALSE(test::waitFor(api.previewLink(url, token)));
    server.dropAll(QStringLiteral("/*"));
    EXPECT_FALSE(test::waitFor(api.previewLink(url, token)));
    // The drop applies until it is cleared, and the replies queued next could not arrive through
    // it.
    server.clearFaults();
    server.respondNext(QStringLiteral("/*"), FakeResponse::text("<html>", 200));
    EXPECT_FALSE(test::waitFor(api.previewLink(url, token)));
    // Well-formed JSON with a preview object in it, but one that holds only an ftp address, is not
    // accepted as a preview.
    server.respondNext(QStringLiteral("/*"),
                       FakeResponse::json(Json{{"preview", Json{{"url", "ftp://x"}}}}));
    EXPECT_FALSE(test::waitFor(api.previewLink(url, token)));
    // No reply is queued this time: the server itself answers for an address it has no preview
    // for.
    EXPECT_FALSE(test::waitFor(api.previewLink(QUrl(QStringLiteral("https://unknown.example/")),
                                               token)));
}

TEST_F(MessagesApiErrors, UnpinAcceptsEverySuccessAndPinMayAnswerNothing)
{
    // Three kinds of success: no body with 204, an empty object with 200, and an empty body with
    // 202. The client has nothing to read from any of them.
    for (const FakeResponse &reply :
         {FakeResponse::noContent(204), FakeResponse::json(Json::object(), 200),
          FakeResponse::text("", 202)}) {
        server.respondNext(QStringLiteral("/*"), reply);
        // The first brackets build the call and the second run it. The temporary function lives to
        // the end of the whole expression, so the coroutine can use its capture during the wait.
        EXPECT_NO_THROW(test::waitFor(unpin()()));
    }
    server.respondNext(QStringLiteral("/*"), FakeResponse::json(Json::object()));
    // Without a "pin" member the result is empty and nothing is thrown, unlike the incomplete
    // replies of the other operations.
    EXPECT_FALSE(test::waitFor(api.pin({.chatId = c1, .messageId = m1, .commandId = "cmd"}, token)));
    // A numeric messageId makes the pin unusable and gives an empty result, while a preview of the
    // wrong type in an otherwise good pin raises a failure.
    server.respondNext(QStringLiteral("/*"), FakeResponse::json(Json{{"pin", Json{{"messageId", 1}}}}));
    EXPECT_FALSE(test::waitFor(api.pin({.chatId = c1, .messageId = m1, .commandId = "cmd"}, token)));
}

TEST_F(MessagesApiErrors, TheFakeServerRefusesWhatTheRealOneRefuses)
{
    // A few failures straight from the server's state, not from switches.
    state.addChat(QStringLiteral("c3"), {QStringLiteral("u2")});
    // A message that u1 can see but did not write, for the edit, delete and receipt rows.
    state.addText(QStringLiteral("c1"), QStringLiteral("u2"), QStringLiteral("theirs"),
                  QStringLiteral("m2"));
    // Only the class is compared; the texts of these failures are checked in the table of queued
    // replies.
    struct Case {
        const char *name;
        Call call;
        std::type_index type;
    };
    const Case cases[] = {
        {"not a member", [this]() -> QCoro::Task<> {
             // Only u2 is in c3. To an outsider the chat looks gone rather than forbidden.
             co_await api.search({.chatId = QStringLiteral("c3"), .query = "hi"}, token);
         }, typeOf<MessagesGoneException>()},
        {"edit of someone else's message", [this]() -> QCoro::Task<> {
             // The revision is right, so the refusal can only be about who wrote the message.
             co_await api.edit({.chatId = c1,
                                .messageId = "m2",
                                .editId = "e",
                                .expectedRevision = 1,
                                .text = "t"},
                               token);
         }, typeOf<MessagesEditRefusedException>()},
        {"delete of someone else's message", [this]() -> QCoro::Task<> {
             co_await api.deleteMessage(c1, QStringLiteral("m2"), token);
         }, typeOf<MessagesDeleteForbiddenException>()},
        {"reaction outside the catalogue", [this]() -> QCoro::Task<> {
             co_await api.setReaction(c1, m1, QStringLiteral("🦄"), token);
         }, typeOf<MessagesReactionRefusedException>()},
        {"reply to nothing", [this]() -> QCoro::Task<> {
             co_await api.sendText(
                 {.chatId = c1, .id = "k", .text = "t", .replyToMessageId = "nope"}, token);
         }, typeOf<MessagesReplyGoneException>()},
        {"attachment never uploaded", [this]() -> QCoro::Task<> {
             co_await api.sendAttachmentCanonical(
                 {.chatId = c1, .id = "k2", .attachmentId = "zz", .contentType = "image"}, token);
         }, typeOf<MessagesAttachmentGoneException>()},
        {"forward of an unknown message", [this]() -> QCoro::Task<> {
             co_await api.forwardCanonical({.destinationChatId = c1,
                                            .id = "k3",
                                            .mode = ForwardMode::Copy,
                                            .sourceMessageId = "nope"},
                                           token);
         }, typeOf<MessagesForwardSourceGoneException>()},
        {"receipts of someone else's message", [this]() -> QCoro::Task<> {
             // This refusal has a text of its own but no class of its own, so exactly the base
             // class is expected.
             co_await api.receiptSummary(c1, QStringLiteral("m2"), token);
         }, typeOf<MessagesApiException>()},
        {"a revoked session", [this]() -> QCoro::Task<> {
             // Has to be the last row: it ends the session that the other rows use.
             state.revokeSession(token);
             co_await api.history({.chatId = c1}, token);
         }, typeOf<MessagesSessionInvalidException>()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            test::waitFor(c.call());
            // Unlike FAIL(), this lets the remaining rows run.
            ADD_FAILURE() << "no failure";
        } catch (const MessagesApiException &error) {
            EXPECT_EQ(std::type_index(typeid(error)), c.type) << error.what();
        }
    }
}

} // namespace
