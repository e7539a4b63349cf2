// Every endpoint of the messages client as the server sees it: method, encoded path, query in
// order, headers and the body's members in order.

#include "fake_server_auth.h"
#include "messages_fixture.h"

#include <QUrl>

using namespace quillora;
using namespace quillora::test;

namespace {

const QString kChat = QStringLiteral("c/1 ü"); // one path segment whatever it holds
// The slash becomes %2F, the space %20, and ü, two bytes in UTF-8, becomes %C3%BC. A bare slash
// would split the id into two segments and address another route.
const QByteArray kChatSegment = "c%2F1%20%C3%BC";
const QString kOwn = QStringLiteral("m?2/#"); // a message id is one segment too
// A bare "?" would start the query and a bare "#" the fragment, so each must arrive as %3F and %23
// for the whole id to reach the server.
const QByteArray kOwnSegment = "m%3F2%2F%23";

// One row of the table: a client call and the single request it must put on the wire.
struct EndpointCase {
    const char *name;
    // Nothing is sent while the table is built. The loop invokes this, so the request lands in a
    // log that has just been cleared.
    std::function<QCoro::Task<>()> call;
    QByteArray method;
    QByteArray rawPath;
    // Compared as an ordered list of decoded pairs, so the same parameters in another order fail
    // the row.
    QueryList query;
    // nullptr also means that no Content-Type header may be sent, while a string is compared byte
    // for byte.
    const char *body; // compact JSON, members in order; nullptr for no body
};

// The index of the first header called `name`, -1 when absent.
qsizetype headerIndex(const FakeRequest &request, QByteArrayView name)
{
    for (qsizetype i = 0; i < request.headers.size(); ++i) {
        // Header names are case-insensitive in HTTP, so the spelling the client or Qt puts on the
        // wire does not matter here.
        if (QByteArrayView(request.headers.at(i).first).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // -1 is lower than a real position and would pass an order check on the left side, so callers
    // check the header's value as well.
    return -1;
}

// Seeds the fake server afresh before each test. The messages get sequences 1 and 2 in the order
// they are added, and the tests below count on those numbers.
class MessagesApiEndpoints : public MessagesFixture {
protected:
    void SetUp() override
    {
        state.addChat(kChat, {QStringLiteral("u1"), QStringLiteral("u2")});
        // The destination of the forward rows, kept apart from the chat the messages come from.
        state.addChat(QStringLiteral("c2"), {QStringLiteral("u1")});
        state.addText(kChat, QStringLiteral("u2"), QStringLiteral("hello world"),
                      QStringLiteral("m1"));
        // Written by u1, the user the edit, delete and receipt calls act for. Those calls are
        // refused on another member's message, so they all use this one.
        state.addText(kChat, QStringLiteral("u1"), QStringLiteral("own words"), kOwn);
        state.addAttachment(QStringLiteral("a1"), QStringLiteral("cat.png"),
                            QStringLiteral("image/png"));
        // The preview is found by its address, so this text must stay equal to the one the link
        // preview row asks for.
        state.addLinkPreview(QStringLiteral("https://example.com/a?b=1"),
                             QStringLiteral("Example"));
    }
};

TEST_F(MessagesApiEndpoints, MethodPathQueryHeadersAndBody)
{
    // One value shared by several rows. The expected bodies print it with version before mentions,
    // just as it is parsed here.
    const Json annotations = parseJson(R"({"version":1,"mentions":[]})");
    // Filled by the rows whose call returns a message. The loop looks at it after the call, so it
    // has to live outside the lambdas.
    std::optional<Message> made;
    std::optional<LinkPreviewMetadata> preview;

    // The rows share one server state and run from top to bottom, so their order matters: the
    // reaction is set before it is cleared, the pin is made before it is removed, and kOwn is
    // edited while still at revision 1 and deleted after the rows that need it. Limits that a call
    // does not give come from the client: 50 for history and pins, 200 for sync, 30 for search.
    const EndpointCase cases[] = {
        {"history with defaults",
         [&]() -> QCoro::Task<> { co_await api.history({.chatId = kChat}, token); },
         "GET", "/v1/chats/" + kChatSegment + "/messages", {{"limit", "50"}}, nullptr},
        {"history with every option",
         [&]() -> QCoro::Task<> {
             // The fields are given as around, cursor, limit, yet the query must read limit,
             // cursor, around: the client fixes the order, not the caller.
             co_await api.history(
                 {.chatId = kChat, .around = "m1", .cursor = "older:2", .limit = 10}, token);
         },
         "GET", "/v1/chats/" + kChatSegment + "/messages",
         {{"limit", "10"}, {"cursor", "older:2"}, {"around", "m1"}}, nullptr},
        {"sync",
         [&]() -> QCoro::Task<> { co_await api.sync(kChat, QStringLiteral("ev:0"), token); },
         "GET", "/v1/chats/" + kChatSegment + "/sync", {{"cursor", "ev:0"}, {"limit", "200"}},
         nullptr},
        {"receipt summary",
         [&]() -> QCoro::Task<> {
             co_await api.receiptSummary(kChat, kOwn, token);
         },
         "GET", "/v1/chats/" + kChatSegment + "/messages/" + kOwnSegment + "/receipts", {},
         nullptr},
        {"pinned messages, first page",
         [&]() -> QCoro::Task<> { co_await api.pinnedMessages(kChat, std::nullopt, token); },
         "GET", "/v1/chats/" + kChatSegment + "/pinned-messages", {{"limit", "50"}}, nullptr},
        {"pinned messages, next page",
         [&]() -> QCoro::Task<> {
             // The cursor follows the limit. The first-page row passes nullopt and must send no
             // cursor parameter at all, not an empty one.
             co_await api.pinnedMessages(kChat, QStringLiteral("p:0"), token);
         },
         "GET", "/v1/chats/" + kChatSegment + "/pinned-messages",
         {{"limit", "50"}, {"cursor", "p:0"}}, nullptr},
        {"search in all chats",
         [&]() -> QCoro::Task<> {
             // The text holds a space, "+" and "&", which all have a meaning in a query string.
             // They must come back unchanged after decoding and not split into a second parameter.
             co_await api.search({.query = "hello world+&"}, token);
         },
         "GET", "/v1/messages/search", {{"q", "hello world+&"}, {"limit", "30"}}, nullptr},
        {"search in one chat with a cursor",
         [&]() -> QCoro::Task<> {
             // Giving a chat moves the search to that chat's path; the chat is not repeated as a
             // query parameter.
             co_await api.search({.chatId = kChat, .query = "hello", .cursor = "s1.0"}, token);
         },
         "GET", "/v1/chats/" + kChatSegment + "/messages/search",
         {{"q", "hello"}, {"limit", "30"}, {"cursor", "s1.0"}}, nullptr},
        {"send text, canonical",
         [&]() -> QCoro::Task<> {
             // The blanks around "hi" must survive, since message text is sent as typed. The
             // canonical call puts its id under messageId.
             made = co_await api.sendTextCanonical({.chatId = kChat,
                                                    .id = "id-1",
                                                    .text = " hi ",
                                                    .annotations = annotations,
                                                    .replyToMessageId = "m1"},
                                                   token);
         },
         "POST", "/v1/chats/" + kChatSegment + "/messages", {},
         R"({"messageId":"id-1","replyToMessageId":"m1","content":{"type":"text","version":1,)"
         R"("data":{"text":" hi ","annotations":{"version":1,"mentions":[]}}}})"},
        {"send text with a client id",
         [&]() -> QCoro::Task<> {
             // The same id field goes out as clientId here. Annotations and reply are not given,
             // so their members are left out rather than sent as null.
             made = co_await api.sendText({.chatId = kChat, .id = "client-1", .text = "yo"},
                                          token);
         },
         "POST", "/v1/chats/" + kChatSegment + "/messages", {},
         R"({"clientId":"client-1","content":{"type":"text","version":1,"data":{"text":"yo"}}})"},
        {"send GIF",
         [&]() -> QCoro::Task<> {
             made = co_await api.sendGifCanonical(
                 {.chatId = kChat, .id = "id-2", .provider = "tenor", .assetId = "g7"}, token);
         },
         "POST", "/v1/chats/" + kChatSegment + "/messages", {},
         R"({"messageId":"id-2","content":{"type":"gif","version":1,)"
         R"("data":{"provider":"tenor","assetId":"g7"}}})"},
        {"send snippet",
         [&]() -> QCoro::Task<> {
             // The reply id stands in the JSON as plain "m?2/#": percent-encoding belongs to the
             // path alone. The three snippet strings are title, language and source, in that
             // order.
             made = co_await api.sendSnippetCanonical({.chatId = kChat,
                                                       .id = "id-3",
                                                       .snippet = {"Main", "cpp", "int x;"},
                                                       .replyToMessageId = kOwn},
                                                      token);
         },
         "POST", "/v1/chats/" + kChatSegment + "/messages", {},
         R"({"messageId":"id-3","replyToMessageId":"m?2/#",)"
         R"("content":{"type":"snippet","version":1,"data":{"title":"Main","language":"cpp","source":"int x;"}}})"},
        {"send attachment with a caption",
         [&]() -> QCoro::Task<> {
             // Unlike message text, a caption is trimmed: "  look \n" goes out as "look". With a
             // group and a caption the content is version 2, while the next row has neither and is
             // version 1.
             made = co_await api.sendAttachmentCanonical({.chatId = kChat,
                                                          .id = "id-4",
                                                          .attachmentId = "a1",
                                                          .contentType = "image",
                                                          .groupId = "g1",
                                                          .caption = "  look \n",
                                                          .captionAnnotations = annotations},
                                                         token);
         },
         "POST", "/v1/chats/" + kChatSegment + "/messages", {},
         R"({"messageId":"id-4","content":{"type":"image","version":2,"data":{"attachmentId":"a1",)"
         R"("groupId":"g1","caption":{"text":"look","annotations":{"version":1,"mentions":[]}}}}})"},
        {"send attachment with a blank caption",
         [&]() -> QCoro::Task<> {
             // " \t " is empty once trimmed, so the caption member is dropped, and its annotations
             // go with it although they were given.
             made = co_await api.sendAttachment({.chatId = kChat,
                                                 .id = "client-2",
                                                 .attachmentId = "a1",
                                                 .contentType = "file",
                                                 .caption = " \t ",
                                                 .captionAnnotations = annotations,
                                                 .replyToMessageId = "m1"},
                                                token);
         },
         "POST", "/v1/chats/" + kChatSegment + "/messages", {},
         R"({"clientId":"client-2","replyToMessageId":"m1","content":{"type":"file","version":1,)"
         R"("data":{"attachmentId":"a1"}}})"},
        {"forward, canonical",
         [&]() -> QCoro::Task<> {
             // The destination appears in the path and not in the body, which names only the
             // source message and the mode as a lower-case word.
             made = co_await api.forwardCanonical({.destinationChatId = "c2",
                                                   .id = "id-5",
                                                   .mode = ForwardMode::Anonymous,
                                                   .sourceMessageId = "m1"},
                                                  token);
         },
         "POST", "/v1/chats/c2/messages/forward", {},
         R"({"messageId":"id-5","sourceMessageId":"m1","mode":"anonymous"})"},
        {"forward with a client id",
         [&]() -> QCoro::Task<> {
             made = co_await api.forward({.destinationChatId = "c2",
                                          .id = "client-3",
                                          .mode = ForwardMode::Attributed,
                                          .sourceMessageId = "m1"},
                                         token);
         },
         "POST", "/v1/chats/c2/messages/forward", {},
         R"({"clientId":"client-3","sourceMessageId":"m1","mode":"attributed"})"},
        {"mark read",
         [&]() -> QCoro::Task<> {
             // The next row acknowledges delivery of 1 and expects 2 back: a lower number does not
             // move the server's position backwards.
             const ReadState read = co_await api.markRead(kChat, 2, token);
             EXPECT_EQ(read.lastReadSequence, 2);
         },
         "POST", "/v1/chats/" + kChatSegment + "/read", {}, R"({"sequence":2})"},
        {"mark delivered",
         [&]() -> QCoro::Task<> { EXPECT_EQ(co_await api.markDelivered(kChat, 1, token), 2); },
         "POST", "/v1/chats/" + kChatSegment + "/delivered", {}, R"({"sequence":1})"},
        {"edit",
         [&]() -> QCoro::Task<> {
             // Revision 1 is accepted because no earlier row has changed kOwn. The body carries
             // the full new content in the same shape as a new text message.
             made = co_await api.edit({.chatId = kChat,
                                       .messageId = kOwn,
                                       .editId = "edit-1",
                                       .expectedRevision = 1,
                                       .text = "new words",
                                       .annotations = annotations},
                                      token);
         },
         "PATCH", "/v1/chats/" + kChatSegment + "/messages/" + kOwnSegment, {},
         R"({"editId":"edit-1","expectedRevision":1,"content":{"type":"text","version":1,)"
         R"("data":{"text":"new words","annotations":{"version":1,"mentions":[]}}}})"},
        {"set reaction",
         [&]() -> QCoro::Task<> {
             const auto reactions =
                 co_await api.setReaction(kChat, QStringLiteral("m1"), QStringLiteral("🔥"), token);
             EXPECT_EQ(reactions.currentUserReaction, QStringLiteral("🔥"));
         },
         "PUT", "/v1/chats/" + kChatSegment + "/messages/m1/reaction", {},
         "{\"emoji\":\"\xF0\x9F\x94\xA5\"}"},
        {"clear reaction",
         [&]() -> QCoro::Task<> {
             const auto reactions = co_await api.clearReaction(kChat, QStringLiteral("m1"), token);
             // The row above left a reaction on m1, so an empty result shows that this call took
             // it away.
             EXPECT_TRUE(reactions.isEmpty());
         },
         "DELETE", "/v1/chats/" + kChatSegment + "/messages/m1/reaction", {}, nullptr},
        {"pin",
         [&]() -> QCoro::Task<> {
             const auto pin =
                 co_await api.pin({.chatId = kChat, .messageId = "m1", .commandId = "cmd-1"}, token);
             // pin returns an optional, so a reply without a usable pin would not throw; the value
             // has to be checked here.
             EXPECT_TRUE(pin && pin->messageId == QStringLiteral("m1"));
         },
         "PUT", "/v1/chats/" + kChatSegment + "/messages/m1/pin", {}, R"({"commandId":"cmd-1"})"},
        {"unpin: a DELETE with a body",
         [&]() -> QCoro::Task<> {
             co_await api.unpin({.chatId = kChat, .messageId = "m1", .commandId = "cmd-2"}, token);
         },
         "DELETE", "/v1/chats/" + kChatSegment + "/messages/m1/pin", {},
         R"({"commandId":"cmd-2"})"},
        {"delete",
         [&]() -> QCoro::Task<> {
             // The reply still holds the message, now marked as deleted, so the result can be read
             // like that of an edit.
             made = co_await api.deleteMessage(kChat, kOwn, token);
             EXPECT_TRUE(made->isDeleted());
         },
         "DELETE", "/v1/chats/" + kChatSegment + "/messages/" + kOwnSegment, {}, nullptr},
        {"link preview",
         [&]() -> QCoro::Task<> {
             preview = co_await api.previewLink(QUrl(QStringLiteral("https://example.com/a?b=1")),
                                                token);
             // previewLink gives an empty result instead of throwing, so the loop's no-throw check
             // would not notice a failed preview.
             EXPECT_TRUE(preview && preview->title == QStringLiteral("Example"));
         },
         "POST", "/v1/link-previews", {}, R"({"url":"https://example.com/a?b=1"})"},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the count of one request below would include the requests of earlier rows.
        server.clearRequests();
        // Otherwise a message left by an earlier row would be checked again after a row that
        // returns none.
        made.reset();
        // The lambdas are coroutines that reach their captures through the closure. The closure
        // lives in the table and so outlasts the wait.
        ASSERT_NO_THROW(test::waitFor(c.call()));
        // Exactly one, so a silent repeat or an extra request fails too. It is an ASSERT because
        // first() needs a non-empty list.
        ASSERT_EQ(server.requests().size(), 1);
        const FakeRequest request = server.requests().first();
        EXPECT_EQ(request.method, c.method);
        // The path is compared before decoding. Once decoded, an escaped slash and a real one
        // would look the same.
        EXPECT_EQ(request.rawPath, c.rawPath);
        EXPECT_EQ(request.query, c.query);

        EXPECT_EQ(request.header("X-Quillora-Client-Contract"), "1");
        EXPECT_EQ(request.header("Authorization"), "Bearer " + token.toUtf8());
        EXPECT_EQ(request.header("Accept"), "application/json");
        const qsizetype contract = headerIndex(request, "X-Quillora-Client-Contract");
        const qsizetype bearer = headerIndex(request, "Authorization");
        const qsizetype accept = headerIndex(request, "Accept");
        // The order to keep is contract, Authorization, then Content-Type when there is a body,
        // and Accept last.
        EXPECT_LT(contract, bearer);
        EXPECT_LT(bearer, accept);
        if (c.body) {
            // A comparison of bytes and not of parsed JSON, so a change in member order or spacing
            // is caught.
            EXPECT_EQ(request.body, QByteArray(c.body));
            EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
            const qsizetype type = headerIndex(request, "Content-Type");
            EXPECT_LT(bearer, type);
            EXPECT_LT(type, accept);
        } else {
            EXPECT_TRUE(request.body.isEmpty());
            EXPECT_FALSE(request.hasHeader("Content-Type"));
        }
        if (made) {
            EXPECT_TRUE(made->source()) << "a message read from the server keeps its object";
        }
    }
}

TEST_F(MessagesApiEndpoints, RepliesAreReadIntoTheirValues)
{
    // Messages come oldest first, m1 and then kOwn, and the chat's sequence is that of the newest.
    const MessagePage page = test::waitFor(api.history({.chatId = kChat}, token));
    ASSERT_EQ(page.messages.size(), 2);
    EXPECT_EQ(page.messages.at(0).id, QStringLiteral("m1"));
    EXPECT_EQ(page.chatSequence, 2);

    const Message sent = test::waitFor(api.sendText(
        {.chatId = kChat, .id = "client-9", .text = "again", .replyToMessageId = "m1"}, token));
    EXPECT_EQ(sent.clientId, QStringLiteral("client-9"));
    // Two messages were seeded, so this one is the third.
    EXPECT_EQ(sent.sequence, 3);
    ASSERT_TRUE(sent.replyTo);
    EXPECT_EQ(sent.replyTo->messageId, QStringLiteral("m1"));

    const ChatRecoveryPage recovery = test::waitFor(api.sync(kChat, QStringLiteral("ev:1"), token));
    EXPECT_FALSE(recovery.resetRequired);
    // Three messages made three events. Reading from ev:1 skips the first and returns those of
    // kOwn and the new message, which leaves the cursor at ev:3.
    ASSERT_EQ(recovery.events.size(), 2);
    EXPECT_EQ(recovery.events.at(1).message()->id, sent.id);
    EXPECT_EQ(recovery.nextCursor, QStringLiteral("ev:3"));
    EXPECT_EQ(recovery.sequence, 3);

    // Receipts count the members other than the author, so a session of u2 has to do the reading.
    // Reading up to 2 covers kOwn, whose sequence is 2.
    const QString other = state.issueSession(QStringLiteral("u2"));
    test::waitFor(api.markRead(kChat, 2, other));
    const ReceiptSummary receipts =
        test::waitFor(api.receiptSummary(kChat, kOwn, token));
    // The chat has two members and u1 wrote the message, which leaves u2 as the only one who could
    // read it.
    EXPECT_EQ(receipts.eligibleCount, 1);
    EXPECT_EQ(receipts.readCount, 1);
    ASSERT_TRUE(receipts.details);
    EXPECT_EQ(receipts.details->first().userId, QStringLiteral("u2"));
}

TEST_F(MessagesApiEndpoints, SessionsOfTheSignInRoutesAreAccepted)
{
    // The sign-in routes join the same server and clock, so a session they issue can be presented
    // to the messages routes.
    FakeAuthState &auth = installAuthRoutes(server, clock);
    const QString userId = auth.addAccount(QStringLiteral("bob@example.com"), QStringLiteral("pw"));
    // A valid session is not enough: someone outside the chat is answered as if the chat were
    // gone.
    state.chat(kChat)->members.append(userId);
    const QString session = auth.issueSession(userId);
    EXPECT_EQ(test::waitFor(api.history({.chatId = kChat}, session)).messages.size(), 2);

    // The same token worked a moment ago. Refusing it now shows that the session is looked up
    // again on each request.
    auth.session(session)->revoked = true;
    EXPECT_THROW(test::waitFor(api.history({.chatId = kChat}, session)),
                 MessagesSessionInvalidException);
}

} // namespace
