// The send path through the durable outbox, end to end: the store, the outbox in a real SQLite
// file, the message transport and the fake workspace server with its live echo.

#include "timeline_send_fixture.h"

#include "features/messages/domain/message_annotations.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Sends texts, GIFs, snippets, forwards and attachments through the store and follows each to the
// fake server. The store writes an operation and shows a pending copy; the pump hands the
// operation to the transport, and the server's answer and its live echo both merge into that copy
// by id. Tests hold the server or take the token away to look at the pending stage, then release
// it, pump, and check for one request and one stored row. Others fence the partition or pass bad
// input to see what a refused send leaves behind.
class TimelineSend : public TimelineSendFixture {
protected:
    void SetUp() override
    {
        TimelineSendFixture::SetUp();
        messages.addTexts(kChat, kOther, 3);
        attachOutbox();
        makeSendingStore();
        test::waitFor(store->load());
        settle();
    }
    // Counts every held message with this id. A lookup by id returns a single message and could
    // not reveal a duplicate.
    int heldCount(const QString &id) const
    {
        return static_cast<int>(std::count_if(store->messages().cbegin(), store->messages().cend(),
                                              [&](const Message &m) { return m.id == id; }));
    }
};

TEST_F(TimelineSend, ATextGoesFromPendingCopyToTheServersMessageOnce)
{
    // A copy, since the store's list grows while the test still needs the target.
    const Message target = *held(serverIdAt(2));
    store->replyTo(target);
    const QString id = store->newClientId();
    EXPECT_TRUE(isCanonicalUuidV7(id));
    const int rowsBefore = model->rowCount();
    // Held before the send, as the pump may start as soon as the operation is written and the
    // pending stage would be gone before the checks.
    server.hold(kCreate);

    EXPECT_TRUE(test::waitFor(store->send(QStringLiteral("  привет  "), id)));
    // The copy shows as soon as the operation is written, before anything reaches the server.
    ASSERT_TRUE(held(id));
    // A snapshot of the pending copy: the held message changes once the server answers.
    const Message shown = *held(id);
    const Message *copy = &shown;
    EXPECT_EQ(copy->delivery, MessageDelivery::Pending);
    // The text was sent with two spaces on each side, which are trimmed before it is shown.
    EXPECT_EQ(copy->content.display(), QStringLiteral("привет"));
    EXPECT_FALSE(copy->clientId.has_value());
    ASSERT_TRUE(copy->sender);
    // The fixture names this user " Анна ", so the name is trimmed too.
    EXPECT_EQ(copy->sender->displayName, QStringLiteral("Анна"));
    ASSERT_TRUE(copy->replyTo);
    EXPECT_EQ(copy->replyTo->messageId, target.id);
    EXPECT_EQ(copy->replyTo->senderName, QStringLiteral("Борис"));
    // The accepted send used up the reply target, so the next message will not answer the same one
    // by accident.
    EXPECT_FALSE(store->replyingTo());
    EXPECT_TRUE(store->takeFreshArrival(id));
    EXPECT_EQ(model->rowCount(), rowsBefore + 1);
    const auto open = openOperations();
    ASSERT_EQ(open.size(), 1);
    // The copy takes its time from the operation, so one rebuilt from the outbox later can keep
    // the same time.
    EXPECT_EQ(copy->createdAt, open.first().createdAt);

    // The held request has to be let go before pump(), which waits for the running drain to end.
    server.release(kCreate);
    server.stopHolding(kCreate);
    pump();
    ASSERT_TRUE(runUntil([&] { return held(id) && held(id)->sequence.has_value(); }));
    settle();
    EXPECT_EQ(createRequests(), 1);
    const Json body = server.lastRequest(kCreate, "POST")->jsonBody();
    // The server gets the id under which the copy is already shown, which is what lets the answer
    // and the echo find it.
    EXPECT_EQ(body["messageId"], toStd(id));
    EXPECT_EQ(body["replyToMessageId"], toStd(target.id));
    // The commit and the live echo both merged by id: one stored row.
    EXPECT_EQ(held(id)->delivery, MessageDelivery::Stored);
    EXPECT_EQ(heldCount(id), 1);
    EXPECT_EQ(model->rowCount(), rowsBefore + 1);
    expectModelMirrorsStore();
    // One entry although the message came back twice, by the answer and by the echo.
    EXPECT_EQ(sounds.sentIds, QStringList{id});
    EXPECT_GE(chatList.activity, 1);
    EXPECT_TRUE(openOperations().isEmpty());
}

TEST_F(TimelineSend, ASendWrittenBeforeARestartIsSentExactlyOnceAfterIt)
{
    // The pump cannot reach the server in the first run.
    transportToken.reset();
    const QString id = store->newClientId();
    ASSERT_TRUE(test::waitFor(store->send(QStringLiteral("не потеряйся"), id)));
    pump();
    // Without a token the attempt ends before any request, so the only trace of the text is in the
    // file.
    EXPECT_EQ(createRequests(), 0);

    // A new run on the same file, still without a session at first.
    restart();
    test::waitFor(store->hydrate());
    // The pending copy is back before any history arrives.
    ASSERT_TRUE(held(id));
    EXPECT_EQ(held(id)->delivery, MessageDelivery::Pending);
    EXPECT_EQ(held(id)->content.display(), QStringLiteral("не потеряйся"));
    EXPECT_EQ(createRequests(), 0);

    // The session is back; the back-off runs out second by second.
    transportToken = token;
    runtime->sessionRenewed();
    // Bounded at 600 steps, ten minutes on the fake clock, so a send that never succeeds fails the
    // assertion below instead of looping for ever.
    for (int second = 0; second < 600 && held(id)->delivery != MessageDelivery::Stored; ++second) {
        clock.advance(std::chrono::seconds(1));
        pump();
    }
    ASSERT_EQ(held(id)->delivery, MessageDelivery::Stored);
    // Loading the history brings the same message once more from the server; it has to merge with
    // the held one, not add a row.
    test::waitFor(store->load());
    pump();
    // The server outlives the restart, so this count covers both runs.
    EXPECT_EQ(createRequests(), 1);
    EXPECT_EQ(heldCount(id), 1);
    // The server's own list is checked as well, since one row in the store could hide two messages
    // there.
    int onServer = 0;
    for (const FakeMessage &message : messages.chat(kChat)->messages)
        onServer += message.id == id ? 1 : 0;
    EXPECT_EQ(onServer, 1);
}

TEST_F(TimelineSend, ARefusedWriteIsLoggedAndGivesTheReplyTargetBack)
{
    const Message target = *held(serverIdAt(1));
    store->replyTo(target);
    // Another run took the partition over: this one may no longer write.
    test::waitFor(outboxStore->fence(partition));
    const QString id = store->newClientId();
    // A text send answers false and does not throw, unlike the GIF and the forward below.
    EXPECT_FALSE(test::waitFor(store->send(QStringLiteral("секрет"), id)));
    EXPECT_FALSE(store->holds(id));
    // The send failed before the message existed, so the user gets the reply target back for
    // another try.
    ASSERT_TRUE(store->replyingTo());
    EXPECT_EQ(store->replyingTo()->id, target.id);
    ASSERT_TRUE(runUntil([&] { return !folder.events().isEmpty(); }));
    // The whole log is compared: it names the kind of error and contains nothing of the text that
    // was being sent.
    EXPECT_EQ(folder.events(),
              QStringList{QStringLiteral("outbox.write_refused error=OutboxFencedException")});

    // GIFs, snippets and forwards pass the failure on.
    EXPECT_THROW(test::waitFor(store->sendGif(QStringLiteral("g1"), QStringLiteral("кот"),
                                              QStringLiteral("klipy"))),
                 OutboxFencedException);
    EXPECT_THROW(test::waitFor(store->forward(target, ForwardMode::Copy)), OutboxFencedException);
}

TEST_F(TimelineSend, GifsSnippetsAndForwardsShowTheirCopiesAndReachTheServer)
{
    // Both addresses are held, so that all three copies are still pending when they are looked at
    // together.
    server.hold(kCreate);
    server.hold(kForward);
    ASSERT_TRUE(test::waitFor(store->sendGif(QStringLiteral("g1"), QStringLiteral("кот"),
                                             QStringLiteral("klipy"))));
    ASSERT_TRUE(test::waitFor(store->sendSnippet(
        CodeSnippet{QStringLiteral(" Заголовок "), QStringLiteral("CPP"), QStringLiteral("int x;")})));
    const Message source = *held(serverIdAt(1));
    ASSERT_TRUE(test::waitFor(store->forward(source, ForwardMode::Anonymous)));
    // These pointers lead into the store's list and are good only while it does not change, so
    // they are not used after the server is released.
    QList<const Message *> pending;
    for (const Message &message : store->messages()) {
        if (message.delivery == MessageDelivery::Pending)
            pending << &message;
    }
    ASSERT_EQ(pending.size(), 3);
    EXPECT_EQ(pending[0]->content.type, QStringLiteral("gif"));
    EXPECT_EQ(pending[1]->content.type, QStringLiteral("snippet"));
    // The snippet is tidied before it is written: " Заголовок " loses its spaces and "CPP" becomes
    // "cpp".
    EXPECT_EQ(pending[1]->content.data["title"], "Заголовок");
    EXPECT_EQ(pending[1]->content.data["language"], "cpp");
    ASSERT_TRUE(pending[2]->forward);
    EXPECT_EQ(pending[2]->forward->mode, ForwardMode::Anonymous);

    // Holding ends before the release, so a request that starts after the release is not caught
    // again.
    server.stopHolding(kCreate);
    server.stopHolding(kForward);
    server.release();
    pump();
    ASSERT_TRUE(runUntil([&] {
        return std::none_of(store->messages().cbegin(), store->messages().cend(),
                            [](const Message &m) { return m.delivery != MessageDelivery::Stored; });
    }));
    // The GIF and the snippet share one address; the forward has its own and is counted below.
    EXPECT_EQ(createRequests(), 2);
    EXPECT_EQ(server.requestCount(kForward, "POST"), 1);
}

// A chat opened right after signing in, before the account's cache attached: its store was
// made without the durable outbox, which alone sends GIFs and snippets. Once the cache has
// attached they go through the account's outbox instead of failing for as long as the chat
// stays open.
class TimelineSendBeforeTheCacheAttaches : public TimelineSendFixture {
protected:
    // Attaches the cache but no runtime. The callback returns the member as it stands when asked:
    // null now, and the runtime once a test calls startOutbox().
    void SetUp() override
    {
        TimelineSendFixture::SetUp();
        messages.addTexts(kChat, kOther, 3);
        attachOutbox(false);
        attachedDurableOutbox = [this] { return runtime; };
        makeSendingStore(false);
        test::waitFor(store->load());
        settle();
    }
};

TEST_F(TimelineSendBeforeTheCacheAttaches, AGifAndASnippetGoThroughTheOutboxThatAttachedLater)
{
    // There is no runtime yet, so the GIF is refused with false and nothing is kept for later.
    EXPECT_FALSE(test::waitFor(store->sendGif(QStringLiteral("g0"), QStringLiteral("кот"),
                                              QStringLiteral("klipy"))));
    startOutbox();
    // Held at the server, so both are still the outbox's when counted.
    server.hold(kCreate);
    ASSERT_TRUE(test::waitFor(store->sendGif(QStringLiteral("g1"), QStringLiteral("кот"),
                                             QStringLiteral("klipy"))));
    ASSERT_TRUE(test::waitFor(store->sendSnippet(
        CodeSnippet{QStringLiteral("main.sql"), QStringLiteral("sql"), QStringLiteral("select 1;")})));
    EXPECT_EQ(openOperations().size(), 2);
    server.stopHolding(kCreate);
    server.release();
    pump();
    ASSERT_TRUE(runUntil([&] {
        return std::count_if(store->messages().cbegin(), store->messages().cend(), [](const Message &m) {
                   return m.delivery == MessageDelivery::Stored
                          && (m.content.type == u"gif" || m.content.type == u"snippet");
               }) == 2;
    }));
    // Two and not three: the GIF refused before the outbox attached is not sent afterwards.
    EXPECT_EQ(createRequests(), 2);
    const FakeChat *chat = messages.chat(kChat);
    ASSERT_NE(chat, nullptr);
    // The server has them in the order they were sent, the GIF just before the snippet.
    EXPECT_EQ(chat->messages.at(chat->messages.size() - 2).contentType(), QStringLiteral("gif"));
    EXPECT_EQ(chat->messages.last().contentType(), QStringLiteral("snippet"));
}

TEST_F(TimelineSend, RefusedSendsAnswerFalseWithoutTouchingTheReplyTarget)
{
    const Message target = *held(serverIdAt(1));
    store->replyTo(target);
    struct Case {
        const char *title;
        const char *source;
    };
    // A blank title, a source of nothing but white space, and a null title, which the loop turns
    // into one that is too long.
    const Case cases[] = {{"  ", "x"}, {"t", " \n "}, {nullptr, "x"}};
    for (const Case &c : cases) {
        // A null title becomes 121 letters. They are Cyrillic, two bytes each in UTF-8, so the
        // length in characters and in bytes differs.
        const QString title = c.title ? QString::fromUtf8(c.title) : QString(121, u'я');
        EXPECT_FALSE(test::waitFor(store->sendSnippet(
            CodeSnippet{title, QStringLiteral("cpp"), QString::fromUtf8(c.source)})));
        // Checked in each round: an accepted send takes the reply target, so a refused one must
        // leave it for the next attempt.
        EXPECT_TRUE(store->replyingTo());
    }
    EXPECT_FALSE(test::waitFor(store->sendGif(QStringLiteral("g1"), {}, QString())));
    // Three spaces trim to an empty text, which is refused.
    EXPECT_FALSE(test::waitFor(store->send(QStringLiteral("   "), store->newClientId())));
    EXPECT_TRUE(store->replyingTo());
    // A deleted message is not forwarded.
    messages.deleteMessage(kChat, serverIdAt(3));
    // The deletion reaches the store as a live event; forward once the store holds it.
    ASSERT_TRUE(runUntil([&] {
        // Looked up afresh in each round, because the live event may replace the held message.
        const Message *deleted = held(serverIdAt(3));
        return deleted && deleted->isDeleted();
    }));
    EXPECT_FALSE(test::waitFor(store->forward(*held(serverIdAt(3)), ForwardMode::Copy)));
    // Covers all the refusals above: none of them wrote an operation that the pump could send
    // later.
    EXPECT_TRUE(openOperations().isEmpty());
}

TEST_F(TimelineSend, AnAttachmentSendCarriesTheReplyOfItsShownCopy)
{
    messages.addAttachment(QStringLiteral("a1"), QStringLiteral("cat.png"),
                           QStringLiteral("image/png"));
    const Message target = *held(serverIdAt(2));
    store->replyTo(target);
    Attachment attachment;
    attachment.id = QStringLiteral("a1");
    attachment.fileName = QStringLiteral("cat.png");
    attachment.mimeType = QStringLiteral("image/png");
    // Shows the copy and moves the reply target onto it at once, before the outbox knows of the
    // send.
    const QString shown = store->beginAttachmentSend(attachment, QStringLiteral("котик"), {},
                                                     QStringLiteral("album-1"), false,
                                                     QStringLiteral("ignored"));
    EXPECT_TRUE(isCanonicalUuidV7(shown));
    ASSERT_TRUE(held(shown));
    EXPECT_FALSE(store->replyingTo());
    EXPECT_FALSE(openOperations().size());

    // No reply is passed here. The store takes it from the copy that clientId names, so a reply
    // chosen in the meantime would not slip in.
    ASSERT_TRUE(test::waitFor(store->sendAttachment({.attachment = attachment,
                                                     .caption = QStringLiteral("котик"),
                                                     .groupId = QStringLiteral("album-1"),
                                                     .clientId = shown,
                                                     .legacyClientId = QStringLiteral("u-1")})));
    pump();
    ASSERT_TRUE(runUntil([&] { return held(shown)->delivery == MessageDelivery::Stored; }));
    const Json body = server.lastRequest(kCreate, "POST")->jsonBody();
    // The shown copy's id goes to the server, not the legacy id "u-1".
    EXPECT_EQ(body["messageId"], toStd(shown));
    EXPECT_EQ(body["replyToMessageId"], toStd(target.id));
    // The type follows from the MIME type, here image/png.
    EXPECT_EQ(body["content"]["type"], "image");
    EXPECT_EQ(held(shown)->content.groupId(), QStringLiteral("album-1"));
}

TEST_F(TimelineSend, AFailedHandOverMarksTheShownAttachmentFailed)
{
    Attachment attachment;
    attachment.id = QStringLiteral("a1");
    attachment.fileName = QStringLiteral("doc.pdf");
    const QString shown = store->beginAttachmentSend(attachment, {}, {}, std::nullopt, false, {});
    // Fenced between showing and handing over, so the copy is already on screen when the write is
    // refused.
    test::waitFor(outboxStore->fence(partition));
    EXPECT_FALSE(test::waitFor(store->sendAttachment({.attachment = attachment, .clientId = shown})));
    // A refused text leaves no copy, but this one was shown before the write, so it stays and is
    // marked failed.
    EXPECT_EQ(held(shown)->delivery, MessageDelivery::Failed);
}

} // namespace
