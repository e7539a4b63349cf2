// The directory's list model: rows, roles, and how each change of the directory reaches it.

#include "directory_fixture.h"
#include "features/users/presentation/user_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Adds the list model to the directory fixture and writes its signals down as short texts in the
// order they arrive, so a test can compare a whole sequence at once. The base is built first, so
// the store exists when the model binds to it, and it outlives the model on the way down.
struct ModelFixture : DirectoryFixture {
    ModelFixture()
    {
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                             changes.append(QStringLiteral("changed %1-%2").arg(from.row()).arg(to.row()));
                             // Holds the roles of the latest dataChanged alone. After several
                             // signals in a row it speaks for the last row, not for all of them.
                             changedRoles = roles;
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                         [this](const QModelIndex &, int first, int last) {
                             changes.append(QStringLiteral("inserted %1-%2").arg(first).arg(last));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                         [this](const QModelIndex &, int first, int last) {
                             changes.append(QStringLiteral("removed %1-%2").arg(first).arg(last));
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model,
                         [this] { changes.append(QStringLiteral("reset")); });
    }
    QVariant at(int row, UserListModel::Role role) const { return model.data(model.index(row), role); }
    QStringList rows() const
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.append(model.userIdAt(row));
        return out;
    }
    // Hands out the log and empties it, so the next check sees just what happened since this call.
    // Tests call it after their setup to drop the reset of the first load.
    QStringList takeChanges() { return std::exchange(changes, {}); }

    UserListModel model{*store};
    // Checks the model's own consistency as its signals arrive and ends the run at the first
    // breach. It is declared after the model, so it is destroyed before it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QStringList changes;
    QList<int> changedRoles;
};

} // namespace

// Compares a person with every field filled in against one with nothing but an id, so each role is
// seen with a value or with its fallback.
TEST(UserListModel, ShowsTheRosterWithItsRoles)
{
    ModelFixture f;
    WorkspaceUserPage page;
    page.items.push_back(person("a", Json{{"displayName", " Анна Петрова "}, {"email", "anna@example.com"},
                                          {"avatarUrl", "/a.png"}, {"role", "admin"}, {"jobTitle", "Дизайнер"},
                                          {"firstName", "Анна"}, {"directChatId", "d1"},
                                          {"presence", {{"status", "busy"}, {"lastSeenAt", "2026-01-01T10:00:00Z"}}}}));
    page.items.push_back(person("b"));
    f.loadWith(page);
    // A first roster replaces the list, so it arrives as one reset and not as two inserted rows.
    EXPECT_EQ(f.takeChanges(), QStringList{"reset"});
    EXPECT_EQ(f.model.count(), 2);
    EXPECT_EQ(f.model.phase(), QStringLiteral("ready"));

    EXPECT_EQ(f.at(0, UserListModel::UserIdRole), "a");
    // The blanks around the stored name are cut off, and the initials come from the first letters
    // of both words: "Анна Петрова" gives "АП".
    EXPECT_EQ(f.at(0, UserListModel::TitleRole), QStringLiteral("Анна Петрова"));
    EXPECT_EQ(f.at(0, UserListModel::InitialsRole), QStringLiteral("АП"));
    EXPECT_EQ(f.at(0, UserListModel::AnonymousRole), false);
    EXPECT_EQ(f.at(0, UserListModel::EmailRole), "anna@example.com");
    EXPECT_EQ(f.at(0, UserListModel::AvatarUrlRole), "/a.png");
    EXPECT_EQ(f.at(0, UserListModel::WorkspaceRoleRole), "admin");
    EXPECT_EQ(f.at(0, UserListModel::JobTitleRole), QStringLiteral("Дизайнер"));
    EXPECT_EQ(f.at(0, UserListModel::PresenceRole), "busy");
    // Connected is wider than online: a busy person counts as connected too.
    EXPECT_EQ(f.at(0, UserListModel::ConnectedRole), true);
    EXPECT_EQ(f.at(0, UserListModel::LastSeenAtRole).toDateTime(),
              QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(f.at(0, UserListModel::PresenceStaleRole), false);
    EXPECT_EQ(f.at(0, UserListModel::DirectChatIdRole), "d1");

    // Without a name the title falls back to a fixed text. AnonymousRole tells a view that this is
    // no real name.
    EXPECT_EQ(f.at(1, UserListModel::TitleRole), QStringLiteral("Без имени"));
    EXPECT_EQ(f.at(1, UserListModel::AnonymousRole), true);
    // A missing value is an invalid QVariant and not an empty string or a default date, so a view
    // can tell absent from empty.
    EXPECT_FALSE(f.at(1, UserListModel::EmailRole).isValid());
    EXPECT_FALSE(f.at(1, UserListModel::LastSeenAtRole).isValid());
    EXPECT_EQ(f.at(1, UserListModel::PresenceRole), "unknown");
    EXPECT_EQ(f.model.rowOf("b"), 1);
    EXPECT_EQ(f.model.rowOf("zz"), -1);
    EXPECT_TRUE(f.model.roleNames().values().contains("presenceStale"));
}

// Takes one roster through a merge, a presence event, a profile event and a dropped connection.
// None of them may reset the model, since a reset would cost a view its selection and scroll
// position.
TEST(UserListModel, FollowsTheDirectoryChangeByChange)
{
    ModelFixture f;
    f.loadWith(pageOf({"a", "b"}, QStringLiteral("c1")));
    f.takeChanges();

    // A next page: the known person changes in place, the new one is inserted.
    WorkspaceUserPage next = pageOf({"c", "d"});
    next.items.insert(next.items.begin(), person("b", Json{{"jobTitle", "Тестировщик"}}));
    f.api.onList.succeed(next);
    test::waitFor(f.store->loadMore());
    // "b" is already in row 1 and gets a job title; "c" and "d" are new neighbours and arrive as
    // one inserted range. A merged page keeps the list, so no reset appears.
    EXPECT_EQ(f.takeChanges(), (QStringList{"changed 1-1", "inserted 2-3"}));
    EXPECT_EQ(f.changedRoles, QList<int>{UserListModel::JobTitleRole});
    EXPECT_EQ(f.rows(), (QStringList{"a", "b", "c", "d"}));

    // Presence: one row, the roles that changed.
    f.presence("c", "online", "2026-01-01T10:00:00Z");
    EXPECT_EQ(f.takeChanges(), QStringList{"changed 2-2"});
    // From unknown to online both the status and the connected flag change. The event has no
    // last-seen time, so that role is not reported.
    EXPECT_EQ(f.changedRoles, (QList<int>{UserListModel::PresenceRole, UserListModel::ConnectedRole}));

    // A profile change.
    f.event("workspace.user.profile_changed", Json{{"userId", "a"}, {"version", 1}, {"displayName", "Анна"}});
    EXPECT_EQ(f.takeChanges(), QStringList{"changed 0-0"});
    // One new name touches four roles: the title leaves its fallback, the initials follow, the
    // person stops being anonymous, and the raw name itself changes.
    EXPECT_EQ(f.changedRoles, (QList<int>{UserListModel::TitleRole, UserListModel::InitialsRole,
                                          UserListModel::AnonymousRole, UserListModel::DisplayNameRole}));

    // The connection drops: every row turns stale.
    f.connectionDrops();
    // Rows are reported one by one from the top, not as a single range 0-3, even though the same
    // role changes in each.
    EXPECT_EQ(f.takeChanges(), (QStringList{"changed 0-0", "changed 1-1", "changed 2-2", "changed 3-3"}));
    EXPECT_EQ(f.changedRoles, QList<int>{UserListModel::PresenceStaleRole});
    EXPECT_EQ(f.at(3, UserListModel::PresenceStaleRole), true);
}

// Separates the two ways a list can lose its rows: another list takes its place, which resets the
// model, or the same list runs empty, which removes rows.
TEST(UserListModel, AReplacedListResetsAndAnEmptiedOneRemovesItsRows)
{
    ModelFixture f;
    f.loadWith(pageOf({"a", "b"}));
    f.takeChanges();

    f.store->setQuery(QStringLiteral("ан"));
    // The reset comes with the new text itself, before any request: the results of the new query
    // start empty, and the roster rows must not pass for matches.
    EXPECT_EQ(f.takeChanges(), QStringList{"reset"});
    EXPECT_EQ(f.model.count(), 0);
    EXPECT_TRUE(f.model.searching());
    EXPECT_TRUE(f.model.searchActive());

    f.api.onList.succeed(pageOf({"anna"}));
    f.h.clock.advance(300ms);
    ASSERT_TRUE(runUntil([&] { return !f.store->searching(); }));
    // A second reset brings the results, so one search resets the model twice.
    EXPECT_EQ(f.takeChanges(), QStringList{"reset"});
    EXPECT_EQ(f.rows(), QStringList{"anna"});

    // Goes through the model this time. The kept roster returns without a scripted answer, as no
    // request is needed.
    f.model.setQuery(QString());
    EXPECT_EQ(f.takeChanges(), QStringList{"reset"});
    EXPECT_EQ(f.rows(), (QStringList{"a", "b"}));

    // A failed read empties the roster without replacing it.
    f.api.onList.fail(UsersApiException("Нет соединения", "offline"));
    test::waitFor(f.store->load());
    // Both rows leave in one range, while the error and the failed phase tell a view why the list
    // is empty.
    EXPECT_EQ(f.takeChanges(), QStringList{"removed 0-1"});
    EXPECT_EQ(f.model.error(), QStringLiteral("Нет соединения"));
    EXPECT_EQ(f.model.phase(), QStringLiteral("failed"));
}

// Starts the reads through the model, as a view would, and watches its change signals. The test
// holds no task to wait on, so it runs the event loop until the state has moved.
TEST(UserListModel, StateChangesAreAnnounced)
{
    ModelFixture f;
    QSignalSpy state(&f.model, &UserListModel::stateChanged);
    QSignalSpy count(&f.model, &UserListModel::countChanged);
    f.api.onList.succeed(pageOf({"a"}, QStringLiteral("c1")));
    f.model.load();
    EXPECT_EQ(f.model.phase(), QStringLiteral("loading"));
    ASSERT_TRUE(runUntil([&] { return f.model.phase() == QStringLiteral("ready"); }));
    EXPECT_TRUE(f.model.hasMore());
    EXPECT_FALSE(f.model.empty());
    // At least two, one for loading and one for ready. The lower bound leaves room for further
    // announcements in between.
    EXPECT_GE(state.count(), 2);
    // The count is announced once for the step from 0 to 1; the change to loading must not add to
    // it. The inserted row below brings the second.
    EXPECT_EQ(count.count(), 1);

    f.api.onList.succeed(pageOf({"b"}));
    f.model.loadMore();
    EXPECT_TRUE(f.model.loadingMore());
    ASSERT_TRUE(runUntil([&] { return !f.model.loadingMore(); }));
    EXPECT_EQ(f.model.count(), 2);
    EXPECT_EQ(count.count(), 2);
}
