// The chat list model follows the store with inserts, removals, moves and role changes, never
// with a reset, under QAbstractItemModelTester.

#include "chat_list_fixture.h"
#include "features/chats/presentation/chat_list_model.h"
#include "features/chats/presentation/chat_list_scope.h"
#include "features/chats/presentation/chats_scope.h"

#include <QAbstractItemModelTester>
#include <QColor>

#include <random>

using namespace quillora;
using namespace quillora::test;

namespace {

// Tallies of what the model told its views. The tests compare these as well as the final rows,
// because a reset would also end with the right rows.
struct ModelSignals {
    int inserted = 0;
    int removed = 0;
    int moved = 0;
    int changed = 0;
    int resets = 0;
    QList<QList<int>> changedRoles;
    QList<std::pair<int, int>> moves; // source row, destination as Qt gives it
};

class ChatListModelTest : public ChatListFixture {
protected:
    // Rows the store has by now are in the model before the counters are connected, so calling
    // this after goLive() counts just the changes that follow.
    void makeModel()
    {
        // In Fatal mode the tester stops the program at the first broken model rule, so a wrong
        // begin/end pair shows up at the step that caused it.
        model = std::make_unique<ChatListModel>(*store, rt.clock);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        ChatListModel *m = model.get();
        QObject::connect(m, &QAbstractItemModel::rowsInserted, m, [this] { ++counts.inserted; });
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, m, [this] { ++counts.removed; });
        QObject::connect(m, &QAbstractItemModel::rowsMoved, m,
                         [this](const QModelIndex &, int first, int, const QModelIndex &, int to) {
                             ++counts.moved;
                             counts.moves.append({first, to});
                         });
        QObject::connect(m, &QAbstractItemModel::dataChanged, m,
                         [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                             ++counts.changed;
                             counts.changedRoles.append(roles);
                         });
        QObject::connect(m, &QAbstractItemModel::modelReset, m, [this] { ++counts.resets; });
        // Counted with the resets, so that replacing single moves by a new layout of the whole
        // list fails the same checks.
        QObject::connect(m, &QAbstractItemModel::layoutChanged, m, [this] { ++counts.resets; });
    }
    void TearDown() override
    {
        // The tester watches the model and the model reads the store, so they are released in that
        // order before the base class takes the store away.
        tester.reset();
        model.reset();
        ChatListFixture::TearDown();
    }
    void expectMirrorsStore()
    {
        const QList<ChatListItemPtr> &rows = store->items();
        // An ASSERT, because the loop below reads the store's rows by the model's index and would
        // run past the end if the counts differed.
        ASSERT_EQ(model->rowCount(), rows.size());
        for (int row = 0; row < model->rowCount(); ++row) {
            EXPECT_EQ(model->chatAt(row), rows.at(row)) << "row " << row;
        }
    }
    QVariant at(int row, ChatListModel::Role role) const
    {
        return model->data(model->index(row), role);
    }

    std::unique_ptr<ChatListModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    ModelSignals counts;
};

TEST_F(ChatListModelTest, TheFirstRowsArriveAsOneInsert)
{
    // The model is built over an empty store here, so the three rows have to arrive through
    // signals, and as a single range.
    makeModel();
    goLive({chat("c1", 1), chat("c2", 2), chat("c3", 3)}, 4);
    EXPECT_EQ(counts.inserted, 1);
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(model->count(), 3);
    expectMirrorsStore();
}

TEST_F(ChatListModelTest, ANewMessageLiftsItsChatWithOneMove)
{
    goLive({chat("c1", 1), chat("c2", 2), chat("c3", 3), chat("c4", 4)}, 4);
    makeModel();
    // The rows stand as c4, c3, c2, c1. Activity at 10:09 lifts c1 from row 3 to row 0, which
    // gives the move {3, 0}; the new message and unread count come as one dataChanged with all
    // their roles.
    deliver(upserted(5, chatJson("c1", 9, Json{{"lastMessage", Json{{"id", "m1"},
                                                                      {"senderId", "u2"},
                                                                      {"preview", "Message deleted"}}},
                                               {"unreadCount", 1}})));
    EXPECT_EQ(counts.moved, 1);
    EXPECT_EQ(counts.moves.at(0), (std::pair<int, int>{3, 0}));
    EXPECT_EQ(counts.inserted + counts.removed + counts.resets, 0);
    ASSERT_EQ(counts.changed, 1);
    const QList<int> &roles = counts.changedRoles.at(0);
    for (int role : {ChatListModel::LastActivityAtRole, ChatListModel::PreviewRole,
                     ChatListModel::UnreadCountRole, ChatListModel::HasLastMessageRole,
                     ChatListModel::AccessibleNameRole})
        EXPECT_TRUE(roles.contains(role)) << role;
    // The title is sent again but is the same, so its role must stay out of the list; views then
    // need not redraw what did not change.
    EXPECT_FALSE(roles.contains(ChatListModel::TitleRole));
    expectMirrorsStore();
    EXPECT_EQ(at(0, ChatListModel::PreviewRole).toString(), QStringLiteral("Сообщение удалено"));
    EXPECT_EQ(at(0, ChatListModel::AccessibleNameRole).toString(),
              at(0, ChatListModel::TitleRole).toString()
                  + QStringLiteral(" — Сообщение удалено — непрочитанных: 1"));
}

TEST_F(ChatListModelTest, UnpinningLetsTheChatSinkWithOneMove)
{
    // Pinned, c1 stands at row 0 although it is the oldest; c3 and c2 follow it.
    goLive({chat("c1", 1, Json{{"pinned", true}}), chat("c2", 2), chat("c3", 3)}, 4);
    makeModel();
    deliver(upserted(5, chatJson("c1", 1)));
    EXPECT_EQ(counts.moved, 1);
    // Qt gives the destination as a position before the move, so going to the end of three rows is
    // 3, although c1 ends at row 2.
    EXPECT_EQ(counts.moves.at(0), (std::pair<int, int>{0, 3}));
    ASSERT_EQ(counts.changedRoles.size(), 1);
    EXPECT_EQ(counts.changedRoles.at(0), QList<int>{ChatListModel::PinnedRole});
    expectMirrorsStore();
}

TEST_F(ChatListModelTest, ChatsComingAndGoingAreInsertsAndRemovals)
{
    goLive({chat("c1", 1), chat("c2", 2), chat("c3", 3)}, 4);
    makeModel();
    // c4 shares 10:02 with c2 and lands behind it, so the rows become c3, c2, c4, c1 and c4 has
    // row 2.
    deliver(upserted(5, chatJson("c4", 2, Json{{"title", "Между"}})));
    EXPECT_EQ(counts.inserted, 1);
    EXPECT_EQ(model->rowOf("c4"), 2);
    api.onAccessTo.answerAlways([] { return ChatAccess::present; });
    deliver(removed(6, "c3"));
    EXPECT_EQ(counts.removed, 1);
    EXPECT_EQ(counts.resets, 0);
    expectMirrorsStore();

    // Even emptying the list has to be told to the views as removals.
    store->clear();
    EXPECT_EQ(model->count(), 0);
    EXPECT_EQ(counts.resets, 0);
}

TEST_F(ChatListModelTest, AnyChangeIsFollowedWithoutAReset)
{
    goLive({}, 0);
    makeModel();
    // The fixed seed makes the same steps run every time, so a failure can be repeated.
    std::mt19937 random(7);
    qint64 sequence = 0;
    for (int step = 0; step < 400; ++step) {
        // With 25 ids over 400 steps the same chats keep coming back, which mixes inserts,
        // updates, moves and removals of chats that are not there.
        const QString id = QStringLiteral("c%1").arg(random() % 25);
        const int kind = static_cast<int>(random() % 10);
        if (kind == 0) {
            api.onAccessTo.answerAlways([] { return ChatAccess::present; });
            deliver(removed(++sequence, id));
        } else {
            Json extra = Json{{"pinned", random() % 6 == 0},
                              {"unreadCount", static_cast<int>(random() % 3)}};
            if (random() % 4 == 0)
                extra["title"] = toStd(QStringLiteral("Новое имя %1").arg(step));
            deliver(upserted(++sequence, chatJson(id, static_cast<int>(random() % 50), extra)));
        }
        // The page carries the current sequence, so the next event still follows on without a gap.
        // Its next cursor marks it as partial, which keeps the other rows in place.
        if (step % 50 == 0) {
            // A page of several rows at once.
            loadWith(listPage({chat("p1", static_cast<int>(random() % 50)),
                               chat(id, static_cast<int>(random() % 50)), chat("p2", 7)},
                              QStringLiteral("next"), QStringLiteral("a0"), sequence));
        }
        expectMirrorsStore();
        // Every later step would most likely fail as well, so the run stops at the first
        // difference and keeps the output readable.
        if (HasFailure())
            break;
    }
    EXPECT_EQ(counts.resets, 0);
    // Guards the test itself: a random run without a single move would prove little.
    EXPECT_GT(counts.moved, 0);
}

TEST_F(ChatListModelTest, RolesShowTheRow)
{
    goLive({chat("c1", 1, Json{{"title", "анна петрова"},
                               {"muted", true},
                               {"mentionCount", 2},
                               {"avatarUrl", "https://example.com/a.png"},
                               {"draftRevision", 1},
                               {"draft", Json{{"text", "недописанное"}}},
                               {"lastMessage", Json{{"id", "m1"}, {"senderId", ""},
                                                    {"preview", "Anna left the group"},
                                                    {"receipt", "read"}}}})},
           4);
    makeModel();
    EXPECT_EQ(at(0, ChatListModel::IdRole).toString(), QStringLiteral("c1"));
    EXPECT_EQ(at(0, ChatListModel::TitleRole).toString(), QStringLiteral("анна петрова"));
    EXPECT_EQ(model->data(model->index(0), Qt::DisplayRole).toString(),
              QStringLiteral("анна петрова"));
    // The initials are the first letters of both words in upper case, although the title is
    // written in lower case.
    EXPECT_EQ(at(0, ChatListModel::InitialsRole).toString(), QStringLiteral("АП"));
    // An English service text with no sender is shown in Russian, with the name in it kept as it
    // came.
    EXPECT_EQ(at(0, ChatListModel::PreviewRole).toString(),
              QStringLiteral("Anna вышел(ла) из группы"));
    EXPECT_EQ(at(0, ChatListModel::ReceiptRole).toString(), QStringLiteral("read"));
    EXPECT_TRUE(at(0, ChatListModel::MutedRole).toBool());
    EXPECT_EQ(at(0, ChatListModel::MentionCountRole).toLongLong(), 2);
    EXPECT_EQ(at(0, ChatListModel::DraftTextRole).toString(), QStringLiteral("недописанное"));
    EXPECT_TRUE(at(0, ChatListModel::HasDraftRole).toBool());
    EXPECT_EQ(at(0, ChatListModel::KindRole).toString(), QStringLiteral("group"));
    EXPECT_TRUE(at(0, ChatListModel::AvatarColorRole).value<QColor>().isValid());
    EXPECT_FALSE(at(0, ChatListModel::TimeLabelRole).toString().isEmpty());
    // No unread count was given, so the name ends after the preview; compare the chat with one
    // unread message above, where a third part follows.
    EXPECT_EQ(at(0, ChatListModel::AccessibleNameRole).toString(),
              QStringLiteral("анна петрова — Anna вышел(ла) из группы"));
    EXPECT_TRUE(model->roleNames().values().contains("chatId"));
    // A row past the end gives an empty id and an unknown chat gives -1, so callers can ask
    // without checking first.
    EXPECT_EQ(model->chatIdAt(5), QString());
    EXPECT_EQ(model->rowOf("nope"), -1);
}

TEST_F(ChatListModelTest, TheScopesCarryTheClientAndTheStore)
{
    ChatsScope chats(api);
    ChatListScope list(*store);
    EXPECT_EQ(&ChatsScope::of(&chats), &api);
    EXPECT_EQ(&ChatListScope::of(&list), store.get());
    // Looking up a scope from nothing throws instead of returning, since `of` hands out a
    // reference and has no empty value to give.
    EXPECT_THROW(ChatsScope::of(nullptr), std::logic_error);
    EXPECT_THROW(ChatListScope::of(nullptr), std::logic_error);

    // Both scopes add to one counter, so the later checks compare with the value taken just before
    // each replacement.
    int rebuilds = 0;
    QObject::connect(&list, &ChatListScope::changed, &list, [&] { ++rebuilds; });
    QObject::connect(&chats, &ChatsScope::changed, &chats, [&] { ++rebuilds; });
    goLive({chat("c1")});
    EXPECT_GT(rebuilds, 0);
    const int before = rebuilds;
    // Passing the client already in use must not announce a change, or everything that depends on
    // the scope would be rebuilt for nothing.
    chats.replace(api);
    EXPECT_EQ(rebuilds, before) << "the same client: no rebuild";
    FakeChatsApi other;
    chats.replace(other);
    EXPECT_EQ(rebuilds, before + 1);
}

} // namespace
