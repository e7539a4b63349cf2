// Actions on existing messages against the fake server: the reply target, edits with their
// command ids and window, deletions, reactions toggled optimistically, pins.

#include "timeline_fixture.h"

#include "features/messages/domain/mention_span.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Fixture with a loaded timeline of three messages: two from the other user, then one of the
// user's own. Actions go through the store to the fake server, and tests compare the store's copy
// with the requests that were recorded.
class TimelineActions : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        messages.addTexts(kChat, kOther, 2);
        own = messages.addText(kChat, kOwn, QStringLiteral("моё")).id;
        connectRealtime();
        makeStore();
        test::waitFor(store->load());
        settle();
    }
    // Returns a copy, which a test can keep as a snapshot while the store moves on. The message
    // must be held, as the result of the lookup is dereferenced without a check.
    Message heldMessage(const QString &id) const { return *store->messageById(id); }
    QString editPath() const { return QStringLiteral("/v1/chats/c1/messages/") + own; }

    QString own;
};

TEST_F(TimelineActions, TheReplyTargetIsSetClearedAndRestored)
{
    const Message other = heldMessage(serverIdAt(1));
    int notified = 0;
    QObject::connect(store.get(), &TimelineStore::changed, [&] { ++notified; });
    store->replyTo(other);
    // Repeating the current target is not a change, hence a single notification for the two calls.
    store->replyTo(other);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(store->replyingTo()->id, other.id);
    store->restoreReplyTo(own); // only while none is set
    EXPECT_EQ(store->replyingTo()->id, other.id);
    store->cancelReply();
    EXPECT_FALSE(store->replyingTo());
    store->restoreReplyTo(own);
    EXPECT_EQ(store->replyingTo()->id, own);
    // Deleting the target clears it.
    test::waitFor(store->deleteMessage(heldMessage(own)));
    EXPECT_FALSE(store->replyingTo());
    // The message is a tombstone by now, and a deleted message is not accepted as a reply target.
    store->replyTo(heldMessage(own));
    EXPECT_FALSE(store->replyingTo());
}

TEST_F(TimelineActions, AnUnchangedEditSendsNothing)
{
    // Surrounding spaces do not count as a change: " моё " is compared as "моё". The default
    // outcome carries neither an error nor a conflict.
    EXPECT_EQ(test::waitFor(store->editMessage(heldMessage(own), {}, QStringLiteral(" моё "))),
              EditOutcome{});
    EXPECT_EQ(server.requestCount(editPath(), "PATCH"), 0);
}

TEST_F(TimelineActions, ARepeatedEditReusesItsCommandIdAndAChangedOneDoesNot)
{
    server.failNext(editPath(), 503, std::nullopt, 2);
    // All three edits start from this one snapshot, so only the text distinguishes them. The
    // repeated "новое" keeps its editId, and "новее" gets a new one.
    const Message message = heldMessage(own);
    const EditOutcome lost = test::waitFor(store->editMessage(message, {}, QStringLiteral("новое")));
    EXPECT_TRUE(lost.error);
    EXPECT_FALSE(lost.conflict);
    // A failed edit must not leave the message marked as being edited, or the retry below would be
    // blocked by its own predecessor.
    EXPECT_FALSE(store->isEditing(message));
    test::waitFor(store->editMessage(message, {}, QStringLiteral("новое")));
    test::waitFor(store->editMessage(message, {}, QStringLiteral("новее")));
    const auto edits = server.requestsTo(editPath(), "PATCH");
    ASSERT_EQ(edits.size(), 3);
    EXPECT_EQ(edits[0].jsonBody()["editId"], edits[1].jsonBody()["editId"]);
    EXPECT_NE(edits[1].jsonBody()["editId"], edits[2].jsonBody()["editId"]);
    settle();
    EXPECT_EQ(heldMessage(own).content.display(), QStringLiteral("новее"));
}

TEST_F(TimelineActions, AnEditConflictReloadsAndSaysSo)
{
    // Taken before the other device's edit. The store learns of that edit in settle(), but the
    // edit below still starts from the old version and so conflicts.
    const Message stale = heldMessage(own);
    messages.editText(kChat, own, QStringLiteral("с другого устройства"));
    settle();
    // Cleared so that the one history request counted at the end can only be the reload caused by
    // the conflict.
    server.clearRequests();
    const EditOutcome outcome = test::waitFor(store->editMessage(stale, {}, QStringLiteral("моё!")));
    EXPECT_TRUE(outcome.conflict);
    EXPECT_EQ(outcome.error, QStringLiteral("Сообщение уже изменили"));
    settle();
    EXPECT_EQ(server.requestCount(kHistory, "GET"), 1);
}

// The limit itself is already outside the window. With the first message created at T and the
// second at T+1 min, the clock ends at T+48 h: ages are 48:00 and 47:59, and just the second can
// be edited.
TEST_F(TimelineActions, TheEditWindowEndsExactlyFortyEightHoursAfterCreation)
{
    const QString early = own;
    clock.advance(std::chrono::minutes(1));
    const QString late = messages.addText(kChat, kOwn, QStringLiteral("позже")).id;
    settle();
    // The minute that has already passed is subtracted, so the older message lands exactly on the
    // limit.
    clock.advance(std::chrono::hours(48) - std::chrono::minutes(1));
    // One message is exactly 48 h old, the other a minute younger.
    EXPECT_FALSE(store->canEdit(heldMessage(early)));
    EXPECT_TRUE(store->canEdit(heldMessage(late)));
    EXPECT_EQ(test::waitFor(store->editMessage(heldMessage(late), {}, QStringLiteral("ещё можно"))),
              EditOutcome{});
    const EditOutcome refused =
        test::waitFor(store->editMessage(heldMessage(early), {}, QStringLiteral("уже нельзя")));
    EXPECT_EQ(refused.error,
              QStringLiteral("Прошло слишком много времени, сообщение уже не изменить"));
    // An expired window is an error of its own, not a conflict, and the text shown stays as it
    // was.
    EXPECT_FALSE(refused.conflict);
    EXPECT_EQ(heldMessage(early).content.display(), QStringLiteral("моё"));
}

TEST_F(TimelineActions, DeletingAPendingCopyDoesNothing)
{
    // A local copy still on its way has no counterpart on the server, so deleting it must send no
    // request. The wildcard path covers deletions of any message in the chat.
    Message copy = Message::pending(std::nullopt, kChat, QStringLiteral("local-1"), clock.now(),
                                    std::nullopt, std::nullopt, kOwn, QStringLiteral("в пути"));
    TimelineStoreProbe::holdLocalCopy(*store, copy);
    EXPECT_FALSE(test::waitFor(store->deleteMessage(copy)));
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/c1/messages/*"), "DELETE"), 0);

    // An empty result means no error text. The deleted message remains in the timeline as a
    // tombstone instead of disappearing.
    EXPECT_FALSE(test::waitFor(store->deleteMessage(heldMessage(own))));
    EXPECT_TRUE(heldMessage(own).content.isTombstone());
    EXPECT_EQ(test::waitFor(store->deleteMessage(heldMessage(serverIdAt(1)))),
              QStringLiteral("Это сообщение нельзя удалить"))
        << "the server's refusal is shown";
}

TEST_F(TimelineActions, OnlyTheAnswerToTheLatestToggleIsTaken)
{
    const QString id = serverIdAt(1);
    const QString path = QStringLiteral("/v1/chats/c1/messages/") + id + QStringLiteral("/reaction");
    // Both toggles must be on their way at once for their answers to compete, so the server holds
    // them.
    server.hold(path);
    auto first = store->react(id, QStringLiteral("👍"));
    // Waiting until the first request has arrived fixes the order, so that releaseNext below
    // answers 👍 and not ❤️. The reaction is already visible although no answer has come.
    ASSERT_TRUE(server.waitForHeld(1, path));
    EXPECT_EQ(heldMessage(id).reactions->currentUserReaction, QStringLiteral("👍"));
    auto second = store->react(id, QStringLiteral("❤️"));
    ASSERT_TRUE(server.waitForHeld(2, path));
    EXPECT_EQ(heldMessage(id).reactions->currentUserReaction, QStringLiteral("❤️"));
    server.releaseNext(path);
    settle();
    // The first answer (👍) came back after the second toggle: dropped.
    EXPECT_EQ(heldMessage(id).reactions->currentUserReaction, QStringLiteral("❤️"));
    server.release(path);
    test::waitFor(std::move(first));
    test::waitFor(std::move(second));
    EXPECT_EQ(heldMessage(id).reactions->currentUserReaction, QStringLiteral("❤️"));
    // The optimistic change and the server's answer describe the same reaction, so it must be
    // counted once, not twice.
    EXPECT_EQ(heldMessage(id).reactions->countOf(QStringLiteral("❤️")), 1);
}

TEST_F(TimelineActions, ARefusedReactionPutsThePreviousOnesBack)
{
    const QString id = serverIdAt(2);
    server.failNext(QStringLiteral("/v1/chats/c1/messages/:id/reaction"), 422, QStringLiteral("invalid_reaction"));
    test::waitFor(store->react(id, QStringLiteral("👍")));
    // The message had no reaction of the user before, and after the refusal either no reactions at
    // all or none of the user's own is acceptable.
    EXPECT_FALSE(heldMessage(id).reactions && heldMessage(id).reactions->currentUserReaction);
    EXPECT_TRUE(store->error());
    // Not in the catalogue: nothing happens.
    test::waitFor(store->react(id, QStringLiteral("🦄")));
    // Still the one request from the refused attempt, so the unknown emoji was stopped before the
    // network.
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/c1/messages/:id/reaction")), 1);
}

TEST_F(TimelineActions, PinningFollowsTheServerAndItsRefusals)
{
    const Message message = heldMessage(serverIdAt(1));
    const QString path = QStringLiteral("/v1/chats/c1/messages/:id/pin");
    EXPECT_FALSE(test::waitFor(store->pin(message)));
    EXPECT_TRUE(store->isPinned(message.id));
    // Pinning a message that is already pinned succeeds without another PUT, as the count below
    // shows.
    EXPECT_FALSE(test::waitFor(store->pin(message)));
    EXPECT_EQ(server.requestCount(path, "PUT"), 1);

    const Message another = heldMessage(serverIdAt(2));
    // The limit is the server's answer, not something the test fills up with pins. The store turns
    // the code into a text and leaves the message unpinned.
    server.failNext(path, 409, QStringLiteral("message_pin_limit_exceeded"));
    EXPECT_EQ(test::waitFor(store->pin(another)),
              QStringLiteral("Больше пятидесяти закреплённых в один чат нельзя"));
    EXPECT_FALSE(store->isPinned(another.id));

    EXPECT_FALSE(test::waitFor(store->unpinById(message.id)));
    EXPECT_FALSE(store->isPinned(message.id));
    // Empty on the server as well: the refused pin left no trace, and the first one is really
    // gone.
    EXPECT_TRUE(messages.chat(kChat)->pins.isEmpty());

    heldToken.reset();
    EXPECT_EQ(test::waitFor(store->pin(message)), QStringLiteral("Сессия истекла"));
}

} // namespace
