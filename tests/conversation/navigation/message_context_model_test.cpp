// The message-context screen's model: the anchored split, the rows with their edge items, the
// paging at 200 px from either end (the server's request log), the phases and the store's end.

#include "conversation_fixture.h"
#include "conversation_messages.h"

#include "features/conversation/presentation/navigation/message_context_model.h"
#include "features/messages/data/message_context_store.h"

#include <QAbstractItemModelTester>

namespace quillora::test {
namespace {

// Checks how an excerpt of a chat around one anchor message is split, turned into rows and
// extended at both ends. A table of four messages drives the split directly. The other tests seed
// the fake server, sign in, open the group and hand a store from contextFor to the model, which
// loads once start() is called. Rows are then compared as a flat list of ids and edge names, and
// paging is judged by the history requests the server logged rather than by what the model
// reports.
Message plain(const char *id, qint64 sequence)
{
    Message m;
    m.id = QString::fromLatin1(id);
    m.sequence = sequence;
    return m;
}

TEST(MessageContextSplit, TheAnchorSplitsOlderNewestFirstFromNewer)
{
    const QList<Message> messages{plain("a", 1), plain("b", 2), plain("c", 3), plain("d", 4)};
    struct Case {
        const char *name;
        const char *anchor;
        QList<int> older;
        QList<int> newer;
    };
    // Both lists hold indexes into the input, not messages. With "c" at index 2, older walks back
    // from it as 1, 0, while newer starts at the anchor itself as 2, 3, so each message lands in
    // exactly one list.
    const Case cases[] = {
        {"in the middle", "c", {1, 0}, {2, 3}},
        {"the oldest", "a", {}, {0, 1, 2, 3}},
        {"the newest", "d", {2, 1, 0}, {3}},
        {"missing: everything is newer", "zz", {}, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MessageContextSplit split = splitAroundAnchor(messages, QString::fromLatin1(c.anchor));
        EXPECT_EQ(split.older, c.older);
        EXPECT_EQ(split.newer, c.newer);
    }
}

struct MessageContext : ConversationFixture {
    QString idOf(const QString &text)
    {
        for (const FakeMessage &m : h.messagesState.chat(g1())->messages)
            if (m.plainText() == text)
                return m.id;
        return {};
    }
    // History reads whose cursor starts with `prefix` ("older:", "newer:").
    int historyReads(const char *prefix)
    {
        int n = 0;
        for (const FakeRequest &request : h.server.requestsTo(QStringLiteral("/v1/chats/g1/messages")))
            if (request.queryValue(QStringLiteral("cursor")).value_or(QString()).startsWith(
                    QString::fromLatin1(prefix)))
                ++n;
        return n;
    }
    // Message rows come out as their ids and other rows as their kind, so one list shows both
    // order and content.
    QStringList kinds(const MessageContextModel &model)
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) {
            const QString kind = model.data(model.index(r), MessageContextModel::KindRole).toString();
            out << (kind == u"message"
                        ? model.data(model.index(r), MessageContextModel::MessageIdRole).toString()
                        : kind);
        }
        return out;
    }
};

TEST_F(MessageContext, RowsEdgesPagingAndTheStoresEnd)
{
    h.messagesState.addTexts(g1(), QStringLiteral("u2"), 200);
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());
    const QString anchor = idOf(QStringLiteral("message 100"));
    MessageContextStore *store = p.contextFor(anchor);
    QPointer<MessageContextStore> watched(store);
    auto model = std::make_unique<MessageContextModel>(h.clock, store, h.ann, &h.app->directory(),
                                                       true);
    // Attached before start(), so the rows that the load and the paging bring in are checked as
    // they arrive; a broken model rule aborts the run.
    QAbstractItemModelTester tester(model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model->phase(), QStringLiteral("loading"));
    model->start();
    ASSERT_TRUE(runUntil([&] { return model->phase() == QStringLiteral("ready"); }));
    QStringList rows = kinds(*model);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.constFirst(), QStringLiteral("olderEdge"));
    EXPECT_EQ(rows.constLast(), QStringLiteral("newerEdge"));
    // The anchor's row number counts the older edge above it. value() gives an empty string for a
    // row out of range, so a wrong number fails the comparison instead of crashing.
    EXPECT_EQ(rows.value(model->anchorRow()), anchor);
    // The anchor is highlighted; the fixed reactions are offered.
    const QVariantMap bubble =
        model->data(model->index(model->anchorRow()), MessageContextModel::BubbleRole).toMap();
    EXPECT_FALSE(bubble.isEmpty());
    EXPECT_EQ(MessageContextModel::reactionChoices(),
              (QStringList{"👍", "❤️", "😂", "🎉", "🔥"}));

    // Paging: within 200 px of either end, both on one change; 201 px asks nothing.
    struct Case {
        double above;
        double below;
        int older;
        int newer;
    };
    const Case cases[] = {{201, 201, 0, 0}, {200, 201, 1, 0}, {201, 200, 0, 1}};
    int olderBefore = historyReads("older:");
    int newerBefore = historyReads("newer:");
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.above).arg(c.below).toStdString());
        model->scrolled(c.above, c.below);
        drainEventLoop();
        // The log only grows, so each case is measured from the totals left by the one before. A
        // stray request at 201/201 would push a total past the expected one, and the wait would
        // run out.
        ASSERT_TRUE(runUntil([&] {
            return historyReads("older:") == olderBefore + c.older
                   && historyReads("newer:") == newerBefore + c.newer;
        }));
        // A request is logged before its answer is applied. Waiting for both flags keeps a page in
        // flight from running into the next case.
        ASSERT_TRUE(runUntil([&] { return !store->loadingOlder() && !store->loadingNewer(); }));
        olderBefore = historyReads("older:");
        newerBefore = historyReads("newer:");
    }
    // Older rows came in above: the anchor moved down by a page and is still there.
    rows = kinds(*model);
    EXPECT_EQ(rows.value(model->anchorRow()), anchor);
    // The first window of 50, one older page and one newer page. Both edge rows remain because 150
    // of the 200 messages are held.
    EXPECT_EQ(rows.size(), 50 + 50 + 50 + 2);

    model->dispose();
    // dispose() ends the store but leaves the object alive, so it can still be read here; it is
    // gone once the model is.
    EXPECT_TRUE(watched->isDisposed());
    watched->dispose(); // the opener's second end is harmless
    model.reset();
    EXPECT_TRUE(watched.isNull());
}

TEST_F(MessageContext, NoCursorsNoEdgesAndAGoneMessageIsUnavailable)
{
    h.messagesState.addTexts(g1(), QStringLiteral("u2"), 10);
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());
    MessageContextModel model(h.clock, p.contextFor(idOf(QStringLiteral("message 1"))), h.ann,
                              &h.app->directory(), false);
    model.start();
    ASSERT_TRUE(runUntil([&] { return model.phase() == QStringLiteral("ready"); }));
    const QStringList rows = kinds(model);
    EXPECT_EQ(rows.size(), 10);
    EXPECT_EQ(model.anchorRow(), 0); // the oldest without an older cursor: nothing above it
    const int before = h.server.requestCount(QStringLiteral("/v1/chats/g1/messages"), "GET");
    // Zero is inside the 200 px range at both ends, yet without cursors there is nothing to ask
    // for.
    model.scrolled(0, 0);
    drainEventLoop();
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/chats/g1/messages"), "GET"), before);

    MessageContextModel gone(h.clock, p.contextFor(QStringLiteral("no-such-message")), h.ann,
                             &h.app->directory(), false);
    gone.start();
    ASSERT_TRUE(runUntil([&] { return gone.phase() == QStringLiteral("unavailable"); }));
    EXPECT_EQ(gone.rowCount(), 0);
}

} // namespace
} // namespace quillora::test
