// Sending without the durable outbox: straight to the server, with unsent copies kept in the
// legacy outbox table across restarts.

#include "features/cache/data/outbox_entry.h"
#include "timeline_send_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// These tests send through a store that has no durable outbox and compare three views of the
// result: the messages held, the create requests the server received, and the rows left in the
// legacy outbox table. Every test starts with a loaded store and two messages from the other user.
// The restart tests leave or plant a row, call restart(false) and then hydrate(), which is the
// step that sends the row again, restores it as failed or drops it.
class TimelineDirectSend : public TimelineSendFixture {
protected:
    void SetUp() override
    {
        TimelineSendFixture::SetUp();
        messages.addTexts(kChat, kOther, 2);
        attachOutbox(false);
        makeSendingStore(false);
        test::waitFor(store->load());
        settle();
        // This only describes the file to the client. The server knows a1 only after a test calls
        // messages.addAttachment, and until then a send that names it is refused.
        attachment.id = QStringLiteral("a1");
        attachment.fileName = QStringLiteral("cat.png");
        attachment.mimeType = QStringLiteral("image/png");
        attachment.downloadUrl = QStringLiteral("/v1/attachments/a1");
    }
    QList<OutboxEntry> entries() { return test::waitFor(legacyOutbox->read(kChat)); }

    Attachment attachment;
};

TEST_F(TimelineDirectSend, ATextIsReplacedByTheServersMessage)
{
    const QString clientId = store->newClientId();
    // Ids made in this mode do not have the canonical UUID v7 form, so nothing here may rely on
    // that form.
    EXPECT_FALSE(isCanonicalUuidV7(clientId));
    EXPECT_TRUE(test::waitFor(store->send(QStringLiteral("напрямую"), clientId)));
    settle();
    // holds() also matches a client id, while messageById() looks for the message's own id. True
    // and empty together mean that the pending copy, whose id was the client id, has given way to
    // the server's message.
    EXPECT_TRUE(store->holds(clientId));
    EXPECT_FALSE(store->messageById(clientId));
    EXPECT_EQ(server.lastRequest(kCreate, "POST")->jsonBody()["clientId"], toStd(clientId));
    EXPECT_TRUE(entries().isEmpty());
    expectModelMirrorsStore();
}

TEST_F(TimelineDirectSend, AGoneAttachmentFailsForGoodAndKeepsItsCaptionAcrossARestart)
{
    // The server does not know the file.
    const QString shown = store->beginAttachmentSend(attachment, QStringLiteral("котик"), {},
                                                     QStringLiteral("album"), false,
                                                     QStringLiteral("upload-1"));
    EXPECT_EQ(shown, QStringLiteral("upload-1"));
    EXPECT_FALSE(test::waitFor(store->sendAttachment({.attachment = attachment,
                                                      .caption = QStringLiteral("котик"),
                                                      .groupId = QStringLiteral("album"),
                                                      .clientId = shown,
                                                      .legacyClientId = QStringLiteral("upload-1")})));
    const Message failed = *held(QStringLiteral("upload-1"));
    EXPECT_EQ(failed.delivery, MessageDelivery::Failed);
    // A refusal for a missing file is final, unlike the 503 in the last test. Neither retry() nor
    // flush() may send again, so the count of create requests stays at 1.
    EXPECT_FALSE(store->canRetry(failed));
    ASSERT_TRUE(store->failureReason(failed));
    EXPECT_EQ(store->error(), store->failureReason(failed));
    EXPECT_FALSE(test::waitFor(store->retry(failed)));
    test::waitFor(store->flush());
    EXPECT_EQ(createRequests(), 1);

    settle();
    restart(false);
    test::waitFor(store->hydrate());
    const Message restored = *held(QStringLiteral("upload-1"));
    EXPECT_EQ(restored.delivery, MessageDelivery::Failed);
    EXPECT_EQ(restored.content.type, QStringLiteral("image"));
    ASSERT_TRUE(restored.content.caption());
    EXPECT_EQ(restored.content.caption()->text, QStringLiteral("котик"));
    EXPECT_EQ(restored.content.groupId(), QStringLiteral("album"));
    // The row comes back as failed and hydrate() does not send it, so the one request is still the
    // one made before the restart.
    EXPECT_EQ(createRequests(), 1);
}

TEST_F(TimelineDirectSend, AnUnsentAttachmentIsSentAgainAsAnAttachmentAfterARestart)
{
    // Here the server knows the file, so the send after the restart can succeed.
    messages.addAttachment(QStringLiteral("a1"), QStringLiteral("cat.png"), QStringLiteral("image/png"));
    Message copy = Message::pending(std::nullopt, kChat, QStringLiteral("upload-2"), clock.now(),
                                    std::nullopt, std::nullopt, kOwn, QStringLiteral("подпись"),
                                    attachment, QStringLiteral("album"));
    // The row goes straight into the table, past the running store, just as an earlier run would
    // have left it. Only the hydrate() after the restart finds it.
    test::waitFor(legacyOutbox->remember(outboxEntryFor(copy, QStringLiteral("a1"), kChat,
                                                        std::nullopt, std::nullopt)));
    restart(false);
    test::waitFor(store->hydrate());
    settle();
    ASSERT_EQ(createRequests(), 1);
    const Json body = server.lastRequest(kCreate, "POST")->jsonBody();
    EXPECT_EQ(body["clientId"], "upload-2");
    // The type comes from the MIME type image/png. Sending the row as plain text would lose the
    // attachment, group and nested caption checked below.
    EXPECT_EQ(body["content"]["type"], "image");
    EXPECT_EQ(body["content"]["data"]["attachmentId"], "a1");
    EXPECT_EQ(body["content"]["data"]["groupId"], "album");
    EXPECT_EQ(body["content"]["data"]["caption"]["text"], "подпись");
    EXPECT_TRUE(store->holds(QStringLiteral("upload-2")));
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(TimelineDirectSend, ARowWhoseMessageTheCacheHoldsIsForgottenNotSentAgain)
{
    const QString clientId = store->newClientId();
    ASSERT_TRUE(test::waitFor(store->send(QStringLiteral("уже дошло"), clientId)));
    settle();
    ASSERT_TRUE(entries().isEmpty());
    // The server's copy reaches the cached window on the database's own thread.
    ASSERT_TRUE(runUntil([&] {
        // The table is read again on each pass until the client id appears. Restarting earlier
        // could hydrate from a window without the message, and the row would then look unsent.
        const auto cached = test::waitFor(cache->read(kChat));
        return cached && std::any_of(cached->messages.cbegin(), cached->messages.cend(),
                                     [&](const Message &m) { return m.clientId == clientId; });
    }));
    // The row of that send is still in the file, as a run that ended before it was forgotten
    // leaves it; the cached window holds the server's copy with the same client id.
    const Message copy = Message::pending(std::nullopt, kChat, clientId, clock.now(),
                                          std::nullopt, std::nullopt, kOwn,
                                          QStringLiteral("уже дошло"));
    test::waitFor(legacyOutbox->remember(
        outboxEntryFor(copy, std::nullopt, kChat, std::nullopt, std::nullopt)));
    // This proves that the row exists, so an empty table later means that hydrate() removed it.
    ASSERT_EQ(entries().size(), 1);

    restart(false);
    test::waitFor(store->hydrate());
    settle();
    EXPECT_TRUE(store->holds(clientId));
    EXPECT_FALSE(held(clientId)) << "no pending copy comes back";
    // The single request is the original send; a second one would mean the row was sent again.
    EXPECT_EQ(createRequests(), 1);
    EXPECT_TRUE(entries().isEmpty());

    // A second restart shows that the row was deleted from the file and not merely skipped once.
    restart(false);
    test::waitFor(store->hydrate());
    settle();
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(createRequests(), 1);
}

TEST_F(TimelineDirectSend, AFailedSendIsKeptAndRetried)
{
    // Only the next create request fails, so the retry below reaches a working server.
    server.failNext(kCreate, 503);
    const QString clientId = store->newClientId();
    EXPECT_FALSE(test::waitFor(store->send(QStringLiteral("позже"), clientId)));
    settle();
    ASSERT_EQ(held(clientId)->delivery, MessageDelivery::Failed);
    ASSERT_EQ(entries().size(), 1);
    // The row carries the failed state too, so that state does not live in memory alone.
    EXPECT_TRUE(entries().first().failed);
    EXPECT_TRUE(test::waitFor(store->retry(*held(clientId))));
    settle();
    EXPECT_FALSE(held(clientId));
    EXPECT_TRUE(store->holds(clientId));
}

} // namespace
