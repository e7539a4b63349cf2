// The conversation view model: the order of a timeline notification's steps, moving to new
// stores, the sender lookups, the lifecycle, the composer's height, the back guard, the rows as
// the timeline changes, and the thread actions.

#include "conversation_fixture.h"

#include "features/chats/data/chats_api_exception.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace quillora::test {
namespace {

using Conversation = ConversationFixture;

// A view model of the test's own runs over the pane's inputs, with a probe that records the name
// of each step. The probe is set after construction, so nothing the constructor ran is in the
// list.
TEST_F(Conversation, ATimelineNotificationRunsItsStepsInOrder)
{
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());
    QStringList steps;
    ConversationViewModel vm(p.conversationInputs());
    vm.setStepProbe([&](const char *step) { steps << QString::fromLatin1(step); });
    const int before = vm.rows()->count();
    h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Живое"));
    // The row count is compared with the one taken before the message, so rows present at opening
    // cannot end the wait early.
    ASSERT_TRUE(runUntil([&] { return vm.rows()->count() > before; }));
    // More passes may follow the first before the list is read, so only a lower bound holds and
    // the order is checked on the first five names.
    ASSERT_GE(steps.size(), 5);
    EXPECT_EQ(steps.mid(0, 5),
              (QStringList{"rebaseEditor", "reportRead", "maybeJump", "resolveMissingSenders",
                           "reconcileSelection"}));
}

// The open pane's row model is watched through its signals while the server first adds a message
// and then edits an older one. Counting the signals shows that each change reaches the view as a
// small update and not as a reset.
TEST_F(Conversation, ALiveMessageIsOneInsertAndAnEditOneDataChanged)
{
    h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Первое"),
                            QStringLiteral("m1"));
    signInLive();
    makeHome();
    open(g1());
    // In fatal mode a signal that contradicts the model's contents stops the run at once, even if
    // the signal counts below would still match.
    QAbstractItemModelTester tester(&rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&rows(), &QAbstractItemModel::modelReset);
    const int before = rows().count();
    // Another author: the newest row keeps its run flags.
    h.messagesState.displayNames.insert(h.ann, QStringLiteral("Анна"));
    h.messagesState.addText(g1(), h.ann, QStringLiteral("Второе"), QStringLiteral("m2"));
    ASSERT_TRUE(runUntil([&] { return rows().count() == before + 1; }));
    // The row count is reached with the first insert. Draining the loop lets a second, unwanted
    // signal arrive before the counts are checked.
    drainEventLoop();
    ASSERT_EQ(inserted.count(), 1);
    // The arguments of rowsInserted are parent, first and last, so 0 and 0 mean one row at index
    // 0. The newest message has the lowest index.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 0);
    EXPECT_EQ(rows().data(rows().index(0), TimelineRowsModel::TextRole).toString(),
              QStringLiteral("Второе"));
    EXPECT_EQ(rows().data(rows().index(0), TimelineRowsModel::AuthorNameRole).toString(),
              QStringLiteral("Анна"));
    // The oldest end of the list closes with a row of kind "top", which is no message, so the row
    // count is greater than the message count.
    EXPECT_EQ(rows().data(rows().index(rows().count() - 1), TimelineRowsModel::KindRole),
              QStringLiteral("top"));

    // Only these two spies are cleared. The removed and reset spies keep counting, so their zero
    // checks below cover the insert as well as the edit.
    inserted.clear();
    changed.clear();
    h.messagesState.editText(g1(), QStringLiteral("m1"), QStringLiteral("Первое, исправленное"));
    // The index is taken before the edit has arrived and used again in the wait, which therefore
    // ends only if the edited message keeps its place.
    const int row = rows().rowOfMessage(QStringLiteral("m1"));
    ASSERT_TRUE(runUntil([&] {
        return rows().data(rows().index(row), TimelineRowsModel::TextRole).toString()
               == QStringLiteral("Первое, исправленное");
    }));
    drainEventLoop();
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(reset.count(), 0);
    ASSERT_GE(changed.count(), 1);
    // More than one dataChanged is accepted, as long as each starts at the edited row. Argument 0
    // is the top left index, argument 2 the list of roles.
    for (const auto &signal : changed)
        EXPECT_EQ(signal[0].value<QModelIndex>().row(), row);
    const auto roles = changed[0][2].value<QList<int>>();
    EXPECT_TRUE(roles.contains(TimelineRowsModel::TextRole));
    EXPECT_TRUE(roles.contains(TimelineRowsModel::EditedRole));
}

// Three messages in a row from u2 form a run, followed by one of the signed-in user's own. The
// table lists, from oldest to newest, what each row must show, and a direct chat is then checked
// for the absence of the same things.
TEST_F(Conversation, RunsLabelTheOldestAndPutTheAvatarBesideTheNewest)
{
    h.messagesState.displayNames.insert(QStringLiteral("u2"), QStringLiteral("Борис"));
    h.messagesState.displayNames.insert(h.ann, QStringLiteral("Анна"));
    for (const char *id : {"r1", "r2", "r3"})
        h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Строка"),
                                QString::fromLatin1(id));
    h.messagesState.addText(g1(), h.ann, QStringLiteral("Своё"), QStringLiteral("own"));
    h.messagesState.addText(d1(), QStringLiteral("u2"), QStringLiteral("Лично"),
                            QStringLiteral("dm"));
    signInLive();
    makeHome();
    open(g1());
    struct Case {
        const char *id;
        const char *label;
        bool avatar, joinsPrevious, joinsNext, groupRow, receipts;
    };
    // r1 opens the run, so it has the label and joins only its next row. r2 joins both ways and
    // has neither label nor avatar. r3 closes the run, so it has the avatar and joins only its
    // previous row. The own message has another author, so it joins nothing, and it alone offers
    // receipts.
    const Case cases[] = {
        {"r1", "Борис", false, false, true, true, false},
        {"r2", "", false, true, true, true, false},
        {"r3", "", true, true, false, true, false},
        {"own", "", false, false, false, false, true},
    };
    // The rows are fetched anew on each call, so the same lambda reads the direct chat's model
    // once that chat is open.
    const auto role = [&](const QString &id, int r) {
        return rows().data(rows().index(rows().rowOfMessage(id)), r);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        // An unknown id would give an invalid index, and empty data from it could pass for the
        // many false and empty expectations.
        ASSERT_GE(rows().rowOfMessage(id), 0);
        EXPECT_EQ(role(id, TimelineRowsModel::SenderLabelRole).toString(), QString::fromUtf8(c.label));
        EXPECT_EQ(role(id, TimelineRowsModel::ShowAvatarRole).toBool(), c.avatar);
        EXPECT_EQ(role(id, TimelineRowsModel::JoinsPreviousRole).toBool(), c.joinsPrevious);
        EXPECT_EQ(role(id, TimelineRowsModel::JoinsNextRole).toBool(), c.joinsNext);
        EXPECT_EQ(role(id, TimelineRowsModel::GroupRowRole).toBool(), c.groupRow);
        EXPECT_EQ(role(id, TimelineRowsModel::ShowsReceiptsRole).toBool(), c.receipts);
    }
    EXPECT_EQ(role(QStringLiteral("own"), TimelineRowsModel::AuthorNameRole).toString(),
              QStringLiteral("Анна"));

    // A direct chat: no labels, avatars or receipt actions.
    open(d1());
    const QString dm = QStringLiteral("dm");
    ASSERT_GE(rows().rowOfMessage(dm), 0);
    EXPECT_EQ(role(dm, TimelineRowsModel::SenderLabelRole).toString(), QString());
    EXPECT_FALSE(role(dm, TimelineRowsModel::ShowAvatarRole).toBool());
    EXPECT_FALSE(role(dm, TimelineRowsModel::GroupRowRole).toBool());
    EXPECT_EQ(conversation().header()->titleAreaName(), QStringLiteral("Информация о контакте"));
}

// The answer for u9 is held back at the server, which keeps its lookup in flight while the
// timeline changes. Request counts and the set of ids being resolved then show who is asked for
// and how often.
TEST_F(Conversation, MissingSendersAreLookedUpOncePerFlight)
{
    h.messagesState.guestSenders.insert(QStringLiteral("u8"));
    for (const char *sender : {"u9", "u8"})
        h.messagesState.addText(g1(), QString::fromLatin1(sender), QStringLiteral("Текст"));
    h.messagesState.addText(g1(), h.ann, QStringLiteral("Своё"));
    h.messagesState.addText(d1(), QStringLiteral("u7"), QStringLiteral("В личном"));
    // The hold has to be in place before the chat opens, or the lookup could end before the set is
    // inspected.
    h.server.hold(QStringLiteral("/v1/users/u9"));
    signInLive();
    makeHome();
    open(g1());
    ASSERT_TRUE(runUntil([&] { return userReads(QStringLiteral("u9")) == 1; }));
    EXPECT_TRUE(conversation().resolvingSenders().contains(QStringLiteral("u9")));
    // Further timeline changes while it is in flight ask nothing more.
    h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Ещё"));
    // Three messages were there at opening, from u9, u8 and the user; the fourth is the one just
    // added. Waiting for it proves that the timeline did change before the requests are counted.
    ASSERT_TRUE(runUntil([&] { return pane->timeline()->messages().size() == 4; }));
    drainEventLoop();
    EXPECT_EQ(userReads(QStringLiteral("u9")), 1);
    // Guests, own messages and system messages are never looked up.
    EXPECT_EQ(userReads(QStringLiteral("u8")), 0);
    EXPECT_EQ(userReads(h.ann), 0);
    // The lookup ends (the server knows nobody): the id leaves the set and is asked again.
    h.server.release();
    ASSERT_TRUE(runUntil([&] { return conversation().resolvingSenders().isEmpty(); }));
    // Receipts and reads may change the timeline meanwhile, so later changes may ask again too.
    h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("И ещё"));
    ASSERT_TRUE(runUntil([&] { return userReads(QStringLiteral("u9")) >= 2; }));

    // A direct chat never asks, nor does an external one.
    open(d1());
    // A request that must not happen cannot be waited for, so the loop is drained to give it the
    // chance to show.
    drainEventLoop();
    EXPECT_EQ(userReads(QStringLiteral("u7")), 0);
    ChatListItem external = row(g1());
    external.json["external"] = true;
    // The inputs come from the group's reopened pane, whose timeline has the message from u9. With
    // only the chat row replaced below, the external flag is what must stop the lookup.
    ConversationInputs in = open(g1()).conversationInputs();
    // The reopened pane beside it may still ask for u9 whenever its timeline changes, so the
    // server's count cannot tell whose lookup it saw. A held answer keeps any lookup of the
    // external chat's view model in flight, where its own set shows it.
    ASSERT_TRUE(runUntil([&] { return conversation().resolvingSenders().isEmpty(); }));
    h.server.hold(QStringLiteral("/v1/users/u9"));
    in.chat = sharedRow(external);
    ConversationViewModel vm(std::move(in));
    drainEventLoop();
    EXPECT_TRUE(vm.resolvingSenders().isEmpty());
    // The held answer is let go and handled while the view model still exists.
    h.server.release();
    drainEventLoop();
}

// One view model is moved from its store to another chat's store while a lookup is in flight.
// Emitting each store's signal by hand then shows which of the two it still listens to.
TEST_F(Conversation, ANewStoreMovesTheListenersAndForgetsTheLookups)
{
    h.messagesState.addText(g1(), QStringLiteral("u9"), QStringLiteral("Текст"));
    h.server.hold(QStringLiteral("/v1/users/u9"));
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());
    QStringList steps;
    ConversationViewModel vm(p.conversationInputs());
    // The lookup must be under way before the move; with an empty set the check after the update
    // would prove nothing.
    ASSERT_TRUE(runUntil([&] { return vm.resolvingSenders().contains(QStringLiteral("u9")); }));
    vm.setStepProbe([&](const char *step) { steps << QString::fromLatin1(step); });
    TimelineStore *old = p.timeline();
    TimelineStore *other = home->timelineFor(row(c1()));
    ASSERT_TRUE(other);
    ConversationInputs next = p.conversationInputs();
    next.timeline = other;
    vm.update(std::move(next));
    // No event loop turn lies between the update and this check, so the update itself has to empty
    // the set.
    EXPECT_TRUE(vm.resolvingSenders().isEmpty());
    // The update may run steps of its own, and these must not be taken for a reaction to the
    // signals below.
    steps.clear();
    emit old->changed();
    // This is read straight after the emit, so a step can only come from a listener that is called
    // directly.
    EXPECT_FALSE(steps.contains(QStringLiteral("reconcileSelection")));
    emit other->changed();
    EXPECT_TRUE(steps.contains(QStringLiteral("reconcileSelection")));
    // The old lookup's end leaves the new set alone.
    h.server.release();
    // Lets the old lookup finish while the view model is alive and already on the other store.
    drainEventLoop();
}

// The lifecycle is driven through hidden, paused and resumed, and the probe must stay silent until
// the last of them.
TEST_F(Conversation, ResumeReportsTheReadPositionAndBackgroundDoesNothing)
{
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());
    QStringList steps;
    ConversationViewModel vm(p.conversationInputs());
    vm.setStepProbe([&](const char *step) { steps << QString::fromLatin1(step); });
    h.lifecycle.setState(AppLifecycleState::Hidden);
    h.lifecycle.setState(AppLifecycleState::Paused);
    EXPECT_TRUE(steps.isEmpty());
    h.lifecycle.setState(AppLifecycleState::Resumed);
    // The whole list is compared, so resuming runs exactly these two steps, in this order, within
    // the call that sets the state.
    EXPECT_EQ(steps, (QStringList{"reportRead", "recheckLinkPreview"}));
}

// The first half feeds composer heights on either side of the change that counts, the second half
// checks that going back ends a selection before it leaves the conversation.
TEST_F(Conversation, ComposerHeightAndTheBackGuard)
{
    h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Текст"),
                            QStringLiteral("m1"));
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());
    int backs = 0;
    ConversationInputs in = p.conversationInputs();
    // The copied inputs get a back callback that counts, so leaving this view model is seen here
    // and does not reach the pane's own callback.
    in.onBack = [&] { ++backs; };
    ConversationViewModel vm(std::move(in));
    QSignalSpy changed(&vm, &ConversationViewModel::changed);
    QSignalSpy resized(&vm, &ConversationViewModel::composerHeightChanged);
    EXPECT_EQ(vm.composerHeight(), 72);
    // From 72 to 72.4 is a change of 0.4, too small to be taken over. The next value differs by
    // 0.6 and is stored as it is, without rounding.
    vm.composerResized(72.4);
    EXPECT_EQ(resized.count(), 0);
    vm.composerResized(72.6);
    EXPECT_EQ(vm.composerHeight(), 72.6);
    EXPECT_EQ(resized.count(), 1);
    // Only the insets follow the composer: the rest of the conversation is not told.
    EXPECT_EQ(changed.count(), 0);

    vm.startSelection(QStringLiteral("m1"));
    ASSERT_TRUE(vm.selecting());
    EXPECT_TRUE(vm.rows()->data(vm.rows()->index(vm.rows()->rowOfMessage(QStringLiteral("m1"))),
                                TimelineRowsModel::SelectedRole)
                    .toBool());
    vm.back(); // ends the selection, keeps the conversation
    EXPECT_FALSE(vm.selecting());
    EXPECT_EQ(backs, 0);
    vm.startSelection(QStringLiteral("m1"));
    // The question has a side effect: with a selection it answers no and ends the selection, so
    // the same question right after is answered yes.
    EXPECT_FALSE(vm.allowBack()); // Escape, the mouse's back button, the swipe
    EXPECT_FALSE(vm.selecting());
    EXPECT_TRUE(vm.allowBack());
    vm.back();
    // The count also shows that neither call to allowBack ran the callback itself; only the last
    // back did.
    EXPECT_EQ(backs, 1);
}

// A group's subtitle is its kind until someone types. The typing events are sent one after
// another, and the wording is followed from one unnamed person to five.
TEST_F(Conversation, TheSubtitleSaysWhoTypesOrWhereTheChatIs)
{
    for (const char *id : {"u5", "u6"})
        h.usersState.addUser(QString::fromLatin1(id), QStringLiteral("Человек %1").arg(id));
    signInLive();
    makeHome();
    spawn(h.app->directory().load(), "directory");
    // Once u6 is in the directory, the names needed later for u5 and u6 no longer depend on the
    // member pages.
    ASSERT_TRUE(runUntil([&] { return h.app->directory().user(QStringLiteral("u6")).has_value(); }));
    open(g3());
    ConversationHeaderModel &header = *conversation().header();
    EXPECT_EQ(header.subtitle(), QStringLiteral("Групповой чат"));
    EXPECT_EQ(header.titleAreaName(), QStringLiteral("Настройки группы"));
    EXPECT_EQ(header.title(), QStringLiteral("Релиз"));
    EXPECT_FALSE(header.hasBack());

    // Gleb is named neither by the timeline nor by the directory: "Кто-то" until the member
    // pages name him, looked up once.
    const QString members = QStringLiteral("/v1/chats/g3/members");
    // Opening the chat may already have read member pages, so the later check counts from here.
    const int pagesBefore = h.server.requestCount(members, "GET");
    // The member page may answer in the same turn as the typing event arrives, so the
    // subtitles are recorded as they change rather than read after the event.
    QStringList shown;
    // Only subtitles in the typing tone are kept, and a repeat of the last one is dropped, since
    // the header may signal changes that leave the text as it was.
    QObject::connect(&header, &ConversationHeaderModel::changed, &header, [&] {
        if (header.subtitleTone() == QStringLiteral("typing")
            && (shown.isEmpty() || shown.constLast() != header.subtitle()))
            shown.append(header.subtitle());
    });
    typing(g3(), QStringLiteral("u4"));
    EXPECT_EQ(header.subtitleTone(), QStringLiteral("typing"));
    ASSERT_TRUE(runUntil([&] { return header.subtitle() == QStringLiteral("Глеб печатает…"); }));
    // Exactly two entries are expected: the placeholder first, then the name once the member page
    // has answered.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Кто-то печатает…"),
                                  QStringLiteral("Глеб печатает…")}));
    typing(g3(), QStringLiteral("u2"));
    // Names stand in the order in which people began to type, so u4 comes before u2.
    EXPECT_EQ(header.subtitle(), QStringLiteral("Глеб и Борис печатают…"));
    // With these three, five people are typing. Two are named and the rest counted: 5 - 2 = 3.
    for (const char *id : {"u3", "u5", "u6"})
        typing(g3(), QString::fromLatin1(id));
    ASSERT_TRUE(runUntil([&] {
        return header.subtitle() == QStringLiteral("Глеб, Борис и ещё 3 печатают…");
    }));
    drainEventLoop();
    // One more page request than before serves all five people; later typing events must not fetch
    // the members again.
    EXPECT_EQ(h.server.requestCount(members, "GET"), pagesBefore + 1);
}

// The subtitle is followed from online to typing, then to a lost connection, and at last to a chat
// whose colleague is not known.
TEST_F(Conversation, ADirectChatsSubtitleIsItsColleaguesPresence)
{
    (*h.usersState.user(QStringLiteral("u2")))["presence"] =
        Json{{"status", "online"}, {"lastSeenAt", nullptr}};
    (*h.usersState.user(QStringLiteral("u2")))["directChatId"] = "d1";
    signInLive();
    makeHome();
    spawn(h.app->directory().load(), "directory");
    ASSERT_TRUE(runUntil([&] { return h.app->directory().user(QStringLiteral("u2")).has_value(); }));
    open(d1());
    ConversationHeaderModel &header = *conversation().header();
    ASSERT_TRUE(runUntil([&] { return header.subtitleTone() == QStringLiteral("online"); }));
    EXPECT_EQ(header.subtitle(), QStringLiteral("В сети"));
    EXPECT_EQ(header.titleAreaName(), QStringLiteral("Информация о контакте"));
    typing(d1(), QStringLiteral("u2"));
    EXPECT_EQ(header.subtitle(), QStringLiteral("печатает…"));
    // Typing takes precedence over presence, so it is ended before the connection drops; otherwise
    // it could hide the presence text under test.
    typing(d1(), QStringLiteral("u2"), false);

    // The connection drops: the presence is the last known one, not drawn as online.
    h.server.closeAllConnections();
    ASSERT_TRUE(runUntil([&] {
        return h.app->directory().presenceStaleFor(QStringLiteral("u2"));
    }));
    EXPECT_EQ(header.subtitleTone(), QStringLiteral("idle"));
    EXPECT_NE(header.subtitle(), QStringLiteral("В сети"));

    // An unknown colleague: the chat's title and kind.
    ConversationInputs in = conversation().inputs();
    // All other inputs stay those of the open chat, so the missing colleague alone brings the
    // fallback to the chat's kind.
    in.colleague.reset();
    in.onBack = [] {};
    ConversationViewModel vm(std::move(in));
    EXPECT_EQ(vm.header()->subtitle(), QStringLiteral("Личный чат"));
    EXPECT_EQ(vm.header()->picture(), QStringLiteral("avatar"));
    EXPECT_FALSE(vm.header()->showOffline());
}

// The header's action needs three things: a gazebo on the chat row, a store and a join callback.
// The table takes each away in turn, and both the header and the recorded calls must follow.
TEST_F(Conversation, AChatsGazeboHasItsActionInTheHeaderWhichJoinsItsCall)
{
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());
    const ConversationInputs shown = p.conversationInputs();
    // Without a store here, the first case would compare null with null and pass without showing
    // anything.
    ASSERT_NE(shown.gazebos, nullptr) << "the pane hands on the home's gazebo store";
    Gazebo team;
    team.id = QStringLiteral("gz-team");
    team.title = QStringLiteral("Команда");
    ChatListItem withGazebo = row(g1());
    withGazebo.gazebo = team;
    struct Case {
        const char *name;
        bool gazebo;
        bool store;
        bool join;
    };
    const Case cases[] = {
        {"a chat with a gazebo, a store and a join", true, true, true},
        {"a chat without a gazebo", false, true, true},
        {"no gazebo store", true, false, true},
        {"no way to join", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConversationInputs in = shown;
        in.chat = sharedRow(c.gazebo ? withGazebo : row(g1()));
        if (!c.store)
            in.gazebos = nullptr;
        if (!c.join)
            in.onJoinGazebo = nullptr;
        ConversationViewModel vm(in);
        // For example, the row without a store has true, false, true, so nothing is offered: the
        // header's id is empty, its store null, and the call count stays as it was.
        const bool offered = c.gazebo && c.store && c.join;
        EXPECT_EQ(vm.header()->gazeboId(), offered ? QStringLiteral("gz-team") : QString());
        EXPECT_EQ(vm.header()->gazeboStore(), offered ? shown.gazebos : nullptr);
        const auto callsBefore = call.calls().size();
        // The join is also tried where it is not offered, and there it must do nothing.
        vm.joinGazebo();
        drainEventLoop();
        // From a chat the home joins at once, also from idle.
        ASSERT_EQ(call.calls().size(), callsBefore + (offered ? 1 : 0));
        if (offered) {
            EXPECT_EQ(call.calls().last().operation, QStringLiteral("switchTo"));
            EXPECT_EQ(call.calls().last().gazebo.id, QStringLiteral("gz-team"));
        }
        // Each case builds a new view model over the same shared inputs, so the previous one is
        // shut down first.
        vm.dispose();
    }
}

// The controls of a thread are replaced by lambdas that record how they are called. Their results
// decide whether a toast appears: a text is shown as a failure, no value means success.
TEST_F(Conversation, ThreadSubtitleAndActions)
{
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());
    ConversationInputs in = p.conversationInputs();
    ChatListItem thread = row(g1());
    // The group's row is only relabelled as a thread, so the timeline and the other inputs remain
    // the group's.
    thread.kind = ChatKind::thread;
    in.chat = sharedRow(thread);
    int parents = 0;
    QStringList calls;
    // These lambdas capture the counters by reference. The counters are declared before the view
    // model that keeps the controls, so they outlive it.
    ThreadControls controls;
    controls.openParent = [&] { ++parents; };
    controls.setNotify = [&](QString level) -> QCoro::Task<std::optional<QString>> {
        calls << level;
        co_return QStringLiteral("Не удалось изменить уведомления ветки");
    };
    controls.setMembership = [&](bool joined) -> QCoro::Task<std::optional<QString>> {
        calls << (joined ? QStringLiteral("join") : QStringLiteral("leave"));
        co_return joined ? std::nullopt
                         : std::optional(QStringLiteral("Не удалось покинуть ветку"));
    };
    in.threadControls = controls;
    ConversationViewModel vm(in);
    EXPECT_EQ(vm.header()->subtitle(), QStringLiteral("Ветка"));
    EXPECT_EQ(vm.header()->titleAreaName(), QStringLiteral("Меню ветки"));
    // Only the test's own inputs change here; the subtitle names the parent after the update has
    // passed them on.
    in.threadControls->parentTitle = QStringLiteral("Команда");
    vm.update(in);
    EXPECT_EQ(vm.header()->subtitle(), QStringLiteral("Ветка в «Команда»"));

    struct Case {
        const char *choice;
        const char *toast; // none: no toast
    };
    // "notifyMentions" reaches setNotify as "mentions", which returns a text and so gives a toast.
    // "join" calls setMembership with true, gets no value and stays silent, while "leave" passes
    // false and fails.
    const Case cases[] = {
        {"openParent", nullptr},
        {"notifyMentions", "Не удалось изменить уведомления ветки"},
        {"join", nullptr},
        {"leave", "Не удалось покинуть ветку"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        const auto before = overlays.toasts().size();
        // The action is awaited to its end, so its toast is already there when the toasts are
        // counted.
        test::waitFor(vm.actOnThreadNow(QString::fromLatin1(c.choice)));
        if (c.toast) {
            ASSERT_EQ(overlays.toasts().size(), before + 1);
            EXPECT_EQ(overlays.toasts().last().message, QString::fromUtf8(c.toast));
            EXPECT_EQ(overlays.toasts().last().tone, AppToastTone::Failure);
        } else {
            EXPECT_EQ(overlays.toasts().size(), before);
        }
    }
    EXPECT_EQ(parents, 1);
    // Opening the parent goes through its own callback and leaves no entry here, so four choices
    // give three recorded calls.
    EXPECT_EQ(calls, (QStringList{"mentions", "join", "leave"}));
}

} // namespace
} // namespace quillora::test
