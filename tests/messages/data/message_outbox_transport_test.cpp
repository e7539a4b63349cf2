// The message transport against the fake server: each command's request with the client-chosen
// id, the commit before the result, and how every failure reads as an outbox result.

#include "core/identity/uuid_v7_generator.h"
#include "core/util/errors.h"
#include "features/messages/data/message_outbox_transport.h"
#include "features/messages/domain/message_outbox_payload.h"
#include "messages_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Runs a MessageOutboxTransport against the fake server and checks how an outbox operation becomes
// a request and how the outcome becomes an OutboxTransportResult. A test builds an operation for
// chat c1, which SetUp creates, and execute() drives it to its end. On the way the commits signal
// fills the commits list, so a test can compare three views of one send: the returned result, the
// commits and what the server stored or received. A successful send leaves both a commit and a
// stored message, while a failed one must leave no commit.
class MessageOutboxTransportTest : public MessagesFixture {
protected:
    void SetUp() override
    {
        state.addChat(QStringLiteral("c1"), {QStringLiteral("u1"), QStringLiteral("u2")});
        // Connected before a test body runs, so a commit sent during the first execute() is not
        // missed.
        QObject::connect(&transport, &MessageOutboxTransport::commits,
                         [this](const MessageOutboxCommit &commit) { commits.append(commit); });
    }

    // An operation as the scheduler hands it over: claimed, held, with its resource id.
    DurableOutboxOperation operation(const QString &payload,
                                     std::optional<QString> legacyIdentity = std::nullopt)
    {
        // Gives a fresh operationId and resourceId per call, so two operations from here are two
        // separate messages. A test that wants a repeated attempt has to execute the same object
        // twice.
        DurableOutboxOperation op;
        op.operationId = newUuidV7();
        op.kind = OutboxKind::Message;
        op.resourceId = newUuidV7();
        op.legacyIdentity = std::move(legacyIdentity);
        op.chatId = QStringLiteral("c1");
        op.payload = payload;
        op.state = OutboxState::Sending;
        op.attempt = 1;
        return op;
    }
    OutboxTransportResult execute(const DurableOutboxOperation &op)
    {
        return test::waitFor(transport.execute(op));
    }

    // Uses the fixture's api and token provider, which exist already because base classes are
    // constructed before members.
    MessageOutboxTransport transport{api, tokenProvider()};
    QList<MessageOutboxCommit> commits;
};

// Builds a whole failure for comparison with ==, so code, message, retryable and the empty last
// field must all match.
OutboxTransportResult failed(const char *code, const char *message, bool retryable)
{
    return OutboxFailed{QString::fromUtf8(code), QString::fromUtf8(message), retryable,
                        std::nullopt};
}

} // namespace

TEST_F(MessageOutboxTransportTest, SendsEachCommandWithTheClientChosenIdAndCommitsFirst)
{
    state.addText(QStringLiteral("c1"), QStringLiteral("u2"), QStringLiteral("source"),
                  QStringLiteral("src1"));
    state.addAttachment(QStringLiteral("a1"), QStringLiteral("cat.png"),
                        QStringLiteral("image/png"));
    // The expected contentType can differ from the command's name: a forward in Copy mode of the
    // text message src1 is stored as "text", and an attachment of kind image as "image".
    const struct {
        const char *name;
        MessageOutboxPayload payload;
        const char *contentType;
    } cases[] = {
        {"text", MessageOutboxPayload::ofText(QStringLiteral("привет")), "text"},
        {"attachment",
         MessageOutboxPayload::ofAttachment(QStringLiteral("a1"), QStringLiteral("image"),
                                            QStringLiteral("look")),
         "image"},
        {"forward",
         MessageOutboxPayload::ofForward(QStringLiteral("src1"), ForwardMode::Copy), "text"},
        {"snippet",
         MessageOutboxPayload::ofSnippet(
             CodeSnippet{QStringLiteral("a.py"), QStringLiteral("python"), QStringLiteral("x")}),
         "snippet"},
        {"gif",
         MessageOutboxPayload::ofGif(QStringLiteral("klipy"), QStringLiteral("g1"),
                                     QStringLiteral("Кот")),
         "gif"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared by the loop, and the checks below expect exactly one commit for the
        // current case.
        commits.clear();
        const auto op = operation(c.payload.encode());
        // The commit is out before the transport answers.
        bool committedBeforeAnswer = false;
        // The coroutine reaches its captures through this lambda object, so the lambda is kept in
        // a named variable that outlives the task.
        auto run = [&]() -> QCoro::Task<OutboxTransportResult> {
            auto result = co_await transport.execute(op);
            // Read straight after co_await. A check made only after waitFor() would show that both
            // had happened, not which came first.
            committedBeforeAnswer = commits.size() == 1;
            co_return result;
        };
        EXPECT_EQ(test::waitFor(run()), OutboxTransportResult(OutboxSucceeded{}));
        EXPECT_TRUE(committedBeforeAnswer);
        ASSERT_EQ(commits.size(), 1);
        EXPECT_EQ(commits[0].operationId, op.operationId);
        // The server's message carries the id the client chose.
        EXPECT_EQ(commits[0].message.id, *op.resourceId);
        const FakeMessage *stored = state.message(QStringLiteral("c1"), *op.resourceId);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->contentType().toStdString(), c.contentType);
        // Without a legacyIdentity the message is identified by its id alone. The legacy test
        // below covers the other branch.
        EXPECT_FALSE(stored->clientId.has_value());
    }
}

TEST_F(MessageOutboxTransportTest, ALegacyRowSendsItsLegacyIdentityAsTheClientId)
{
    // Written as raw JSON rather than through encode(), because this row has the member replyTo,
    // while a newer payload below uses replyToMessageId.
    const auto op = operation(QStringLiteral(R"({"text":"old","replyTo":null})"),
                              QStringLiteral("legacy-7"));
    EXPECT_EQ(execute(op), OutboxTransportResult(OutboxSucceeded{}));
    const auto body = server.lastRequest(QStringLiteral("/v1/chats/c1/messages"), "POST")
                          ->jsonBody();
    EXPECT_EQ(lenientString(body, "clientId"), QStringLiteral("legacy-7"));
    // The two identities exclude each other here: a request with clientId must not also carry
    // messageId.
    EXPECT_FALSE(hasValue(body, "messageId"));
    ASSERT_EQ(commits.size(), 1);
    // Found by position, since the request proposed no message id. This is the only message in the
    // chat, so index 0 is the one just sent.
    const FakeMessage &stored = state.chat(QStringLiteral("c1"))->messages.at(0);
    EXPECT_EQ(stored.plainText(), QStringLiteral("old"));
    EXPECT_EQ(stored.clientId, QStringLiteral("legacy-7"));
    // The commit must report the id the server stored, so it is compared with stored.id and not
    // with the operation's resourceId.
    EXPECT_EQ(commits[0].message.id, stored.id);
}

TEST_F(MessageOutboxTransportTest, ARepeatedAttemptDoesNotStoreASecondMessage)
{
    // One operation is executed twice, so both requests carry the same resourceId and the server
    // can recognise the second as a repeat.
    const auto op = operation(MessageOutboxPayload::ofText(QStringLiteral("once")).encode());
    EXPECT_EQ(execute(op), OutboxTransportResult(OutboxSucceeded{}));
    EXPECT_EQ(execute(op), OutboxTransportResult(OutboxSucceeded{}));
    EXPECT_EQ(state.chat(QStringLiteral("c1"))->messages.size(), 1);
    // The repeat still succeeds and commits again, so whoever receives commits must accept the
    // same message id twice.
    ASSERT_EQ(commits.size(), 2);
    EXPECT_EQ(commits[1].message.id, *op.resourceId);
}

TEST_F(MessageOutboxTransportTest, ServerFailuresBecomeOutboxFailures)
{
    const QString path = QStringLiteral("/v1/chats/c1/messages");
    // The code comes from the error body if there is one, otherwise from the status: 503 without a
    // body gives "http_503". The 401 row is an exception, as "invalid_session" turns into
    // "session_invalid". Of the statuses, 401, 408, 429, 500 and 503 are retryable, 404 and 422
    // are final.
    const struct {
        const char *name;
        std::function<void()> arm;
        const char *code;
        std::optional<const char *> message; // checked when given
        // Checked apart from the code because the code does not settle it: "http_transport" is
        // retryable when no answer came, but final when a success had an unusable body.
        bool retryable;
    } cases[] = {
        {"503 without a body", [&] { server.failNext(path, 503); }, "http_503", {}, true},
        {"404 with a code", [&] { server.failNext(path, 404, QStringLiteral("message_not_found")); },
         "message_not_found", {}, false},
        {"408", [&] { server.failNext(path, 408, QStringLiteral("timeout")); }, "timeout", {},
         true},
        {"429", [&] { server.failNext(path, 429, QStringLiteral("rate_limited")); },
         "rate_limited", {}, true},
        {"500 with a code", [&] { server.failNext(path, 500, QStringLiteral("internal")); },
         "internal", {}, true},
        {"422 without a body", [&] { server.failNext(path, 422); }, "http_422", {}, false},
        {"no answer", [&] { server.dropAll(path); }, "http_transport", "Нет соединения", true},
        {"a success that is no object",
         [&] { server.respondNext(path, FakeResponse::text("[1]", 201, "application/json")); },
         "http_transport", {}, false},
        {"401", [&] { server.failNext(path, 401, QStringLiteral("invalid_session")); },
         "session_invalid", "Session renewal is required", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Armed inside the loop because the rows share one path; arming them together would mix
        // their faults.
        c.arm();
        const auto result =
            execute(operation(MessageOutboxPayload::ofText(QStringLiteral("hi")).encode()));
        ASSERT_TRUE(std::holds_alternative<OutboxFailed>(result));
        const auto &failure = std::get<OutboxFailed>(result);
        EXPECT_EQ(failure.code.toStdString(), c.code);
        if (c.message)
            EXPECT_EQ(failure.message.toStdString(), *c.message);
        // Holds also for the rows that give no expected message: a failure must always bring some
        // text.
        EXPECT_FALSE(failure.message.isEmpty());
        EXPECT_EQ(failure.retryable, c.retryable);
        server.clearFaults();
    }
    // The list is not cleared in the loop, so this one check covers all nine failures.
    EXPECT_TRUE(commits.isEmpty());
}

TEST_F(MessageOutboxTransportTest, AReplyToAMessageThatIsGoneIsFinal)
{
    // The third argument names a message that was never added to the chat, so the refusal comes
    // from the server and not from the payload check.
    const auto result = execute(operation(
        MessageOutboxPayload::ofText(QStringLiteral("hi"), std::nullopt, QStringLiteral("gone"))
            .encode()));
    // std::get throws if the send succeeded, so an unexpected success fails the test here.
    const auto &failure = std::get<OutboxFailed>(result);
    EXPECT_EQ(failure.code, QStringLiteral("not_found"));
    EXPECT_FALSE(failure.retryable);
}

TEST_F(MessageOutboxTransportTest, LocalRefusalsSendNothing)
{
    // The payload is not what matters in this row; the kind alone must lead to the refusal.
    auto attachment = operation(QStringLiteral("{}"));
    attachment.kind = OutboxKind::Attachment;
    const struct {
        const char *name;
        DurableOutboxOperation op;
        bool signedIn;
        OutboxTransportResult expected;
    } cases[] = {
        {"signed out", operation(MessageOutboxPayload::ofText(QStringLiteral("hi")).encode()),
         false, failed("session_invalid", "Session is unavailable", true)},
        {"payload that is no JSON", operation(QStringLiteral("not json")), true,
         failed("invalid_local_payload", "The persisted message command is unreadable", false)},
        {"payload that is no known command", operation(QStringLiteral(R"({"gif":{}})")), true,
         failed("invalid_local_payload", "The persisted message command is unreadable", false)},
        {"an upload", attachment, true,
         failed("unsupported_operation", "No attachment executor is registered", false)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each row, so the signed-out row does not leave the later ones without a
        // token.
        heldToken = c.signedIn ? std::optional(token) : std::nullopt;
        EXPECT_EQ(execute(c.op), c.expected);
    }
    // Checked once after the loop, so it proves for all four rows that the refusal came before a
    // request was made.
    EXPECT_EQ(server.requests().size(), 0);
    EXPECT_TRUE(commits.isEmpty());
}

TEST_F(MessageOutboxTransportTest, AWronglyTypedPayloadMemberOrAMissingChatIsPassedOn)
{
    // The scheduler records these as "transport_error".
    EXPECT_THROW(execute(operation(QStringLiteral(R"({"text":"hi","replyToMessageId":5})"))),
                 TypeError);
    // The payload is valid here, so the StateError can only come from the missing chat. Unlike the
    // refusals above, these errors leave execute() as exceptions and not as an OutboxFailed.
    auto withoutChat = operation(MessageOutboxPayload::ofText(QStringLiteral("hi")).encode());
    withoutChat.chatId.reset();
    EXPECT_THROW(execute(withoutChat), StateError);
    EXPECT_EQ(server.requests().size(), 0);
}
