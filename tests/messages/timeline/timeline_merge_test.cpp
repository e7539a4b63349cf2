// How chat events change the timeline, and how messages merge by id and revision.

#include "timeline_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Feeds chat events to a store that holds three messages by somebody else, and checks what it
// holds afterwards. emitAndApply sends an event through the fake server and returns once the
// store's position has reached the chat's last sequence, so the checks that follow see the event's
// effect. Events of one test build on each other, since they all act on the same store. Tests that
// change held messages also compare the model with the store at the end.
class TimelineMerge : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        messages.addTexts(kChat, kOther, 3);
        connectRealtime();
        makeStore();
        test::waitFor(store->load());
        settle();
    }
    // Sends an event through the server's feed and waits until the store has applied it.
    void emitAndApply(const QString &type, const Json &data)
    {
        messages.emitChatEvent(kChat, type, data);
        // Read after the emit, so that it counts the event just sent; read before, the wait could
        // end with the event still on its way.
        const qint64 sequence = messages.chat(kChat)->lastSequence;
        ASSERT_TRUE(runUntil([&] { return position() == sequence; })) << type.toStdString();
    }
    Json updated(const Json &message) { return Json{{"message", message}}; }
};

} // namespace

TEST_F(TimelineMerge, AnUpdateWinsUnlessItIsOlderOrWouldReviveADeletedMessage)
{
    const QString id = serverIdAt(2); // revision 1 on the server
    struct Case {
        const char *what;
        qint64 revision;
        const char *text;
        bool deleted;
        const char *expectedText;
        qint64 expectedRevision;
    };
    // The order matters, as each case starts from what the one before left: revision 1 survives 0,
    // is replaced by another 1, then by 2, then by the deletion at 3, which 4 cannot undo.
    const Case cases[] = {
        {"an older revision is ignored", 0, "older", false, "message 2", 1},
        {"the same revision replaces", 1, "same", false, "same", 1},
        {"a newer revision replaces", 2, "newer", false, "newer", 2},
        {"a deletion", 3, "", true, "Сообщение удалено", 3},
        {"a deleted message is never revived", 4, "back", false, "Сообщение удалено", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Json message = messageObject(id, 2, c.revision, QString::fromUtf8(c.text));
        // A deletion arrives as an ordinary update with a deletion time and tombstone content, so
        // the case's own text is not used.
        if (c.deleted) {
            message["deletedAt"] = toStd(formatIso8601(clock.now()));
            message["content"] = Json{{"type", "tombstone"},
                                      {"version", 1},
                                      {"data", Json::object()},
                                      {"fallback", "Сообщение удалено"}};
        }
        emitAndApply(QStringLiteral("message.updated"), updated(message));
        const Message *held = store->messageById(id);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->content.display(), QString::fromUtf8(c.expectedText));
        // Text and revision are both needed: at an equal revision only the text shows the
        // replacement, and after the deletion the revision staying at 3 shows that 4 was dropped
        // whole.
        EXPECT_EQ(held->revision, c.expectedRevision);
    }
    expectModelMirrorsStore();
}

TEST_F(TimelineMerge, EventsThatChangeNothingHeldStillMoveThePosition)
{
    // Taken after the setup has settled, so any later difference comes from the events below.
    const int requestsBefore = static_cast<int>(server.requests().size());
    struct Case {
        const char *type;
        Json data;
    };
    // In turn: messages the store does not hold, a message of another chat in this chat's feed, a
    // type made up for the test, an empty payload, and fields of the wrong kind. Each must still
    // advance the position, or emitAndApply would time out.
    const Case cases[] = {
        {"message.updated", updated(messageObject(QStringLiteral("outside"), 1, 9, "x"))},
        {"reaction.updated",
         Json{{"messageId", "outside"}, {"reactions", Json{{"counts", Json{{"👍", 2}}}}}}},
        {"message.created", Json{{"message", [&] {
             Json other = messageObject(QStringLiteral("elsewhere"), 1, 1, QStringLiteral("x"));
             other["chatId"] = "c2";
             return other;
         }()}}},
        {"something.new", Json{{"anything", 1}}},
        {"thread.renamed", Json::object()},
        {"reaction.updated", Json{{"messageId", 42}, {"reactions", "many"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const QStringList before = heldIds();
        emitAndApply(QString::fromLatin1(c.type), c.data);
        EXPECT_EQ(heldIds(), before);
    }
    // An update to a message that is not held does not add it.
    EXPECT_FALSE(store->holds(QStringLiteral("outside")));
    // Gives a late request time to show up before the counts are compared.
    settle();
    EXPECT_EQ(static_cast<int>(server.requests().size()), requestsBefore)
        << "no recovery and no reload";
}

TEST_F(TimelineMerge, AServerCopyReplacesThePendingCopyOfItsClientId)
{
    // Put straight into the store, with no send, so only the events below can replace the copy.
    TimelineStoreProbe::holdLocalCopy(
        *store, Message::pending(std::nullopt, kChat, QStringLiteral("k1"), clock.now(),
                                 std::nullopt, std::nullopt, kOwn, QStringLiteral("привет")));
    ASSERT_TRUE(store->holds(QStringLiteral("k1")));

    Json first = messageObject(QStringLiteral("s1"), 4, 1, QStringLiteral("привет"), kOwn);
    first["clientId"] = "k1";
    emitAndApply(QStringLiteral("message.created"), Json{{"message", first}});
    // messageById no longer finds the client id, while holds still answers for it: the first looks
    // for a message's present id, the second also knows the client id it was sent under.
    EXPECT_FALSE(store->messageById(QStringLiteral("k1")));
    EXPECT_TRUE(store->messageById(QStringLiteral("s1")));
    EXPECT_TRUE(store->holds(QStringLiteral("k1"))) << "held under the server's id";

    // Another server id with the same client id. One client id stands for one held message, so s2
    // takes the place of s1 rather than joining it.
    Json second = messageObject(QStringLiteral("s2"), 5, 1, QStringLiteral("привет"), kOwn);
    second["clientId"] = "k1";
    emitAndApply(QStringLiteral("message.created"), Json{{"message", second}});
    EXPECT_FALSE(store->messageById(QStringLiteral("s1")));
    EXPECT_TRUE(store->messageById(QStringLiteral("s2")));
    // One's own message from another device plays no sound.
    EXPECT_TRUE(sounds.receivedIds.isEmpty());
    expectModelMirrorsStore();
}

TEST_F(TimelineMerge, ReactionsThreadsAndPinsChangeTheHeldMessage)
{
    const QString root = serverIdAt(1);
    emitAndApply(QStringLiteral("reaction.updated"),
                 Json{{"messageId", toStd(root)},
                      {"reactions", Json{{"counts", Json{{"👍", 2}}},
                                         {"currentUserReaction", "👍"}}}});
    // The reactions are optional, so their presence is asserted before they are read.
    ASSERT_TRUE(store->messageById(root)->reactions);
    EXPECT_EQ(store->messageById(root)->reactions->currentUserReaction, QStringLiteral("👍"));
    // A later state without the user's own view keeps the view the store had.
    emitAndApply(QStringLiteral("reaction.updated"),
                 Json{{"messageId", toStd(root)}, {"reactions", Json{{"counts", Json{{"👍", 3}}}}}});
    // The count goes from 2 to 3 while the user's own reaction stays: counts are replaced, a
    // missing own view is not taken as a removed one.
    EXPECT_EQ(store->messageById(root)->reactions->countOf(QStringLiteral("👍")), 3);
    EXPECT_EQ(store->messageById(root)->reactions->currentUserReaction, QStringLiteral("👍"));

    const Json thread = Json{{"id", "t1"}, {"title", "Обсуждение"}, {"replyCount", 4}};
    // The summary is stored on the root message, found by rootMessageId and not by the thread's
    // id.
    emitAndApply(QStringLiteral("thread.summary.updated"),
                 Json{{"rootMessageId", toStd(root)}, {"thread", thread}});
    ASSERT_TRUE(store->messageById(root)->thread);
    EXPECT_EQ(store->messageById(root)->thread->replyCount, 4);
    // A page whose messages leave thread data out keeps the summary.
    test::waitFor(store->load());
    ASSERT_TRUE(store->messageById(root)->thread);
    EXPECT_EQ(store->messageById(root)->thread->title, QStringLiteral("Обсуждение"));

    emitAndApply(QStringLiteral("message.pinned"),
                 Json{{"messageId", toStd(root)}, {"chatId", "c1"}, {"sequence", 1}});
    EXPECT_TRUE(store->isPinned(root));
    // Unpinning needs only the message id; the chat and sequence sent with the pin are not
    // repeated.
    emitAndApply(QStringLiteral("message.unpinned"), Json{{"messageId", toStd(root)}});
    EXPECT_FALSE(store->isPinned(root));
    expectModelMirrorsStore();
}

TEST_F(TimelineMerge, MembershipAndRoleEventsTellTheStanding)
{
    int standing = 0;
    QObject::connect(store.get(), &TimelineStore::standingChanged, [&] { ++standing; });
    // A guest is not counted among the known members; the same user becomes one when the flag
    // turns false. Neither event touches the user's own standing, so the signal stays silent.
    emitAndApply(QStringLiteral("member.membership_updated"),
                 Json{{"userId", "u9"}, {"guest", true}});
    EXPECT_FALSE(store->knownMembers().contains(QStringLiteral("u9")));
    emitAndApply(QStringLiteral("member.membership_updated"),
                 Json{{"userId", "u9"}, {"guest", false}});
    EXPECT_TRUE(store->knownMembers().contains(QStringLiteral("u9")));
    EXPECT_EQ(standing, 0);
    // u1 is the store's own user, which is why this event, unlike those about u9, raises the
    // signal.
    emitAndApply(QStringLiteral("member.role_changed"), Json{{"userId", "u1"}});
    EXPECT_EQ(standing, 1);
}

TEST_F(TimelineMerge, AggregateAndDirectReceiptsMoveThePeerMarkers)
{
    const QString own = messages.addText(kChat, kOwn, QStringLiteral("моё")).id;
    ASSERT_TRUE(runUntil([&] { return store->holds(own); }));
    // A copy, so it outlives changes to the held message. Its receipt still moves from Sent to
    // Read below because receiptOf works from the store's markers and not from a state kept in the
    // message.
    const Message mine = *store->messageById(own);
    EXPECT_EQ(store->receiptOf(mine), MessageReceipt::Sent);

    // 99 lies far beyond the message, so only the user id can keep the receipt at Sent.
    emitAndApply(QStringLiteral("receipt.delivered"),
                 Json{{"visibility", "direct"}, {"userId", "u1"}, {"lastDeliveredSequence", 99}});
    EXPECT_EQ(store->receiptOf(mine), MessageReceipt::Sent) << "one's own other device";

    // Taken after the user's own receipt, so the step of one belongs to the group receipt alone.
    const int version = store->receiptsVersion();
    // A group receipt names no user. Its marker equals the message's sequence, which shows that
    // the limit is inclusive, and Read is reached without a delivered receipt from a peer first.
    emitAndApply(QStringLiteral("receipt.read"),
                 Json{{"visibility", "group"}, {"lastReadSequence", *mine.sequence}});
    EXPECT_EQ(store->receiptOf(mine), MessageReceipt::Read);
    EXPECT_EQ(store->receiptsVersion(), version + 1);
}
