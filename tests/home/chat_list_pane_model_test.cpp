// The chat list pane's view model: one rebuild per turn of the event loop, changes reach the
// view as moves and changed roles, the actions it hands on, and the home's pane over the
// loopback server.

#include "chat_list_pane_values.h"
#include "home_fixture.h"

#include "fake_clock.h"
#include "features/chats/presentation/chat_list_pane_model.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

using namespace std::chrono_literals;

// Holds a pane model over a hand-set clock and a set of inputs that the tests edit in place. The
// provider returns a copy of the inputs, so an edit shows only after the next rebuild, called
// directly or left to the event loop. The model is declared last and so destroyed first, before
// the clock and the inputs its callback reads.
struct PaneModel : ::testing::Test {
    FakeClock clock{paneNow()};
    ChatListPaneInputs in;
    int provided = 0;
    std::unique_ptr<ChatListPaneModel> model;

    PaneModel()
    {
        in.title = QStringLiteral("Чаты");
        in.width = 320;
        in.pin = in.archive = [](const ChatListItem &) {};
        // Listed newest first, one, two and three hours before now, which gives the rows a, b, c
        // that later tests address by index.
        in.chats = {shared(withMessage(chatItem("a", ChatKind::group, "A", paneNow() - 1h), "u2", "a")),
                    shared(withMessage(chatItem("b", ChatKind::group, "B", paneNow() - 2h), "u2", "b")),
                    shared(withMessage(chatItem("c", ChatKind::group, "C", paneNow() - 3h), "u2", "c"))};
        model = std::make_unique<ChatListPaneModel>(clock, [this] {
            ++provided;
            return in;
        });
        // The zone comes before the first build because the time labels are local: an hour before
        // now has to read 11:00.
        model->setTimeZone(paneZone());
        model->rebuild();
    }
    QStringList keys() const
    {
        QStringList out;
        for (const ChatListPaneRowPtr &row : model->rows())
            out << row->key;
        return out;
    }
};

TEST_F(PaneModel, ManyNotificationsInOneTurnGiveOneRebuild)
{
    // The fixture has already built the rows, so only the difference from this count means
    // anything.
    const int before = model->builds();
    model->invalidate();
    model->invalidate();
    model->invalidate();
    // Invalidating only schedules work; the three calls share the single build that runs when the
    // event loop turns.
    EXPECT_EQ(model->builds(), before);
    drainEventLoop();
    EXPECT_EQ(model->builds(), before + 1);
}

TEST_F(PaneModel, ALiftedChatIsOneMoveAndOneChangeNeverAReset)
{
    int resets = 0, moves = 0, inserts = 0;
    QList<QList<int>> changes;
    QObject::connect(model.get(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(model.get(), &QAbstractItemModel::rowsMoved, [&] { ++moves; });
    QObject::connect(model.get(), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    QObject::connect(model.get(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                         changes.append(roles);
                     });
    // Row addresses are kept to show later that untouched rows were reused and not rebuilt with
    // equal contents.
    const ChatListPaneRow *rowA = model->rows()[0].get();
    const ChatListPaneRow *rowB = model->rows()[1].get();
    // Works on a copy, so the item the current rows were built from stays as it was and the model
    // has an old and a new state to compare.
    ChatListItem lifted = withMessage(*in.chats[2], "u2", "новое");
    lifted.lastActivityAt = paneNow();
    // Chats a and b go back in as the same shared items; only c is a new object, now at the front.
    in.chats = {shared(lifted), in.chats[0], in.chats[1]};
    model->rebuild();
    EXPECT_EQ(keys(), (QStringList{"chat-row-c", "chat-row-a", "chat-row-b"}));
    // The rows nothing changed are the same rows, not copies.
    EXPECT_EQ(model->rows()[1].get(), rowA);
    EXPECT_EQ(model->rows()[2].get(), rowB);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(inserts, 0);
    // Taking c from index 2 to index 0 shifts a and b down by itself, so they need no move of
    // their own.
    EXPECT_EQ(moves, 1);
    // Must stop the test on failure, since the first element of an empty list may not be read.
    ASSERT_EQ(changes.size(), 1);
    const QList<int> roles = changes.first();
    EXPECT_TRUE(roles.contains(ChatListPaneModel::PreviewTextRole));
    EXPECT_TRUE(roles.contains(ChatListPaneModel::TimeLabelRole));
}

TEST_F(PaneModel, MuteCarriesTheInstantItsLabelWasWorkedOutAt)
{
    ChatListItem timed = *in.chats[0];
    timed.muted = true;
    timed.muteUntil = paneNow() + 10min;
    in.chats[0] = shared(timed);
    std::optional<Instant> labelAt;
    in.mute = [&labelAt](const ChatListItem &, Instant at) { labelAt = at; };
    model->rebuild();
    EXPECT_EQ(model->menuEntries(0)[1].toMap().value("label").toString(), "Включить уведомления");

    // The click comes after the mute ended: the command still undoes the mute it was shown.
    clock.setNow(paneNow() + 11min);
    model->runMenuAction("a", "mute");
    // No build has run since the clock moved, so the handler gets the instant of the last build,
    // not the click time eleven minutes later. An empty optional also compares unequal, so this
    // fails if the handler was never called.
    EXPECT_EQ(labelAt, paneNow());

    // The end of the timed mute rebuilds the rows by itself.
    clock.setNow(paneNow());
    model->rebuild();
    // Counted after the explicit rebuild, so the one extra build below can come only from the
    // clock reaching the end of the mute.
    const int before = model->builds();
    clock.advance(10min);
    drainEventLoop();
    EXPECT_EQ(model->builds(), before + 1);
    // The clock now stands exactly at the mute's end, and that instant already counts as unmuted.
    EXPECT_FALSE(model->rows()[0]->row.muted);
    EXPECT_EQ(model->menuEntries(0)[1].toMap().value("label").toString(), "Отключить уведомления");
}

TEST_F(PaneModel, AChoiceMadeAfterARebuildKeepsTheInstantOfTheLabelItChose)
{
    ChatListItem timed = *in.chats[0];
    timed.muted = true;
    timed.muteUntil = paneNow() + 10min;
    in.chats[0] = shared(timed);
    std::optional<Instant> labelAt;
    in.mute = [&labelAt](const ChatListItem &, Instant at) { labelAt = at; };
    model->rebuild();
    // A copy of the entry as the open menu would hold it; it keeps its label, action and instant
    // when the rows are rebuilt.
    const QVariantMap entry = model->menuEntries(0)[1].toMap();
    EXPECT_EQ(entry.value("label").toString(), "Включить уведомления");

    // The mute ends while the menu is open, and the rows are built again under it.
    clock.advance(11min);
    drainEventLoop();
    // Proves the rebuild happened; without it the check below would pass even if the instant came
    // from the latest build.
    ASSERT_FALSE(model->rows()[0]->row.muted);
    // Passing the entry's own instant back overrides that of the newer build, which ran eleven
    // minutes later with the opposite label.
    model->runMenuAction("a", entry.value("action").toString(), entry.value("shownAt").toDouble());
    EXPECT_EQ(labelAt, paneNow());
}

TEST_F(PaneModel, TheDayChangeRebuildsTheTimeLabels)
{
    EXPECT_EQ(model->rows()[0]->row.timeLabel, "11:00");
    // The 11:00 label is one hour before now, so now is local noon and twelve hours more land
    // exactly on midnight.
    clock.advance(12h); // local midnight passes
    drainEventLoop();
    EXPECT_EQ(model->rows()[0]->row.timeLabel, "Вчера");
}

TEST_F(PaneModel, OneScrollNotificationAsksEverySourceWithMore)
{
    int chats = 0, people = 0, messages = 0;
    in.moreChats = in.moreContacts = in.moreResults = true;
    in.loadMoreChats = [&chats] { ++chats; };
    in.loadMoreContacts = [&people] { ++people; };
    in.loadMoreResults = [&messages] { ++messages; };
    model->rebuild();
    // 100 of 1000 is too far from the end to ask for anything, while 850 of 1000 asks each of the
    // three sources once.
    model->listScrolled(100, 1000);
    EXPECT_EQ(chats + people + messages, 0);
    model->listScrolled(850, 1000);
    EXPECT_EQ(chats, 1);
    EXPECT_EQ(people, 1);
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(model->stripHeight(), 0);
}

TEST_F(PaneModel, SwipeAndDropActOnlyWhenAllowed)
{
    int mutes = 0;
    std::optional<DraggedMessage> dropped;
    in.mute = [&mutes](const ChatListItem &, Instant) { ++mutes; };
    in.messageDropped = [&dropped](const ChatListItem &, const DraggedMessage &m) { dropped = m; };
    in.threads = {shared(threadItem("t", "Т", paneNow(), "a"))};
    model->rebuild();
    // With 100 as the third argument the limit lies between 34 and 35: -34 is refused and -35
    // accepted. The flag set in the next call refuses even -90.
    EXPECT_FALSE(model->swipeReleased("a", -34, 100, false));
    EXPECT_FALSE(model->swipeReleased("a", -90, 100, true));
    EXPECT_TRUE(model->swipeReleased("a", -35, 100, false));
    EXPECT_FALSE(model->swipeReleased("t", -90, 100, false)); // threads have no swipe
    // Only the one accepted swipe reached the mute handler; the three refused ones left no effect.
    EXPECT_EQ(mutes, 1);

    // The first argument is the row dropped on and the last the chat the message comes from. A
    // chat does not take its own message, and a thread takes none.
    EXPECT_FALSE(model->canDrop("a", "a"));
    EXPECT_FALSE(model->canDrop("t", "b"));
    EXPECT_TRUE(model->canDrop("a", "b"));
    EXPECT_FALSE(model->drop("a", "m1", "a"));
    EXPECT_TRUE(model->drop("a", "m1", "b"));
    // The handed-on value carries the message and its source chat b; the target goes to the
    // handler separately as its chat item.
    EXPECT_EQ(dropped, (DraggedMessage{"m1", "b", {}}));
    EXPECT_TRUE(model->menuEntries(model->indexOfKey("chat-row-t")).isEmpty());
}

TEST_F(PaneModel, APersonBeingOpenedIsNotOpenedAgain)
{
    int opened = 0;
    in.contacts = {person("u3", "Вера")};
    in.openContact = [&opened](const WorkspaceUser &) { ++opened; };
    model->rebuild();
    const int row = model->indexOfKey("contact-u3");
    model->activate(row);
    // The handler here only counts, so the test itself reports the person as being opened, and the
    // rebuild carries that into the row. The row index stays valid because the contacts did not
    // change.
    in.openingContactIds = {"u3"};
    model->rebuild();
    model->activate(row);
    model->activateAvatar(row); // no profile card offered: the avatar does what the row does
    EXPECT_EQ(opened, 1);
}

// --- over the home --------------------------------------------------------------------------

using HomePane = HomeFixture;

TEST_F(HomePane, ListsTheChatsAndPeopleAndFollowsTheStores)
{
    signInLive();
    HomeViewModel &homeModel = makeHome();
    // Set before the pane is made, as the pane is expected to report itself wide below.
    homeModel.setWindowWidth(1280);
    QObject owner;
    ChatListPaneModel *pane = homeModel.newChatListPane(&owner);
    ASSERT_TRUE(pane);
    // Data arrives from the server over time and the pane rebuilds on a later turn, so each poll
    // drains the loop before looking; the index is negative until the row exists.
    ASSERT_TRUE(runUntil([&] {
        drainEventLoop();
        return pane->indexOfKey("contact-u3") >= 0;
    }));
    EXPECT_GE(pane->indexOfKey("chat-row-g1"), 0);
    EXPECT_TRUE(pane->wide());
    EXPECT_TRUE(pane->showNewChat());

    // Pinning from the row's menu moves the chat through the store.
    const int before = pane->builds();
    pane->runMenuAction(g1(), "pin");
    ASSERT_TRUE(runUntil([&] { return row(g1()).pinned; }));
    // The store shows the pin first; the pane follows only once its scheduled rebuild has run.
    drainEventLoop();
    // Asks for more builds, not exactly one, because live stores may notify over several turns.
    EXPECT_GT(pane->builds(), before);
    // The index is looked up again because pinning can move the row.
    EXPECT_TRUE(pane->rows()[static_cast<std::size_t>(pane->indexOfKey("chat-row-g1"))]->row.pinned);

    // The second argument selects the threads pane, whose key and empty-list text are ready at
    // once, with no turn of the event loop.
    ChatListPaneModel *threads = homeModel.newChatListPane(&owner, true);
    EXPECT_EQ(threads->paneKey(), "threads-section");
    EXPECT_EQ(threads->stateText(), "Веток пока нет");
}

} // namespace
} // namespace quillora::test
