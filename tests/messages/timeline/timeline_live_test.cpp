// Live events: buffering while the position is not known, gaps filled from the sync endpoint,
// the hard reset, and catching up after the connection was lost.

#include "timeline_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

class TimelineLive : public TimelineFixture {
protected:
    // Every held message's text by id.
    QString textOf(const QString &id)
    {
        const Message *message = store->messageById(id);
        return message ? message->content.display() : QString();
    }
    // Waits until the store holds `count` messages and nothing is being fetched.
    bool waitForHeld(qsizetype count)
    {
        return runUntil([&] { return store->messages().size() == count && quiet(); });
    }
};

} // namespace

TEST_F(TimelineLive, EventsWaitWhileTheFirstPageLoadsAndAreAppliedOnceAfterIt)
{
    messages.addTexts(kChat, kOther, 10);
    connectRealtime();
    makeStore();
    server.hold(kHistory);
    Pending<> loading(store->load());
    ASSERT_TRUE(server.waitForHeld(1, kHistory));

    // While the page is on its way: an event the page will hold (10), and one that follows it
    // and that the server sends before its history has it.
    const int seen = chatEventsSeen;
    sendLiveOnly(QStringLiteral("live-10"), 10, QStringLiteral("message.created"),
                 Json{{"message", messages.messageJson(messages.chat(kChat)->messages.last(),
                                                       std::nullopt)}});
    sendLiveOnly(QStringLiteral("live-11"), 11, QStringLiteral("message.created"),
                 Json{{"message", messageObject(QStringLiteral("m-late"), 11, 1,
                                                QStringLiteral("late"))}});
    ASSERT_TRUE(runUntil([&] { return chatEventsSeen == seen + 2; }));
    EXPECT_EQ(TimelineStoreProbe::buffered(*store), 2);
    EXPECT_TRUE(store->messages().isEmpty());
    EXPECT_EQ(model->rowCount(), 0);

    server.release(kHistory);
    ASSERT_TRUE(loading.waitDone());
    EXPECT_EQ(TimelineStoreProbe::buffered(*store), 0);
    EXPECT_EQ(heldIds(), serverIds(1) << QStringLiteral("m-late"));
    EXPECT_EQ(position(), 11);
    EXPECT_EQ(server.requestCount(kSync), 0);
    // The event that followed the page came live: it is announced.
    EXPECT_EQ(sounds.receivedIds, QStringList({QStringLiteral("m-late")}));
    expectModelMirrorsStore();
}

TEST_F(TimelineLive, AGapIsFilledFromTheSyncPagesAndEachEventAppliesOnce)
{
    messages.addTexts(kChat, kOther, 10);
    connectRealtime();
    makeStore();
    test::waitFor(store->load());
    const QString fifth = serverIdAt(5);

    // 301 events the socket missed: 300 messages and an edit of a held one.
    messages.withholdLive = true;
    messages.addTexts(kChat, kOther, 300);
    messages.editText(kChat, fifth, QStringLiteral("исправлено"));
    messages.withholdLive = false;
    const int signalsBefore = modelSignals.total();
    // The next live event shows the gap.
    const QString live = messages.addText(kChat, kOther, QStringLiteral("live")).id;

    ASSERT_TRUE(waitForHeld(311)) << store->messages().size() << " held, position "
                                  << position().value_or(-1) << ", sync requests "
                                  << server.requestCount(kSync) << ", buffered "
                                  << TimelineStoreProbe::buffered(*store);
    EXPECT_EQ(position(), 312);
    EXPECT_EQ(heldIds(), serverIds(1));
    EXPECT_EQ(textOf(fifth), QStringLiteral("исправлено"));
    // Two pages of at most 200 events, and no reload of the newest page.
    EXPECT_EQ(server.requestCount(kSync), 2);
    EXPECT_EQ(server.requestCount(kHistory), 1);
    EXPECT_EQ(server.requestsTo(kSync).first().queryValue(QStringLiteral("cursor")),
              QStringLiteral("ev:10"));
    EXPECT_EQ(TimelineStoreProbe::buffered(*store), 0);
    // Recovered messages make no sound, the live one that showed the gap was recovered too.
    EXPECT_TRUE(sounds.receivedIds.isEmpty()) << sounds.receivedIds.join(u',').toStdString();
    EXPECT_FALSE(live.isEmpty());
    expectModelMirrorsStore();
    EXPECT_EQ(modelSignals.resets, 0);
    // The recovered messages went into the rows with one insert, the edit with one change.
    EXPECT_LE(modelSignals.total() - signalsBefore, 3);
}

TEST_F(TimelineLive, AResetKeepsOwnUnsentCopiesAndTheNextPageOpensTheWindowAgain)
{
    messages.addTexts(kChat, kOther, 80);
    attachCache();
    connectRealtime();
    makeStore();
    test::waitFor(store->load());
    ASSERT_EQ(store->olderCursor(), QStringLiteral("older:31"));

    const Message pending = Message::pending(std::nullopt, kChat, QStringLiteral("local-1"),
                                             clock.now(), std::nullopt, std::nullopt, kOwn,
                                             QStringLiteral("ещё не ушло"));
    TimelineStoreProbe::holdLocalCopy(*store, pending);

    // The server no longer keeps the events behind the store's cursor.
    messages.withholdLive = true;
    messages.addTexts(kChat, kOther, 5);
    messages.chat(kChat)->eventsRetainedFrom = messages.chat(kChat)->events.size();
    messages.withholdLive = false;
    messages.addText(kChat, kOther, QStringLiteral("after the reset"));

    ASSERT_TRUE(runUntil([&] { return server.requestCount(kHistory) == 2 && quiet(); }));
    // Only the newest page and the own unsent copy: the older window was dropped.
    EXPECT_EQ(heldIds(), serverIds(37) << QStringLiteral("local-1"));
    EXPECT_EQ(store->phase(), TimelinePhase::Ready);
    EXPECT_EQ(position(), 86);
    EXPECT_GE(server.requestCount(QStringLiteral("/v1/chats/c1/pinned-messages")), 1);
    // The next page opened the window again although a copy was held: older history pages.
    EXPECT_EQ(store->olderCursor(), QStringLiteral("older:37"));
    test::waitFor(store->loadOlder());
    EXPECT_EQ(heldIds(), serverIds(1) << QStringLiteral("local-1"));
    expectModelMirrorsStore();
    EXPECT_EQ(modelSignals.resets, 0);
    EXPECT_GE(modelSignals.removed, 1);
}

TEST_F(TimelineLive, AReconnectBringsBackEditsOfOlderMessagesAndEveryMissedMessage)
{
    messages.addTexts(kChat, kOther, 60);
    connectRealtime();
    makeStore();
    test::waitFor(store->load());
    const QString edited = serverIdAt(20);
    const QString deleted = serverIdAt(25);
    const QString reacted = serverIdAt(30);
    FakeMessage reply;
    reply.id = QStringLiteral("reply-1");
    reply.senderId = kOther;
    reply.content = Json{{"type", "text"}, {"version", 1}, {"data", Json{{"text", "ответ"}}}};
    reply.replyToMessageId = deleted;
    messages.appendMessage(*messages.chat(kChat), reply);
    ASSERT_TRUE(runUntil([&] { return store->holds(QStringLiteral("reply-1")); }));

    server.closeAllConnections(1001);
    ASSERT_TRUE(runUntil([&] { return realtime->status() != RealtimeStatus::Ready; }));
    messages.editText(kChat, edited, QStringLiteral("изменено"));
    messages.deleteMessage(kChat, deleted);
    messages.react(kChat, reacted, kOther, QStringLiteral("🔥"));
    messages.emitChatEvent(kChat, QStringLiteral("message.pinned"),
                           Json{{"pin", Json{{"messageId", toStd(reacted)},
                                             {"chatId", toStd(kChat)},
                                             {"sequence", 30},
                                             {"preview", "message 30"}}}});
    messages.addTexts(kChat, kOther, 120);

    clock.advance(1s); // the first retry of the connection
    ASSERT_TRUE(runUntil([&] { return realtime->status() == RealtimeStatus::Ready; }));
    ASSERT_TRUE(runUntil([&] { return server.requestCount(kHistory) == 2 && quiet(); }));

    EXPECT_EQ(textOf(edited), QStringLiteral("изменено"));
    ASSERT_TRUE(store->messageById(deleted));
    EXPECT_TRUE(store->messageById(deleted)->isDeleted());
    ASSERT_TRUE(store->messageById(reacted)->reactions);
    EXPECT_EQ(store->messageById(reacted)->reactions->countOf(QStringLiteral("🔥")), 1);
    EXPECT_TRUE(store->isPinned(reacted));
    // The reply to the deleted message quotes a deleted message now.
    ASSERT_TRUE(store->messageById(QStringLiteral("reply-1"))->replyTo);
    EXPECT_EQ(store->messageById(QStringLiteral("reply-1"))->replyTo->contentType,
              QStringLiteral("tombstone"));
    // Every message from the first one loaded to the newest, without a hole.
    EXPECT_EQ(heldIds(), serverIds(11));
    EXPECT_EQ(position(), messages.chat(kChat)->lastSequence);
    EXPECT_GE(server.requestCount(kSync), 1);
    expectModelMirrorsStore();
    EXPECT_EQ(modelSignals.resets, 0);
}

TEST_F(TimelineLive, AReconnectWhoseCatchUpIsRefusedReopensTheWindowInsteadOfLeavingAHole)
{
    messages.addTexts(kChat, kOther, 60);
    connectRealtime();
    makeStore();
    test::waitFor(store->load());

    server.closeAllConnections(1001);
    ASSERT_TRUE(runUntil([&] { return realtime->status() != RealtimeStatus::Ready; }));
    messages.addTexts(kChat, kOther, 120);
    server.failNext(kSync, 400, QStringLiteral("invalid_cursor"));

    clock.advance(1s);
    ASSERT_TRUE(runUntil([&] { return realtime->status() == RealtimeStatus::Ready; }));
    // The reload after the refused catch-up, then the refresh of the reconnect.
    ASSERT_TRUE(runUntil([&] { return server.requestCount(kHistory) == 3 && quiet(); }));

    // The newest page could not join the held window: it is the window now.
    EXPECT_EQ(heldIds(), serverIds(131));
    EXPECT_EQ(store->olderCursor(), QStringLiteral("older:131"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/c1/pinned-messages")), 1)
        << "pin changes in the hole are read again";
    test::waitFor(store->loadOlder());
    EXPECT_EQ(heldIds(), serverIds(81));
    expectModelMirrorsStore();
}

TEST_F(TimelineLive, LosingTheConnectionDropsBufferedEvents)
{
    messages.addTexts(kChat, kOther, 10);
    connectRealtime();
    makeStore();
    test::waitFor(store->load());

    server.hold(kSync);
    messages.withholdLive = true;
    messages.addTexts(kChat, kOther, 2);
    messages.withholdLive = false;
    messages.addText(kChat, kOther, QStringLiteral("gap"));
    ASSERT_TRUE(server.waitForHeld(1, kSync));
    messages.addText(kChat, kOther, QStringLiteral("while recovering"));
    ASSERT_TRUE(runUntil([&] { return TimelineStoreProbe::buffered(*store) == 2; }));

    server.closeAllConnections(1001);
    ASSERT_TRUE(runUntil([&] { return realtime->status() != RealtimeStatus::Ready; }));
    EXPECT_EQ(TimelineStoreProbe::buffered(*store), 0);
    server.stopHolding(kSync);
    server.release(kSync);
    ASSERT_TRUE(runUntil([&] { return quiet(); }));
    EXPECT_EQ(heldIds(), serverIds(1));
}

TEST_F(TimelineLive, AChatWithoutSequencesAppliesEventsAsTheyComeAndReloadsOnAGap)
{
    messages.addTexts(kChat, kOther, 3);
    connectRealtime();
    makeStore();
    // A server that reports no chat sequence (and so no sync cursor) with its history.
    Json page = Json{{"messages", Json::array()}, {"olderCursor", nullptr}};
    for (const FakeMessage &message : messages.chat(kChat)->messages)
        page["messages"].push_back(messages.messageJson(message, kOwn));
    server.respondNext(kHistory, FakeResponse::json(page));
    test::waitFor(store->load());
    EXPECT_FALSE(position());

    messages.addText(kChat, kOther, QStringLiteral("first live"));
    ASSERT_TRUE(runUntil([&] { return position() == 4; }));
    EXPECT_EQ(store->messages().size(), 4);

    // An event that skips a sequence: nothing to continue from but the newest page.
    messages.withholdLive = true;
    messages.addText(kChat, kOther, QStringLiteral("missed"));
    messages.withholdLive = false;
    messages.addText(kChat, kOther, QStringLiteral("after the gap"));
    ASSERT_TRUE(runUntil([&] { return server.requestCount(kHistory) == 2 && quiet(); }));
    EXPECT_EQ(server.requestCount(kSync), 0);
    EXPECT_EQ(heldIds(), serverIds(1));
}

TEST_F(TimelineLive, AGapTheNewestPageNeverClosesIsRetriedOnlyAFewTimesAMinute)
{
    messages.addTexts(kChat, kOther, 3);
    connectRealtime();
    makeStore();
    // The server's history reports the chat's sequence but no sync cursor, and never reaches
    // the sequence its socket announces below.
    server.on("GET", kHistory, [&](const FakeRequest &) {
        Json page = Json{{"messages", Json::array()}, {"olderCursor", nullptr},
                         {"chatSequence", 3}};
        for (const FakeMessage &message : messages.chat(kChat)->messages)
            page["messages"].push_back(messages.messageJson(message, kOwn));
        return FakeResponse::json(page);
    });
    test::waitFor(store->load());
    settle();
    ASSERT_EQ(position(), 3);
    server.clearRequests();

    sendLiveOnly(QStringLiteral("ahead"), 6, QStringLiteral("something.new"), Json::object());
    for (int second = 0; second < 60 && server.requestCount(kHistory) < 100; ++second) {
        settle();
        clock.advance(1s);
    }
    settle();
    const int histories = server.requestCount(kHistory);
    EXPECT_GE(histories, 1) << "the gap is tried again";
    EXPECT_LE(histories, 6) << "a few times a minute at most";
    EXPECT_LE(server.requestCount(QStringLiteral("/v1/chats/c1/*")), 2 * 6);
    EXPECT_EQ(position(), 3);

    // The page catches up at last (the socket missed those): the next try closes the gap, and
    // the tries stop.
    messages.withholdLive = true;
    messages.addTexts(kChat, kOther, 3);
    messages.withholdLive = false;
    server.on("GET", kHistory, [&](const FakeRequest &) {
        Json page = Json{{"messages", Json::array()}, {"olderCursor", nullptr},
                         {"chatSequence", 6}};
        for (const FakeMessage &message : messages.chat(kChat)->messages)
            page["messages"].push_back(messages.messageJson(message, kOwn));
        return FakeResponse::json(page);
    });
    for (int second = 0; second < 120 && position() != 6; ++second) {
        settle();
        clock.advance(1s);
    }
    settle();
    EXPECT_EQ(position(), 6);
    const int closed = server.requestCount(kHistory);
    for (int second = 0; second < 120; ++second) {
        clock.advance(1s);
        settle();
    }
    EXPECT_EQ(server.requestCount(kHistory), closed);
}

TEST_F(TimelineLive, RecoveryPagesThatDoNotAddUpEndInAReloadOrStop)
{
    struct Case {
        const char *what;
        std::function<Json(qint64 position)> page;
        bool reloads;
    };
    const auto event = [&](qint64 sequence) {
        return Json{{"id", "scripted-" + std::to_string(sequence)},
                    {"type", "something.new"},
                    {"sequence", sequence},
                    {"data", Json::object()}};
    };
    const Case cases[] = {
        {"a page that starts two ahead of the position",
         [&](qint64 at) {
             return Json{{"events", Json::array({event(at + 2)})}, {"nextCursor", "ev:x"},
                         {"sequence", at + 2}, {"hasMore", false}};
         },
         true},
        {"a page whose sequence is beyond its last event",
         [&](qint64 at) {
             return Json{{"events", Json::array({event(at + 1)})}, {"nextCursor", "ev:y"},
                         {"sequence", at + 5}, {"hasMore", false}};
         },
         true},
        {"a page with more that moves neither cursor nor position",
         [&](qint64 at) {
             return Json{{"events", Json::array()}, {"nextCursor", "ev:10"},
                         {"sequence", at}, {"hasMore", true}};
         },
         false},
    };
    messages.addTexts(kChat, kOther, 10);
    connectRealtime();
    makeStore();
    test::waitFor(store->load());
    settle();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int histories = server.requestCount(kHistory);
        const int syncs = server.requestCount(kSync);
        const qint64 at = *position();
        server.respondNext(kSync, FakeResponse::json(c.page(at)));
        // An event two ahead of the position shows a gap and starts the recovery.
        sendLiveOnly(QStringLiteral("gap-%1").arg(at), at + 2, QStringLiteral("something.new"),
                     Json::object());
        ASSERT_TRUE(runUntil([&] { return server.requestCount(kSync) == syncs + 1 && quiet(); }));
        EXPECT_EQ(server.requestCount(kHistory), histories + (c.reloads ? 1 : 0));
        EXPECT_EQ(server.requestCount(kSync), syncs + 1);
    }
}
