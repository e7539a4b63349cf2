// The conversation's list model follows the timeline change by change.

#include "timeline_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Feeds server events to a loaded timeline and checks which signals the list model emits for each.
// Setup loads ten messages from the other user and clears the recorded signals, so the counts
// cover only what a test does itself. A test then changes the fake chat or plants local copies
// through the store's probe, runs the event loop until the store has caught up, and compares the
// signals and roles. Row 0 is the newest message, so rows count against the sequence.
class TimelineModelTest : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        messages.addTexts(kChat, kOther, 10);
        connectRealtime();
        makeStore();
        test::waitFor(store->load());
        settle();
        // Cleared last, after everything has settled, so that signals from loading do not count in
        // a test's totals.
        modelSignals = ModelSignals();
    }
    // Reads the chat's last sequence after emitting, since the event itself advances it, then runs
    // the loop until the store's position reaches it. It has to return void because ASSERT_TRUE
    // leaves the function with a bare return.
    void emitAndApply(const QString &type, const Json &data)
    {
        messages.emitChatEvent(kChat, type, data);
        const qint64 sequence = messages.chat(kChat)->lastSequence;
        ASSERT_TRUE(runUntil([&] { return position() == sequence; }));
    }
    QVariant roleAt(int row, TimelineModel::Role role)
    {
        return model->data(model->index(row), role);
    }
};

} // namespace

TEST_F(TimelineModelTest, ANewMessageIsOneInsertAtTheTop)
{
    messages.addText(kChat, kOther, QStringLiteral("свежее"));
    ASSERT_TRUE(runUntil([&] { return model->rowCount() == 11; }));
    // The pair is the first and last row of one insert: a single row at 0.
    EXPECT_EQ(modelSignals.insertedRows, (QList<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(modelSignals.total(), 1);
    EXPECT_EQ(roleAt(0, TimelineModel::TextRole).toString(), QStringLiteral("свежее"));
    EXPECT_EQ(roleAt(0, TimelineModel::SenderNameRole).toString(), QStringLiteral("Борис"));
    EXPECT_FALSE(roleAt(0, TimelineModel::MineRole).toBool());
}

TEST_F(TimelineModelTest, ChangesOfAShownMessageNameTheirRoles)
{
    const QString id = serverIdAt(4);
    const int row = model->rowOf(id);
    // Rows run newest first: with ten messages the fourth is at row 10 - 4 = 6. None of the
    // changes below may move it.
    ASSERT_EQ(row, 6);
    struct Case {
        const char *what;
        std::function<void()> change;
        QList<int> roles;
    };
    // The cases run in this order on the same message. The deletion has to be last, and it meets a
    // message that already carries an edit and a reaction.
    const Case cases[] = {
        {"an edit",
         [&] { messages.editText(kChat, id, QStringLiteral("правка")); },
         {TimelineModel::TextRole, TimelineModel::EditedRole, TimelineModel::RevisionRole}},
        {"a reaction", [&] { messages.react(kChat, id, kOther, QStringLiteral("🎉")); },
         {TimelineModel::ReactionsRole}},
        {"a deletion", [&] { messages.deleteMessage(kChat, id); },
         {TimelineModel::ContentTypeRole, TimelineModel::TextRole, TimelineModel::DeletedRole,
          TimelineModel::RevisionRole, TimelineModel::ReactionsRole}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        modelSignals = ModelSignals();
        c.change();
        const qint64 sequence = messages.chat(kChat)->lastSequence;
        ASSERT_TRUE(runUntil([&] { return position() == sequence; }));
        EXPECT_EQ(modelSignals.total(), 1);
        // Asserted, not just expected, because first() below needs a non-empty list.
        ASSERT_EQ(modelSignals.changedRoles.size(), 1);
        QList<int> roles = c.roles;
        // List equality depends on order, so the expected roles are put in ascending order; the
        // table above can then name them in any order.
        std::sort(roles.begin(), roles.end());
        EXPECT_EQ(modelSignals.changedRoles.first(), roles);
        EXPECT_EQ(model->rowOf(id), row);
    }
    EXPECT_TRUE(roleAt(row, TimelineModel::DeletedRole).toBool());
}

TEST_F(TimelineModelTest, ACopyThatTheServerSequencesMovesToItsPlace)
{
    // Two own copies on their way are shown above every sequenced message, the newer on top.
    const Instant now = clock.now();
    TimelineStoreProbe::holdLocalCopy(
        *store, Message::pendingCanonical(kChat, now, QStringLiteral("p1"), std::nullopt,
                                          std::nullopt, kOwn, {.text = QStringLiteral("раз")}));
    TimelineStoreProbe::holdLocalCopy(
        *store, Message::pendingCanonical(kChat, now + std::chrono::milliseconds(5),
                                          QStringLiteral("p2"), std::nullopt, std::nullopt, kOwn,
                                          {.text = QStringLiteral("два")}));
    ASSERT_EQ(model->idAt(0), QStringLiteral("p2"));
    ASSERT_EQ(model->idAt(1), QStringLiteral("p1"));
    // Planting the two copies inserted rows of its own; from here only the server's event counts.
    modelSignals = ModelSignals();

    // The server took the second one first: it becomes the newest sequenced message, below the
    // copy still on its way.
    emitAndApply(QStringLiteral("message.created"),
                 Json{{"message", messageObject(QStringLiteral("p2"), 11, 1,
                                                QStringLiteral("два"), kOwn)}});
    EXPECT_EQ(model->idAt(0), QStringLiteral("p1"));
    EXPECT_EQ(model->idAt(1), QStringLiteral("p2"));
    EXPECT_EQ(modelSignals.moved, 1);
    // The same final order could come from a removal and an insert, but a view's persistent
    // indexes follow a row only through a real move.
    EXPECT_EQ(modelSignals.inserted + modelSignals.removed + modelSignals.resets, 0);
    EXPECT_EQ(roleAt(1, TimelineModel::DeliveryRole).toString(), QStringLiteral("stored"));
    EXPECT_EQ(roleAt(1, TimelineModel::ReceiptRole).toString(), QStringLiteral("sent"));
    expectModelMirrorsStore();
}

TEST_F(TimelineModelTest, ThePeersReadMarkerChangesTheReceiptOfOwnRows)
{
    // This message follows ten others and gets sequence 11, so a read marker at 11 just covers it.
    const QString own = messages.addText(kChat, kOwn, QStringLiteral("моё")).id;
    ASSERT_TRUE(runUntil([&] { return model->rowCount() == 11; }));
    modelSignals = ModelSignals();
    emitAndApply(QStringLiteral("receipt.read"),
                 Json{{"visibility", "group"}, {"lastReadSequence", 11}});
    EXPECT_EQ(roleAt(model->rowOf(own), TimelineModel::ReceiptRole).toString(),
              QStringLiteral("read"));
    // A lower bound: the receipt may change through more than one signal, as long as no row comes
    // or goes.
    EXPECT_GE(modelSignals.changed, 1);
    EXPECT_EQ(modelSignals.inserted + modelSignals.removed + modelSignals.resets, 0);
}
