// The in-chat search against the server's search route: the counter table, stepping from −1,
// "Раньше" at the last held hit with more pages, "Позже" on the newest hit, hits loaded around,
// a hit that cannot be loaded, closing while a hit loads, and a new query.

#include "conversation_fixture.h"
#include "fake_timeline_viewport.h"

#include "features/conversation/presentation/navigation/in_chat_search_model.h"
#include "features/conversation/presentation/navigation/message_context_model.h"
#include "features/messages/data/message_context_store.h"
#include "features/messages/data/message_search_store.h"
#include "features/messages/data/timeline_store.h"

namespace quillora::test {
namespace {

TEST(InChatSearchCounter, ReadsAsThePartShows)
{
    struct Case {
        MessageSearchPhase phase;
        qsizetype hits;
        int index;
        const char *query;
        bool more;
        const char *counter;
    };
    const Case cases[] = {
        {MessageSearchPhase::Searching, 0, -1, "ре", false, "…"},
        {MessageSearchPhase::Failed, 3, 0, "ре", false, ""},
        {MessageSearchPhase::Idle, 0, -1, "р", false, ""},
        {MessageSearchPhase::Ready, 0, -1, "ре", false, "0"},
        {MessageSearchPhase::Ready, 12, -1, "ре", false, "12"},
        {MessageSearchPhase::Ready, 12, 0, "ре", false, "1/12"},
        {MessageSearchPhase::Ready, 30, 0, "ре", true, "1/30+"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.counter);
        EXPECT_EQ(searchCounterText(c.phase, c.hits, c.index, QString::fromUtf8(c.query), c.more),
                  QString::fromUtf8(c.counter));
    }
}

struct InChatSearch : ConversationFixture {
    FakeTimelineViewport viewport;

    // 200 texts; "релиз N" in the oldest 31 (outside the first page), newest last.
    void seed()
    {
        for (int i = 1; i <= 200; ++i) {
            h.clock.advance(std::chrono::seconds(1));
            h.messagesState.addText(g1(), QStringLiteral("u2"),
                                    i <= 31 ? QStringLiteral("релиз %1").arg(i)
                                            : QStringLiteral("просто %1").arg(i));
        }
    }
    InChatSearchModel &openSearch()
    {
        open(g1());
        viewport.rows = 10'000;
        conversation().jumps()->attach(&viewport);
        conversation().toggleSearch();
        return *conversation().search();
    }
    void type(InChatSearchModel &search, const QString &text)
    {
        search.ask(text);
        h.clock.advance(kMessageSearchPause);
        ASSERT_TRUE(runUntil([&] {
            return search.store()->phase() != MessageSearchPhase::Searching;
        }));
        drainEventLoop();
    }
    QString textOf(const QString &id)
    {
        const FakeMessage *m = h.messagesState.message(g1(), id);
        return m ? m->plainText() : QString();
    }
    bool highlighted(const QString &id)
    {
        const int row = rows().rowOfMessage(id);
        return row >= 0 && rows().data(rows().index(row), TimelineRowsModel::HighlightedRole).toBool();
    }
};

TEST_F(InChatSearch, QueriesStepsAndPages)
{
    seed();
    signInLive();
    makeHome();
    InChatSearchModel &search = openSearch();
    EXPECT_TRUE(conversation().searchOpen());
    EXPECT_TRUE(conversation().header()->searchOpen());

    search.ask(QStringLiteral("р"));
    drainEventLoop();
    EXPECT_EQ(search.counter(), QString());
    EXPECT_FALSE(search.canOlder());
    EXPECT_FALSE(search.canNewer());

    search.ask(QStringLiteral("ре"));
    EXPECT_EQ(search.counter(), QStringLiteral("…"));
    type(search, QStringLiteral("релиз"));
    EXPECT_EQ(search.counter(), QStringLiteral("30+"));

    // Enter steps from −1 to the newest hit, held after a load around it, then highlighted.
    search.step(1);
    EXPECT_EQ(search.counter(), QStringLiteral("1/30+"));
    EXPECT_FALSE(search.canNewer());
    const QString newest = search.hits().constFirst().messageId;
    EXPECT_EQ(textOf(newest), QStringLiteral("релиз 31"));
    ASSERT_TRUE(runUntil([&] { return highlighted(newest); }));

    // To the last held hit, then "Раньше" with more pages: it loads and stays, then moves on.
    for (int i = 1; i < 30; ++i)
        search.step(1);
    EXPECT_EQ(search.counter(), QStringLiteral("30/30+"));
    const int pages = h.server.requestCount(QStringLiteral("/v1/chats/g1/messages/search"), "GET");
    search.step(1);
    EXPECT_EQ(search.index(), 29);
    ASSERT_TRUE(runUntil([&] { return search.counter() == QStringLiteral("30/31"); }));
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/chats/g1/messages/search"), "GET"),
              pages + 1);
    search.step(1);
    EXPECT_EQ(search.counter(), QStringLiteral("31/31"));
    ASSERT_TRUE(runUntil([&] { return highlighted(search.hits().constLast().messageId); }));
    EXPECT_TRUE(search.canNewer());

    // A new query resets the counter to the plain count.
    type(search, QStringLiteral("релиз 1"));
    EXPECT_EQ(search.counter(), QStringLiteral("11")); // "релиз 1" and "релиз 10" to "релиз 19"
    EXPECT_EQ(search.index(), -1);
}

TEST_F(InChatSearch, AHitThatCannotLoadOrArrivesLate)
{
    seed();
    signInLive();
    makeHome();
    InChatSearchModel &search = openSearch();
    type(search, QStringLiteral("релиз"));
    const QString newest = search.hits().constFirst().messageId;

    // The load around the hit fails: the message-context screen shows it.
    overlays.holdAnswers(true);
    h.server.failNext(QStringLiteral("/v1/chats/g1/messages"), 500);
    search.step(1);
    ASSERT_TRUE(runUntil([&] { return !overlays.modals().isEmpty(); }));
    const ModalRequest &modal = overlays.modals().constLast();
    EXPECT_TRUE(modal.source.toString().endsWith(QStringLiteral("MessageContextScreen.qml")));
    auto *model = qobject_cast<MessageContextModel *>(
        modal.properties.value(QStringLiteral("model")).value<QObject *>());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->store()->messageId(), newest);
    overlays.answerModal(std::nullopt);
    drainEventLoop();

    // Closing while the next hit loads: the late result does nothing.
    h.server.hold(QStringLiteral("/v1/chats/g1/messages"));
    const QString second = search.hits().at(1).messageId;
    search.step(1);
    ASSERT_TRUE(h.server.waitForHeld(1, QStringLiteral("/v1/chats/g1/messages")));
    conversation().toggleSearch();
    EXPECT_FALSE(search.isOpen());
    EXPECT_EQ(search.text(), QString());
    EXPECT_EQ(search.index(), -1);
    EXPECT_TRUE(search.hits().isEmpty());
    viewport.centred.clear();
    h.server.release();
    ASSERT_TRUE(runUntil([&] { return conversation().inputs().timeline->messageById(second); }));
    drainEventLoop();
    EXPECT_TRUE(viewport.centred.isEmpty());
    EXPECT_FALSE(highlighted(second));
    EXPECT_EQ(overlays.modals().size(), 1);
}

} // namespace
} // namespace quillora::test
