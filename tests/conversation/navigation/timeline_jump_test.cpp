// The scrolling rules of the conversation over a fake viewport: the jump button and "at newest"
// thresholds, older pages near the top, jumps that find, miss or are interrupted, the album
// rule, read reports and `jumpTo`, against the loopback server, real SQLite and the fake clock.

#include "conversation_fixture.h"
#include "conversation_messages.h"
#include "message_samples.h"
#include "fake_timeline_viewport.h"

#include "features/conversation/presentation/navigation/message_context_model.h"
#include "features/messages/data/message_context_store.h"
#include "features/messages/data/timeline_store.h"

namespace quillora::test {
namespace {

// Puts a fake viewport between the tests and the conversation's jumps: a test sets the position
// and row count, triggers a scroll or a jump, and reads back the jumps, frames and centred rows it
// recorded.
struct TimelineJumps : ConversationFixture {
    FakeTimelineViewport viewport;

    // 120 texts in g1: the first page holds "message 71" to "message 120".
    void seedLongChat() { h.messagesState.addTexts(g1(), QStringLiteral("u2"), 120); }
    // Searches the server's messages, not the rows the client holds, so it also finds messages
    // outside the loaded page. An unmatched text gives an empty id.
    QString idOf(const QString &text)
    {
        for (const FakeMessage &m : h.messagesState.chat(g1())->messages)
            if (m.plainText() == text)
                return m.id;
        return {};
    }
    // The chat has to be open before its rows can be counted. The count is copied once, so rows
    // that arrive later do not reach the viewport unless a test sets it again.
    ConversationViewModel &openWithViewport(const QString &chatId)
    {
        open(chatId);
        viewport.rows = rows().count();
        conversation().jumps()->attach(&viewport);
        return conversation();
    }
    // Counts all history requests since the server started, the first page included, so tests
    // compare it with a value taken earlier.
    int historyReads(const QString &chatId)
    {
        return h.server.requestCount(QStringLiteral("/v1/chats/%1/messages").arg(chatId), "GET");
    }
    int readReports(const QString &chatId)
    {
        return h.server.requestCount(QStringLiteral("/v1/chats/%1/read").arg(chatId), "POST");
    }
    bool highlighted(const QString &id)
    {
        // A message that is not held has a negative row and counts as not highlighted.
        const int row = rows().rowOfMessage(id);
        return row >= 0 && rows().data(rows().index(row), TimelineRowsModel::HighlightedRole).toBool();
    }
    // The newest modal is the message-context screen of `id` (asked while it is open).
    bool contextOpenedFor(const QString &id)
    {
        if (overlays.modals().isEmpty())
            return false;
        const ModalRequest &modal = overlays.modals().constLast();
        if (!modal.source.toString().endsWith(QStringLiteral("MessageContextScreen.qml")))
            return false;
        // A missing property or another type of object gives null here, and the checks below turn
        // that into false.
        auto *model = qobject_cast<MessageContextModel *>(
            modal.properties.value(QStringLiteral("model")).value<QObject *>());
        return model && model->store() && model->store()->messageId() == id;
    }
};

TEST_F(TimelineJumps, TheJumpButtonAndAtNewestHaveExactThresholds)
{
    seedLongChat();
    signInLive();
    makeHome();
    ConversationViewModel &vm = openWithViewport(g1());
    struct Case {
        double offset;
        bool showJump;
        bool atNewest;
    };
    // Both limits are inclusive: 24 is still at newest and 240 still hides the button. Between
    // them, as at 24.5, neither is true.
    const Case cases[] = {{0, false, true},      {24, false, true},  {24.5, false, false},
                          {240, false, false},   {240.5, true, false}, {1000, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        viewport.position = c.offset;
        vm.jumps()->onScroll();
        EXPECT_EQ(vm.showJump(), c.showJump);
        EXPECT_EQ(vm.jumps()->isAtNewest(), c.atNewest);
    }
    // No position counts as at newest, and shows no button.
    viewport.positioned = false;
    vm.jumps()->onScroll();
    // The last case left the offset at 1000, so this result comes from the missing position alone.
    EXPECT_TRUE(vm.jumps()->isAtNewest());
    viewport.positioned = true;

    // Go to newest animates to 0 over 260 ms, only when not at newest.
    viewport.position = 24;
    // An offset of 24 still counts as at newest, so no animation starts; from 800 there is exactly
    // one, to 0.
    vm.goToNewest();
    EXPECT_TRUE(viewport.animatedTo.isEmpty());
    viewport.position = 800;
    vm.goToNewest();
    EXPECT_EQ(viewport.animatedTo, QList<double>{0});
}

TEST_F(TimelineJumps, ReadIsReportedOnlyAtTheNewestEdgeInTheForeground)
{
    seedLongChat();
    signInLive();
    makeHome();
    ConversationViewModel &vm = openWithViewport(g1());
    // Opening reported the newest held sequence before the list had a position.
    ASSERT_TRUE(runUntil([&] { return readReports(g1()) >= 1; }));
    const qint64 newest = h.messagesState.chat(g1())->messages.constLast().sequence;
    EXPECT_EQ(h.messagesState.chat(g1())->readSequence.value(h.ann), newest);

    struct Case {
        const char *name;
        double offset;
        std::optional<AppLifecycleState> state;
        bool reports;
    };
    // Each of the first two cases breaks one condition, the offset or the foreground, and the
    // third meets both at the limit.
    const Case cases[] = {
        {"above 24 px", 24.5, AppLifecycleState::Resumed, false},
        {"in the background at the bottom", 0, AppLifecycleState::Hidden, false},
        {"at exactly 24 px", 24, AppLifecycleState::Resumed, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        viewport.position = c.offset;
        h.lifecycle.setState(*c.state);
        // Coming back from Hidden to Resumed can itself send a report, as the end of this test
        // shows, so pending events run before the count is taken.
        drainEventLoop();
        const int before = readReports(g1());
        h.messagesState.addText(g1(), QStringLiteral("u2"), QString::fromLatin1(c.name));
        const qint64 sequence = h.messagesState.chat(g1())->messages.constLast().sequence;
        // Waits until the client holds the new message; without this, an unchanged count could
        // just mean that it had not arrived yet.
        ASSERT_TRUE(runUntil([&] { return vm.inputs().timeline->lastVisibleSequence() == sequence; }));
        drainEventLoop();
        if (c.reports) {
            ASSERT_TRUE(runUntil([&] {
                // Checks the sequence the server stored, not just that a request was made, so a
                // report of an older message would not pass.
                return h.messagesState.chat(g1())->readSequence.value(h.ann) == sequence;
            }));
        } else {
            EXPECT_EQ(readReports(g1()), before);
        }
    }
    // Back in the foreground at the bottom: the newest sequenced message is reported.
    viewport.position = 0;
    h.lifecycle.setState(AppLifecycleState::Hidden);
    h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("пока вас не было"));
    const qint64 last = h.messagesState.chat(g1())->messages.constLast().sequence;
    ASSERT_TRUE(runUntil([&] { return vm.inputs().timeline->lastVisibleSequence() == last; }));
    // The message is already held and nothing scrolls, so the change of state has to trigger the
    // report by itself.
    h.lifecycle.setState(AppLifecycleState::Resumed);
    ASSERT_TRUE(runUntil([&] {
        return h.messagesState.chat(g1())->readSequence.value(h.ann) == last;
    }));
}

TEST_F(TimelineJumps, OlderPagesLoadWithin400PxOfTheTopAndNotDuringAJump)
{
    seedLongChat();
    signInLive();
    makeHome();
    ConversationViewModel &vm = openWithViewport(g1());
    // Offsets grow from 0 at the newest edge, so the largest one is the oldest edge. The position
    // top - 401 is one pixel too far away to load.
    const double top = viewport.maxExtent();
    const int before = historyReads(g1());
    viewport.position = top - 401;
    vm.jumps()->onScroll();
    drainEventLoop();
    EXPECT_EQ(historyReads(g1()), before);

    // A jump that passes near the top asks for nothing while it runs.
    const QString target = idOf(QStringLiteral("message 72"));
    viewport.position = 0;
    // Runs after each frame of the jump and reports a scroll at the very top, where an older page
    // would otherwise be requested.
    viewport.afterFrame = [&] {
        viewport.position = top;
        vm.jumps()->onScroll();
    };
    vm.openMessage(target);
    drainEventLoop();
    EXPECT_EQ(historyReads(g1()), before);
    viewport.afterFrame = nullptr;

    viewport.position = top - 400;
    vm.jumps()->onScroll();
    // Exactly 400 px is near enough. One request adds a page of 50 to the 50 already held, which
    // makes 100.
    ASSERT_TRUE(runUntil([&] { return historyReads(g1()) == before + 1; }));
    ASSERT_TRUE(runUntil([&] { return vm.inputs().timeline->messages().size() == 100; }));
}

TEST_F(TimelineJumps, AJumpStepsUntilBuiltCentresAndHighlightsFor2200Ms)
{
    seedLongChat();
    signInLive();
    makeHome();
    ConversationViewModel &vm = openWithViewport(g1());
    const QString target = idOf(QStringLiteral("message 75"));
    // Rows are numbered from the newest, and 45 texts are newer than "message 75", so its row lies
    // far from the start position and has to be stepped to.
    const int row = rows().rowOfMessage(target);
    ASSERT_GT(row, 10);
    vm.openMessage(target);
    drainEventLoop();
    EXPECT_GT(viewport.frames, 0);
    EXPECT_EQ(viewport.centred, QList<int>{row});
    // Compares each jump with the one before, so it starts at 1. A step of 540 is 0.9 of a 600 px
    // viewport.
    for (int i = 1; i < viewport.jumps.size(); ++i) // 0.9 viewport per frame towards older rows
        EXPECT_DOUBLE_EQ(viewport.jumps[i] - viewport.jumps[i - 1], 540);
    EXPECT_FALSE(vm.jumps()->programmaticScroll());
    EXPECT_TRUE(highlighted(target));
    // The fake clock moves only when told to: the highlight is still on at 2199 ms and gone at
    // exactly 2200 ms.
    h.clock.advance(std::chrono::milliseconds(2199));
    EXPECT_TRUE(highlighted(target));
    h.clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(highlighted(target));
    EXPECT_TRUE(overlays.modals().isEmpty());
}

TEST_F(TimelineJumps, AJumpThatMissesOrIsInterruptedEndsAsThePartSays)
{
    seedLongChat();
    signInLive();
    makeHome();
    ConversationViewModel &vm = openWithViewport(g1());
    const QString target = idOf(QStringLiteral("message 75"));

    // The list ends before the row is ever built: an edge, then the context screen.
    overlays.holdAnswers(true);
    // The target's row lies beyond 10, so with only ten rows the jump reaches the end without
    // finding it. Held answers keep the context screen open long enough to look at its model.
    viewport.rows = 10;
    vm.openMessage(target);
    drainEventLoop();
    EXPECT_TRUE(viewport.centred.isEmpty());
    EXPECT_FALSE(highlighted(target));
    EXPECT_TRUE(contextOpenedFor(target));
    overlays.answerModal(std::nullopt);
    drainEventLoop();

    // The person scrolls during the jump: it stops at once and the button shows again.
    viewport.rows = rows().count();
    viewport.position = 0;
    // Earlier jumps are cleared so that the size below counts this run alone.
    viewport.jumps.clear();
    // The scroll comes right after the first frame, so only one jump is recorded. The offset of
    // 500 is past the 240 limit, which is why the button shows again.
    viewport.afterFrame = [&] {
        viewport.position = 500;
        vm.jumps()->onUserScroll();
    };
    // Answered requests stay in the list, so its size, not its being empty, tells whether another
    // screen was opened.
    const qsizetype modals = overlays.modals().size();
    vm.openMessage(target);
    drainEventLoop();
    EXPECT_EQ(viewport.jumps.size(), 1);
    EXPECT_TRUE(viewport.centred.isEmpty());
    EXPECT_FALSE(vm.jumps()->programmaticScroll());
    EXPECT_TRUE(vm.showJump());
    EXPECT_EQ(overlays.modals().size(), modals);

    // The view goes during the jump: it ends without the context screen.
    viewport.position = 0;
    // Disposes the conversation while the jump is waiting on a frame; the jump must notice this
    // when it goes on. It comes last because the view model is finished afterwards.
    viewport.afterFrame = [&] { conversation().dispose(); };
    vm.openMessage(target);
    drainEventLoop();
    EXPECT_EQ(overlays.modals().size(), modals);
}

TEST_F(TimelineJumps, AMessageNotHeldOpensTheContextScreenWithoutLoading)
{
    seedLongChat();
    signInLive();
    makeHome();
    ConversationViewModel &vm = openWithViewport(g1());
    // The first page starts at "message 71", so this one is on the server but not in the client's
    // timeline.
    const QString old = idOf(QStringLiteral("message 3"));
    const int before = historyReads(g1());
    overlays.holdAnswers(true);
    vm.openMessage(old);
    drainEventLoop();
    EXPECT_TRUE(contextOpenedFor(old));
    // The jump neither pages back through the history nor moves the list; it goes straight to the
    // context screen.
    EXPECT_EQ(historyReads(g1()), before);
    EXPECT_TRUE(viewport.jumps.isEmpty());
    const ModalRequest &modal = overlays.modals().constLast();
    EXPECT_EQ(modal.placement, PaneModalPlacement::FullWindow);
    auto *model = qobject_cast<MessageContextModel *>(
        modal.properties.value(QStringLiteral("model")).value<QObject *>());
    ASSERT_TRUE(model);
    // QPointer turns null when its object is deleted, so the check after closing works whether the
    // store was deleted or only disposed.
    QPointer<MessageContextStore> store = model->store();
    overlays.answerModal(std::nullopt);
    drainEventLoop();
    EXPECT_TRUE(store.isNull() || store->isDisposed()); // the screen's model ended it
}

TEST_F(TimelineJumps, EveryItemOfAnAlbumIsFoundInTheAlbumsRow)
{
    FakeChat &chat = *h.messagesState.chat(g1());
    for (int i = 0; i < 3; ++i) {
        FakeMessage photo;
        photo.id = QStringLiteral("p%1").arg(i + 1);
        photo.senderId = QStringLiteral("u2");
        photo.content = samples::attachment("image", "", "photo.png", "image/png", 1000,
                                   QStringLiteral("https://files.example/p.png"), 800, 600);
        // Each photo has its own attachment id but shares the group id, which is what puts all
        // three in one row.
        photo.content["data"]["attachmentId"] = photo.id.toStdString();
        photo.content["data"]["groupId"] = "album-1";
        h.messagesState.appendMessage(chat, photo);
    }
    // The three photos and 30 texts make 33 messages, few enough for the first page, and the texts
    // keep the album away from the newest edge.
    h.messagesState.addTexts(g1(), QStringLiteral("u2"), 30);
    signInLive();
    makeHome();
    ConversationViewModel &vm = openWithViewport(g1());
    const int albumRow = rows().rowOfMessage(QStringLiteral("p1"));
    ASSERT_GE(albumRow, 0);
    for (const char *id : {"p1", "p2", "p3"}) {
        SCOPED_TRACE(id);
        // Both the record and the position are reset, so each id has to make a jump of its own
        // from the bottom.
        viewport.centred.clear();
        viewport.position = 0;
        vm.openMessage(QString::fromLatin1(id));
        drainEventLoop();
        EXPECT_EQ(viewport.centred, QList<int>{albumRow});
        EXPECT_TRUE(highlighted(QStringLiteral("p1")));
    }
    EXPECT_TRUE(overlays.modals().isEmpty());
}

TEST_F(TimelineJumps, JumpToIsTakenOncePerValueAndOnlyWhenReady)
{
    seedLongChat();
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());
    const QString target = idOf(QStringLiteral("message 100"));
    int taken = 0;
    // The test builds its own view model from a copy of the open chat's inputs, so that it can set
    // the jump target and count how often it is taken.
    ConversationInputs in = p.conversationInputs();
    in.jumpTo = target;
    in.onJumpTaken = [&] { ++taken; };
    ConversationViewModel vm(in);
    // The target was given at construction, before there was a viewport; it is taken once the
    // viewport is attached and the event loop has run.
    vm.jumps()->attach(&viewport);
    viewport.rows = vm.rows()->count();
    drainEventLoop();
    EXPECT_EQ(taken, 1);
    ASSERT_TRUE(runUntil([&] { return !viewport.centred.isEmpty(); }));
    EXPECT_EQ(viewport.centred.constLast(), vm.rows()->rowOfMessage(target));

    // The same value again does nothing; a new one jumps again.
    viewport.centred.clear();
    vm.update(in);
    // Passing the same inputs and then signalling a timeline change are two chances to jump again,
    // and neither may repeat the target already taken.
    emit in.timeline->changed();
    drainEventLoop();
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(viewport.centred.isEmpty());
    in.jumpTo = idOf(QStringLiteral("message 90"));
    vm.update(in);
    emit in.timeline->changed();
    ASSERT_TRUE(runUntil([&] { return taken == 2 && !viewport.centred.isEmpty(); }));
    // This view model was made here and not by open(), so the test ends it itself.
    vm.dispose();
}

} // namespace
} // namespace quillora::test
