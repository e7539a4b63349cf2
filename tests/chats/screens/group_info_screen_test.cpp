// The group information screen over the loopback server: the header, the tabs, the body's
// states, the "ещё" menu by capability, copying the id and the avatar's viewer.

#include "group_screens_fixture.h"

#include "features/chats/presentation/group_members_model.h"
#include "features/chats/presentation/member_rows_model.h"

#include <QSignalSpy>

namespace quillora::test {
namespace {

using GroupInfoScreenTest = GroupScreenFixture;

// Goes through the variant maps the screen hands out, so the "label" key is checked along with the
// order; a missing key would give an empty string and fail the comparison.
QStringList tabLabels(const GroupInfoViewModel &screen)
{
    QStringList labels;
    for (const QVariant &tab : screen.tabs())
        labels << tab.toMap().value(QStringLiteral("label")).toString();
    return labels;
}

TEST_F(GroupInfoScreenTest, TheHeaderFollowsTheDetails)
{
    // Passing false skips the wait for the ready phase, which lets the next checks see the screen
    // before its details arrive: a general title, the loading body and no editing.
    open(QStringLiteral("g1"), false);
    EXPECT_EQ(screen->title(), QStringLiteral("Информация о группе"));
    EXPECT_EQ(screen->body(), QStringLiteral("loading"));
    EXPECT_FALSE(screen->canEdit());
    // The screen starts the first read itself after its first turn.
    ASSERT_TRUE(runUntil([&] { return store->phase() == GroupPhase::ready; }));
    EXPECT_EQ(screen->body(), QStringLiteral("content"));
    EXPECT_EQ(screen->title(), QStringLiteral("Команда"));
    // The count comes from the four members the fixture puts in g1.
    EXPECT_EQ(screen->identityLine(), QStringLiteral("4 участника"));
    EXPECT_EQ(screen->description(), QStringLiteral("Планы и релизы"));
    // g1 has a description, hence 220 + 48.
    EXPECT_EQ(screen->headerHeight(), 268);
    EXPECT_TRUE(screen->canEdit());
    EXPECT_TRUE(screen->mayAdd());
    // "Команда" is a single word, so its first two letters serve as initials.
    EXPECT_EQ(screen->initials(), QStringLiteral("КО"));
}

TEST_F(GroupInfoScreenTest, APublicGroupOfAPlainMemberHidesWhatTheServerWouldRefuse)
{
    // The session's user is a plain member of g2, which is public and has no description. That
    // explains the word in place of a count, the short header and the missing rights; leaving
    // needs none of them.
    open(QStringLiteral("g2"));
    EXPECT_EQ(screen->identityLine(), QStringLiteral("Публичная"));
    EXPECT_EQ(screen->headerHeight(), 220);
    EXPECT_FALSE(screen->canEdit());
    EXPECT_FALSE(screen->mayAdd());
    EXPECT_FALSE(screen->canDelete());
    EXPECT_TRUE(screen->canLeave());
    EXPECT_TRUE(screen->actionsOf(QStringLiteral("u5")).isEmpty());
    // Nothing is sent when a command is run all the same.
    screen->runAction(QStringLiteral("u5"), QStringLiteral("remove"));
    // Lets queued work run before its absence is checked. Without this the two checks below could
    // pass merely because a confirmation or a request had not had time to appear.
    drain();
    EXPECT_TRUE(overlays.confirms().isEmpty());
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/g2/members/*"), "DELETE"), 0);
}

TEST_F(GroupInfoScreenTest, WithoutAnAvatarTheAvatarDoesNotOpen)
{
    open();
    EXPECT_FALSE(screen->avatarOpens());
    // Calling the command directly shows that it checks for an avatar itself and does not rely on
    // the button being disabled.
    screen->openAvatar();
    drain();
    EXPECT_TRUE(photos.isEmpty());

    // This edits the server's record. The store has to load again before the screen can see the
    // new address.
    group().avatarUrl = QStringLiteral("/v1/attachments/p1/download");
    test::waitFor(store->load());
    EXPECT_TRUE(screen->avatarOpens());
    screen->openAvatar();
    drain();
    // The fixture's openPhoto records the address and the title joined by "|", so one string
    // checks both arguments.
    EXPECT_EQ(photos, QStringList{QStringLiteral("/v1/attachments/p1/download|Команда")});
}

TEST_F(GroupInfoScreenTest, FourTabsWithoutThreadsAndNoThreadsStoreIsMade)
{
    open();
    EXPECT_EQ(tabLabels(*screen), (QStringList{"Беседка", "Участники", "Медиа", "Файлы"}));
    // The fixture does supply a createThreads factory; what is absent is onOpenThread. The counter
    // shows that the factory was not called even once while the tabs were built.
    EXPECT_EQ(screen->threads(), nullptr);
    EXPECT_EQ(threadStores, 0);
    // Without a gazebo store in reach the first tab says so.
    EXPECT_FALSE(screen->gazeboAvailable());
    EXPECT_EQ(group_info_texts::kGazeboUnavailable, QStringLiteral("Беседка группы недоступна"));
}

TEST_F(GroupInfoScreenTest, WithThreadsTheStoreIsMadeOnceAndEndsWithTheScreen)
{
    QStringList opened;
    // Setting onOpenThread is the single difference from the inputs of the test above, and it is
    // enough to bring in the threads tab.
    open(QStringLiteral("g1"), true, [&](GroupInfoInputs &in) {
        in.onOpenThread = [&](const QString &id) { opened << id; };
    });
    EXPECT_EQ(tabLabels(*screen), (QStringList{"Беседка", "Участники", "Ветки", "Медиа", "Файлы"}));
    // A QPointer becomes null when its object is deleted, so the check below asks for a living
    // store. The second call to threads() must return the same object and leave the counter at 1.
    QPointer<QObject> threads = screen->threads();
    ASSERT_TRUE(threads);
    EXPECT_EQ(screen->threads(), threads.data());
    EXPECT_EQ(threadStores, 1);
    screen->openThread(QStringLiteral("t1"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("t1")});
    screen->dispose();
    // Disposing the screen must dispose the store it had made. The object is read afterwards, so
    // the check counts on it being disposed but not yet deleted. The cast is needed because the
    // pointer is kept as a plain QObject.
    EXPECT_TRUE(static_cast<GroupThreadsStore *>(threads.data())->isDisposed());
}

TEST_F(GroupInfoScreenTest, TheFailureViewWinsOverHeldDetailsAndRetryLoadsAgain)
{
    open();
    // The failure is set up after open() has loaded the details, so this load fails with a group
    // already held. The body must then say "failed" although hasDetails() stays true.
    server.failNext(QStringLiteral("/v1/chats/g1"), 500);
    test::waitFor(store->load());
    EXPECT_TRUE(screen->hasDetails());
    EXPECT_EQ(screen->body(), QStringLiteral("failed"));
    EXPECT_FALSE(screen->failureText().isEmpty());

    // Holding the answer before retry() keeps the store in its loading phase long enough to be
    // observed; otherwise the request could finish between two checks.
    server.hold(QStringLiteral("/v1/chats/g1"));
    screen->retry();
    ASSERT_TRUE(runUntil([&] { return store->phase() == GroupPhase::loading; }));
    EXPECT_EQ(screen->body(), QStringLiteral("content")) << "held details show while loading";
    server.release();
    ASSERT_TRUE(runUntil([&] { return store->phase() == GroupPhase::ready; }));
    EXPECT_EQ(screen->body(), QStringLiteral("content"));
}

TEST_F(GroupInfoScreenTest, AFirstLoadThatFailsWithoutATextSaysSoAndRetryShowsLoading)
{
    // This has to come before open(), because the screen starts its first read by itself. The
    // answer is a 503 with an empty object, so it carries no message, and failureText() must still
    // have something to show.
    server.respondNext(QStringLiteral("/v1/chats/g1"), FakeResponse::json(Json::object(), 503));
    open(QStringLiteral("g1"), false);
    ASSERT_TRUE(runUntil([&] { return store->phase() == GroupPhase::failed; }));
    EXPECT_EQ(screen->body(), QStringLiteral("failed"));
    EXPECT_FALSE(screen->failureText().isEmpty());
    // Same held request as in the test above, but no details have been read yet, so the body shows
    // "loading" where the other test shows "content".
    server.hold(QStringLiteral("/v1/chats/g1"));
    screen->retry();
    ASSERT_TRUE(runUntil([&] { return store->phase() == GroupPhase::loading; }));
    EXPECT_EQ(screen->body(), QStringLiteral("loading"));
    server.release();
    ASSERT_TRUE(runUntil([&] { return screen->body() == QStringLiteral("content"); }));
}

TEST_F(GroupInfoScreenTest, TheMoreMenuOffersItsRowsByCapability)
{
    // The session's user owns g1 and is a plain member of g2, which is why the delete row appears
    // in the first menu alone.
    const struct {
        const char *chat;
        QStringList labels;
    } cases[] = {
        {"g1", {"Скопировать ID", "Покинуть группу", "Удалить группу"}},
        {"g2", {"Скопировать ID", "Покинуть группу"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chat);
        open(QString::fromLatin1(c.chat));
        // No row is chosen, so runMore() finishes without running a command and the test can look
        // at the rows offered.
        overlays.scriptActionMenu(std::nullopt);
        test::waitFor(screen->runMore(QPointF(10, 10)));
        // The overlays are shared by both passes of the loop, so the last recorded menu belongs to
        // the current group.
        const auto &menu = overlays.actionMenus().last();
        QStringList labels;
        QList<bool> danger;
        for (const DesktopActionMenuItem &item : menu.items) {
            labels << item.label;
            danger << item.destructive;
        }
        EXPECT_EQ(labels, c.labels);
        // Copying the id is harmless. The last row is marked as destructive in both menus, whether
        // it deletes the group or leaves it.
        EXPECT_FALSE(danger.first());
        EXPECT_TRUE(danger.last());
    }
}

TEST_F(GroupInfoScreenTest, CopyIdPutsTheIdOnTheClipboardThenSaysSo)
{
    open();
    overlays.scriptActionMenu(QStringLiteral("Скопировать ID"));
    test::waitFor(screen->runMore(QPointF(10, 10)));
    // The toast follows the clipboard write, so once it is there the written text can be checked
    // as well.
    ASSERT_TRUE(runUntil([&] { return !overlays.toasts().isEmpty(); }));
    EXPECT_EQ(clipboard->written(), QStringList{QStringLiteral("g1")});
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("ID группы скопирован"));
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Neutral);

    clipboard->failWrites(true);
    // Runs the command directly, without a menu to script. The count of 1 is the toast from the
    // first copy; a failed write must not claim success.
    test::waitFor(screen->runCopyId());
    EXPECT_EQ(overlays.toasts().size(), 1) << "no toast when the clipboard refused";
}

TEST_F(GroupInfoScreenTest, MemberRowsReadTheDirectoryFirst)
{
    open();
    // u1 is the session's own user, hence the suffix.
    EXPECT_EQ(screen->nameLineOf(QStringLiteral("u1")), QStringLiteral("Анна (вы)"));
    EXPECT_EQ(screen->nameLineOf(QStringLiteral("u3")), QStringLiteral("Вера"));
    // The fixture's directory lists u2 as online, and that wins over the member record. u1 is not
    // in the directory, so her presence falls back to the one in the member record.
    EXPECT_EQ(screen->presenceOf(QStringLiteral("u2")), QStringLiteral("online")) << "directory";
    EXPECT_EQ(screen->presenceOf(QStringLiteral("u1")), QStringLiteral("offline")) << "member's own";
    // Глеб is a guest the directory does not know: his avatar does not open.
    EXPECT_FALSE(screen->avatarOpensProfileOf(QStringLiteral("u4")));
    // Three calls leave two entries. u4 is refused; "+" means that a directory record was passed
    // along for u2, and "-" that u1 opened without one, which is allowed for a non-guest in the
    // own workspace's group.
    screen->openMemberProfile(QStringLiteral("u4"));
    screen->openMemberProfile(QStringLiteral("u2"));
    screen->openMemberProfile(QStringLiteral("u1"));
    drain();
    EXPECT_EQ(profiles, (QStringList{"u2+", "u1-"}));
    QStringList keys;
    for (const QVariant &action : screen->actionsOf(QStringLiteral("u2")))
        keys << action.toMap().value(QStringLiteral("key")).toString();
    // u2 is already an admin, so the first command takes the role away instead of giving it.
    EXPECT_EQ(keys, (QStringList{"takeAdmin", "makeOwner", "remove"}));
    EXPECT_TRUE(screen->actionsOf(QStringLiteral("u1")).isEmpty());
    // The row's menu button follows the same entries.
    EXPECT_TRUE(screen->hasActionsOf(QStringLiteral("u2")));
    EXPECT_FALSE(screen->hasActionsOf(QStringLiteral("u1")));
    // An id that is not in the roster gives false.
    EXPECT_FALSE(screen->hasActionsOf(QStringLiteral("nobody")));
}

TEST_F(GroupInfoScreenTest, TheMemberRowsCarryWhatEachRowDrawsAndFollowTheScreen)
{
    open();
    MemberRowsModel *rows = screen->memberRows();
    ASSERT_NE(rows, nullptr);
    // Looks the row up by user id on each call, so a check does not depend on a fixed position.
    // The row number comes from members() and is used on the rows model, so both must keep the
    // same order. EXPECT is used because gtest's ASSERT macros return without a value and cannot
    // stand in a lambda that returns one.
    const auto value = [&](const char *userId, int role) {
        const int row = screen->members()->rowOf(QString::fromLatin1(userId));
        EXPECT_GE(row, 0) << userId;
        return rows->index(row, 0).data(role);
    };
    // Each role says what the screen's own rule says for that member.
    for (const char *id : {"u1", "u2", "u3", "u4"}) {
        SCOPED_TRACE(id);
        const QString userId = QString::fromLatin1(id);
        EXPECT_EQ(value(id, MemberRowsModel::NameLineRole).toString(), screen->nameLineOf(userId));
        EXPECT_EQ(value(id, MemberRowsModel::HasActionsRole).toBool(), screen->hasActionsOf(userId));
        EXPECT_EQ(value(id, MemberRowsModel::OpensProfileRole).toBool(),
                  screen->avatarOpensProfileOf(userId));
        EXPECT_EQ(value(id, MemberRowsModel::ShownPresenceRole).toString(), screen->presenceOf(userId));
        EXPECT_EQ(value(id, MemberRowsModel::PictureUrlRole).toString(), screen->avatarUrlOf(userId));
    }
    // The loop above proves only that the model and the screen agree. These fixed values catch the
    // case where both are wrong in the same way.
    EXPECT_EQ(value("u1", MemberRowsModel::NameLineRole).toString(), QStringLiteral("Анна (вы)"));
    EXPECT_EQ(value("u2", MemberRowsModel::ShownPresenceRole).toString(), QStringLiteral("online"));
    EXPECT_EQ(value("u2", MemberRowsModel::RoleLabelRole).toString(), screen->roleLabelOf(QStringLiteral("admin")));
    // An admin's role label is accented and a plain member's is not.
    EXPECT_TRUE(value("u2", MemberRowsModel::RoleAccentedRole).toBool());
    EXPECT_FALSE(value("u3", MemberRowsModel::RoleAccentedRole).toBool());
    EXPECT_EQ(value("u3", MemberRowsModel::MemberInitialsRole).toString(), screen->initialsOf(QStringLiteral("Вера")));
    // The roster's own roles pass through.
    EXPECT_EQ(value("u3", GroupMembersModel::DisplayNameRole).toString(), QStringLiteral("Вера"));
    // A change of the screen (here the group read again) tells every row.
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    // The revision is read before retry(), so the wait below ends on a change made after this
    // point and not on an earlier one.
    const int before = screen->revision();
    screen->retry();
    ASSERT_TRUE(runUntil([&] { return screen->revision() != before; }));
    ASSERT_FALSE(changed.isEmpty());
    // The first signal must span the whole list, from row 0 to the last row, since a change of the
    // screen may affect what any row draws.
    EXPECT_EQ(changed.constFirst().at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.constFirst().at(1).toModelIndex().row(), rows->rowCount() - 1);

    // A member made an administrator: the last word its row hears about its role label is the
    // new one (a row reads the value when told, as the list does).
    const QString adminLabel = screen->roleLabelOf(QStringLiteral("admin"));
    QString heard;
    QObject::connect(rows, &QAbstractItemModel::dataChanged, rows,
                     [&](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                         const QList<int> &roles) {
                         const int u3 = screen->members()->rowOf(QStringLiteral("u3"));
                         // The signal concerns u3 when its range includes that row and its roles
                         // name the label; by Qt's convention an empty list of roles means that
                         // every role may have changed.
                         if (topLeft.row() <= u3 && u3 <= bottomRight.row()
                             && (roles.isEmpty() || roles.contains(MemberRowsModel::RoleLabelRole)))
                             heard = value("u3", MemberRowsModel::RoleLabelRole).toString();
                     });
    screen->runAction(QStringLiteral("u3"), QStringLiteral("makeAdmin"));
    // Waits for the roster's raw role name, which can change before the row has announced its new
    // label.
    ASSERT_TRUE(runUntil([&] {
        return value("u3", GroupMembersModel::RoleNameRole).toString() == QStringLiteral("admin");
    }));
    // Lets later signals arrive before the comparison. An early signal may still have read the old
    // label; what counts is that the last one reads the new label.
    drainEventLoop();
    EXPECT_EQ(heard, adminLabel);
}

} // namespace
} // namespace quillora::test
