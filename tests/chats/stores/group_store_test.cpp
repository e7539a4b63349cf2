// The group store against the scriptable chats client: loading and paging the roster, the
// group's events (presence, reloads, the signed-in user removed), the administration commands
// and the member list model over it.

#include "features/chats/data/group_store.h"
#include "features/chats/presentation/group_members_model.h"
#include "stores_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

const QString kGroup = QStringLiteral("g1");
// Also the owner in the rosters below. An event that names this id is about the signed-in person,
// which the store treats differently from other members.
const QString kSelf = QStringLiteral("u1");

ChatMember member(const char *userId, const char *name, const char *role = "member")
{
    // Built through fromJson, so the tests use members as the parser produces them. Each starts
    // offline with the same last-seen time, the baseline that the presence cases compare against.
    return ChatMember::fromJson(Json{{"userId", userId}, {"displayName", name}, {"role", role},
                                     {"presence", {{"status", "offline"},
                                                   {"lastSeenAt", "2025-12-31T10:00:00Z"}}}});
}

ChatMemberPage roster(std::vector<ChatMember> members, std::optional<QString> next = std::nullopt)
{
    // Leaving out the cursor makes this the last page of the roster.
    return ChatMemberPage{std::move(members), std::move(next)};
}

GroupChatDetails details(qint64 memberCount, const char *title = "Команда")
{
    // The count is independent of how many members a test puts on the page. The loaded group, for
    // instance, reports 5 with three of them read.
    return GroupChatDetails::fromJson(
        Json{{"id", "g1"}, {"title", title}, {"memberCount", memberCount}});
}

QStringList userIdsOf(const std::vector<ChatMember> &members)
{
    // Keeps the order of the input, so comparisons check the store's sorting as well as who is
    // present.
    QStringList ids;
    for (const ChatMember &m : members)
        ids << m.userId;
    return ids;
}

class GroupStoreTest : public StoresTest {
protected:
    void SetUp() override
    {
        // Captured by value in the mutable lambda below, so each store has its own counter. The
        // table tests call SetUp for every row and can therefore expect "cmd-1" each time.
        int serial = 0;
        store = std::make_unique<GroupStore>(
            api, kGroup, kSelf, [this] { ++accessLost; }, revalidator(), *realtime,
            tokenGetter(), [serial]() mutable { return QStringLiteral("cmd-%1").arg(++serial); });
        // Every notification adds a phase, repeats included. The list shows what a listener would
        // have read at each signal.
        QObject::connect(store.get(), &GroupStore::changed, [this] {
            ++changes;
            phases.append(store->phase());
        });
    }
    void TearDown() override
    {
        // The model refers to the store, so it goes first. The drain then lets coroutines still
        // under way finish while the fixture's api and connection exist.
        model.reset();
        if (store)
            store->dispose();
        drain();
    }

    // A loaded group: Анна (owner, u1), Борис, Вера (admin); one more page after "m:3".
    void loaded(std::optional<QString> next = QStringLiteral("m:3"))
    {
        // Both answers are scripted before the load, which asks for the details first and then the
        // roster. The log, the change counter and the phases are emptied afterwards, so tests
        // count only what they cause themselves. The counters for lost access and revalidation are
        // not reset here.
        api.onGroupDetails.succeed(details(5));
        api.onMembers.succeed(roster(
            {member("u2", "Борис"), member("u1", "Анна", "owner"), member("u3", "Вера", "admin")},
            next));
        test::waitFor(store->load());
        ASSERT_EQ(store->phase(), GroupPhase::ready);
        api.log.clear();
        changes = 0;
        phases.clear();
    }

    // Answers every reload from now on with `members` (and 4 members in the details).
    void reloadsAnswer(std::vector<ChatMember> members)
    {
        // Standing answers, because one test may cause several reloads. The 4 differs from the 5
        // of the first load, so the member count tells which of the two the store last applied.
        api.onGroupDetails.answerAlways([] { return details(4); });
        api.onMembers.answerAlways([members] { return roster(members); });
    }

    bool reloadsSettled(int expected)
    {
        // The roster is the second request of a reload, so its count shows how far the reload has
        // come. A call is logged when it starts, hence the drain that lets its answer be applied.
        // The comma expression keeps the result true after a successful wait; on a timeout the
        // drain is skipped and the result is false.
        return runUntil([&] { return api.log.count("members") >= expected; }) && (drain(), true);
    }

    std::unique_ptr<GroupStore> store;
    // Declared after the store, so it is destroyed before the object it refers to.
    std::unique_ptr<GroupMembersModel> model;
    int changes = 0;
    QList<GroupPhase> phases;
};

} // namespace

// --- loading

TEST_F(GroupStoreTest, LoadReadsTheDetailsAndTheFirstRosterPage)
{
    loaded();
    EXPECT_EQ(store->details()->title, "Команда");
    EXPECT_EQ(userIdsOf(store->members()), (QStringList{"u1", "u3", "u2"})); // owner, admin, rest
    EXPECT_EQ(store->nextCursor(), "m:3");
    EXPECT_FALSE(store->error());
    EXPECT_TRUE(store->isSelf("u1"));
    EXPECT_FALSE(store->isSelf("u2"));

    // A second load of a group that is already ready. It passes through loading again and replaces
    // the roster, so u2 and u3 disappear and the cursor goes with them.
    api.onGroupDetails.succeed(details(5));
    api.onMembers.succeed(roster({member("u1", "Анна", "owner")}));
    test::waitFor(store->load());
    EXPECT_EQ(phases, (QList{GroupPhase::loading, GroupPhase::ready}));
    const QList<Json> calls = api.log.argsOf("members");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], (Json{{"chatId", "g1"}, {"cursor", nullptr}, {"token", "s1"}}));
    EXPECT_EQ(userIdsOf(store->members()), QStringList{"u1"}); // replaced, not merged
    EXPECT_FALSE(store->nextCursor());
}

TEST_F(GroupStoreTest, LoadFailures)
{
    struct Case {
        const char *name;
        bool onMembers; // the roster page fails, after the details arrived
        std::function<void(FakeChatsApi &)> fail;
        GroupPhase phase;
        const char *error;
        int accessLost;
        int revalidations;
    };
    // Three outcomes are told apart. A refused session asks for revalidation. The code
    // chat_not_found reports lost access, whichever of the two requests returns it. Anything else
    // ends in failed with its text. The first two set no error and leave the phase at loading,
    // because the callback's owner takes over from there.
    const Case cases[] = {
        {"session", false, [](FakeChatsApi &a) { a.onGroupDetails.fail(ChatsSessionInvalidException()); },
         GroupPhase::loading, nullptr, 0, 1},
        {"chat gone", false,
         [](FakeChatsApi &a) { a.onGroupDetails.fail(chatsFailure("Не удалось прочитать настройки чата", "chat_not_found")); },
         GroupPhase::loading, nullptr, 1, 0},
        {"chat gone on the roster", true,
         [](FakeChatsApi &a) { a.onMembers.fail(chatsFailure("Не удалось загрузить участников", "chat_not_found")); },
         GroupPhase::loading, nullptr, 1, 0},
        {"no connection", false,
         [](FakeChatsApi &a) { a.onGroupDetails.fail(chatsFailure("Нет соединения")); },
         GroupPhase::failed, "Нет соединения", 0, 0},
        {"refused roster", true,
         [](FakeChatsApi &a) { a.onMembers.fail(chatsFailure("Не удалось загрузить участников", "forbidden")); },
         GroupPhase::failed, "Не удалось загрузить участников", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // SetUp replaces the store but not these counters, so the previous row's values would
        // carry over.
        accessLost = revalidations = 0;
        // Scripted only where the roster is meant to fail. In the other rows the failure itself
        // takes the details call.
        if (c.onMembers)
            api.onGroupDetails.succeed(details(2));
        c.fail(api);
        test::waitFor(store->load());
        drain();
        EXPECT_EQ(store->phase(), c.phase);
        EXPECT_EQ(store->error(), c.error ? std::optional<QString>(c.error) : std::nullopt);
        EXPECT_EQ(accessLost, c.accessLost);
        EXPECT_EQ(revalidations, c.revalidations);
        // Holds for the roster rows too, where the details had already arrived: the store shows
        // them only together with a roster.
        EXPECT_FALSE(store->details());
        EXPECT_EQ(phases.last(), c.phase); // notified at the end
    }
}

TEST_F(GroupStoreTest, NothingIsSentWithoutASessionOrAfterDispose)
{
    session.reset();
    test::waitFor(store->load());
    EXPECT_EQ(store->phase(), GroupPhase::idle);
    // A null result means that there is no error text to show. A command that was never sent
    // returns the same as one that succeeded, so callers cannot use it as proof of success.
    EXPECT_EQ(test::waitFor(store->setRole("u2", "admin")), std::nullopt);
    session = QStringLiteral("s1");
    store->dispose();
    test::waitFor(store->load());
    EXPECT_EQ(test::waitFor(store->addMembers({"u4"})), std::nullopt);
    EXPECT_TRUE(api.log.all().isEmpty());
    EXPECT_EQ(changes, 0);
}

TEST_F(GroupStoreTest, ALaterLoadWinsOverAnEarlierOne)
{
    // The hold takes the next details call, which is the slow load's. The answers scripted after
    // that call has started therefore go to the second load.
    Completer<GroupChatDetails> first = api.onGroupDetails.hold();
    Pending<> slow(store->load());
    api.onGroupDetails.succeed(details(1, "Новое"));
    api.onMembers.succeed(roster({member("u1", "Анна", "owner")}));
    test::waitFor(store->load());
    EXPECT_EQ(store->details()->title, "Новое");

    // The older load finds itself overtaken as soon as its details arrive, so it neither applies
    // them nor asks for the roster. The single members call belongs to the newer load.
    first.complete(details(9, "Старое"));
    ASSERT_TRUE(slow.waitDone());
    EXPECT_EQ(store->details()->title, "Новое");
    EXPECT_EQ(api.log.count("members"), 1); // the old load stopped at its first answer
}

// --- paging

TEST_F(GroupStoreTest, LoadMoreAddsThePageAndFollowsTheCursor)
{
    loaded();
    // The page repeats u2 with a new role. Members are matched by id, so the old row is
    // overwritten, not doubled, and the new role lifts u2 from the end of the list to the
    // administrators.
    api.onMembers.succeed(roster({member("u4", "Глеб"), member("u2", "Борис", "admin")},
                                 QStringLiteral("m:5")));
    test::waitFor(store->loadMore());
    EXPECT_EQ(api.log.argsOf("members").at(0)["cursor"], "m:3");
    EXPECT_EQ(userIdsOf(store->members()), (QStringList{"u1", "u2", "u3", "u4"})); // u2 overwritten
    EXPECT_EQ(store->nextCursor(), "m:5");
    EXPECT_FALSE(store->isLoadingMore());

    // A page that hands back a cursor already followed ends the roster.
    api.onMembers.succeed(roster({member("u5", "Дина")}, QStringLiteral("m:3")));
    // The first loadMore already followed "m:3". Accepting it again would fetch the same pages in
    // a circle, so the store drops the cursor, and the third call sends nothing.
    test::waitFor(store->loadMore());
    EXPECT_FALSE(store->nextCursor());
    test::waitFor(store->loadMore());
    EXPECT_EQ(api.log.count("members"), 2);
}

TEST_F(GroupStoreTest, OneLoadMoreAtATimeAndAFailureReachesTheCaller)
{
    loaded();
    Completer<ChatMemberPage> held = api.onMembers.hold();
    // The Pending keeps the exception for the check below. Unlike load, which turns a failure into
    // a phase, loadMore passes it to its caller and leaves phase and cursor ready for another try.
    Pending<> first(store->loadMore());
    EXPECT_TRUE(store->isLoadingMore());
    test::waitFor(store->loadMore()); // refused while one runs
    EXPECT_EQ(api.log.count("members"), 1);
    held.completeError(chatsFailure("Нет соединения"));
    ASSERT_TRUE(first.waitDone());
    EXPECT_EQ(first.errorAs<ChatsApiException>()->message(), "Нет соединения");
    EXPECT_FALSE(store->isLoadingMore());
    EXPECT_EQ(store->nextCursor(), "m:3"); // kept for the next try
}

TEST_F(GroupStoreTest, APageThatArrivesAfterAReloadReplacedTheRosterIsDiscarded)
{
    loaded();
    Completer<ChatMemberPage> held = api.onMembers.hold();
    Pending<> more(store->loadMore());
    reloadsAnswer({member("u1", "Анна", "owner"), member("u2", "Борис")});
    deliver(*realtime, chatEvent("member.added", "g1", {{"userId", "u6"}}));
    // Two members calls are expected: the held page and the roster of the reload. The reload's
    // answer is in place before the page is released, so the page belongs to a roster that no
    // longer exists. Neither u7 nor the cursor "m:9" may be taken from it.
    ASSERT_TRUE(reloadsSettled(2));
    held.complete(roster({member("u7", "Ян")}, QStringLiteral("m:9")));
    ASSERT_TRUE(more.waitDone());
    EXPECT_EQ(userIdsOf(store->members()), (QStringList{"u1", "u2"}));
    EXPECT_FALSE(store->nextCursor());
    EXPECT_FALSE(store->isLoadingMore());
}

// --- events

TEST_F(GroupStoreTest, PresenceEvents)
{
    struct Case {
        const char *name;
        Json data;
        std::optional<PresenceStatus> presence; // none: the member is unchanged
        std::optional<QString> lastSeenAt;      // ISO text, or none when cleared
    };
    // The starting time of every built member, in the form formatIso8601 writes it, with
    // milliseconds.
    const QString kept = QStringLiteral("2025-12-31T10:00:00.000Z");
    // A last-seen time that is absent, null or not a string clears the old one, while text that
    // cannot be parsed leaves it alone. Offsets are converted, so 08:30 at +03:00 becomes 05:30
    // UTC. Status names are case-sensitive: "Online" gives unknown, as does a missing status. A
    // user id that is a number or not in the roster changes nobody.
    const Case cases[] = {
        {"online with a time", {{"userId", "u2"}, {"status", "online"}, {"lastSeenAt", "2026-01-01T08:30:00+03:00"}},
         PresenceStatus::online, QStringLiteral("2026-01-01T05:30:00.000Z")},
        {"without lastSeenAt", {{"userId", "u2"}, {"status", "away"}}, PresenceStatus::away, std::nullopt},
        {"null lastSeenAt", {{"userId", "u2"}, {"status", "busy"}, {"lastSeenAt", nullptr}},
         PresenceStatus::busy, std::nullopt},
        {"numeric lastSeenAt", {{"userId", "u2"}, {"status", "online"}, {"lastSeenAt", 17}},
         PresenceStatus::online, std::nullopt},
        {"unreadable lastSeenAt", {{"userId", "u2"}, {"status", "offline"}, {"lastSeenAt", "вчера"}},
         PresenceStatus::offline, kept},
        {"unknown status", {{"userId", "u2"}, {"status", "Online"}, {"lastSeenAt", "2025-12-31T10:00:00Z"}},
         PresenceStatus::unknown, kept},
        {"no status", {{"userId", "u2"}, {"lastSeenAt", "2025-12-31T10:00:00Z"}}, PresenceStatus::unknown, kept},
        {"someone not in the roster", {{"userId", "u9"}, {"status", "online"}}, std::nullopt, kept},
        {"a numeric user id", {{"userId", 2}, {"status", "online"}}, std::nullopt, kept},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        loaded();
        deliver(*realtime, chatEvent("chat.member_presence.changed", "g1", c.data));
        const auto &members = store->members();
        const auto found = std::find_if(members.begin(), members.end(),
                                        [](const ChatMember &m) { return m.userId == "u2"; });
        ASSERT_NE(found, members.end());
        if (!c.presence) {
            // Meaningful because loaded() has just set the counter to zero.
            EXPECT_EQ(changes, 0) << "not notified";
            EXPECT_EQ(found->presence, PresenceStatus::offline);
            continue;
        }
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(found->presence, c.presence);
        // Turns the optional time into optional text, so a cleared time and an expected null
        // compare as equal.
        EXPECT_EQ(found->lastSeenAt ? std::optional(formatIso8601(*found->lastSeenAt)) : std::nullopt,
                  c.lastSeenAt);
        EXPECT_EQ(store->details()->memberCount, 5); // counts untouched
        // The event carries all that is needed, so presence is applied in place without reading
        // the group again.
        EXPECT_TRUE(api.log.all().isEmpty());
    }
}

TEST_F(GroupStoreTest, RosterEventsReload)
{
    struct Case {
        const char *name;
        Json event;
        int reloads;
        int accessLost;
    };
    // A reload needs a known event type and a chat scope with this group's id. The workspace row
    // has the id "g1" as well, yet its scope type rules it out. Removal of u1 reports lost access
    // and reads nothing, since the group is no longer theirs.
    const Case cases[] = {
        {"member added", chatEvent("member.added", "g1", {{"userId", "u4"}}), 1, 0},
        {"member removed", chatEvent("member.removed", "g1", {{"userId", "u2"}}), 1, 0},
        {"the signed-in user removed", chatEvent("member.removed", "g1", {{"userId", "u1"}}), 0, 1},
        {"role changed", chatEvent("member.role_changed", "g1"), 1, 0},
        {"chat updated", chatEvent("chat.updated", "g1"), 1, 0},
        {"membership updated", chatEvent("member.membership_updated", "g1"), 1, 0},
        {"profile updated", chatEvent("member.profile_updated", "g1"), 1, 0},
        {"another chat", chatEvent("member.added", "g2"), 0, 0},
        {"no chat scope", Json{{"type", "member.added"}, {"data", {{"userId", "u4"}}}}, 0, 0},
        {"a workspace scope", Json{{"type", "chat.updated"}, {"scope", {{"type", "workspace"}, {"id", "g1"}}}}, 0, 0},
        {"another type", chatEvent("message.created", "g1"), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        accessLost = 0;
        loaded();
        reloadsAnswer({member("u1", "Анна", "owner"), member("u4", "Глеб")});
        deliver(*realtime, c.event);
        // Matters most for rows that expect no reload. Their wait below is satisfied at once by a
        // count of zero, so this drain is what gives an unwanted request the chance to appear.
        drain();
        runUntil([&] { return api.log.count("members") >= c.reloads; });
        drain();
        EXPECT_EQ(api.log.count("groupDetails"), c.reloads);
        EXPECT_EQ(api.log.count("members"), c.reloads);
        EXPECT_EQ(accessLost, c.accessLost);
        if (c.reloads) {
            EXPECT_EQ(userIdsOf(store->members()), (QStringList{"u1", "u4"}));
            EXPECT_EQ(store->phase(), GroupPhase::ready); // a reload keeps the phase
        }
    }
}

TEST_F(GroupStoreTest, ABurstOfEventsRunsOneReloadAndQueuesOneMore)
{
    loaded();
    // Keeps the first reload running while the other events arrive. The answers set next apply
    // only to the calls after it.
    Completer<GroupChatDetails> held = api.onGroupDetails.hold();
    reloadsAnswer({member("u1", "Анна", "owner")});
    for (int i = 0; i < 3; ++i)
        deliver(*realtime, chatEvent("member.added", "g1", {{"userId", "u4"}}));
    // The second and third events start nothing of their own. They merge into one follow-up, so
    // three events lead to two reloads in total.
    EXPECT_EQ(api.log.count("groupDetails"), 1);
    held.complete(details(4));
    ASSERT_TRUE(reloadsSettled(2));
    // Leaves time for a third reload to show itself before the counts are compared.
    settle();
    EXPECT_EQ(api.log.count("groupDetails"), 2);
    EXPECT_EQ(api.log.count("members"), 2);
}

TEST_F(GroupStoreTest, ReloadFailures)
{
    loaded();
    // A background reload that fails stays quiet: the roster on screen is still usable, so neither
    // the phase nor an error changes.
    api.onGroupDetails.fail(chatsFailure("Нет соединения"));
    deliver(*realtime, chatEvent("chat.updated", "g1"));
    runUntil([&] { return api.log.count("groupDetails") == 1; });
    drain();
    drain();
    EXPECT_EQ(userIdsOf(store->members()), (QStringList{"u1", "u3", "u2"})); // unchanged
    EXPECT_FALSE(store->error());
    EXPECT_EQ(store->phase(), GroupPhase::ready);

    api.onGroupDetails.fail(ChatsSessionInvalidException());
    deliver(*realtime, chatEvent("chat.updated", "g1"));
    // The log is not cleared between the steps, so the count runs on from the first failure.
    runUntil([&] { return api.log.count("groupDetails") == 2; });
    drain();
    EXPECT_EQ(revalidations, 0); // a reload ignores it

    api.onGroupDetails.succeed(details(4));
    // The one failure a reload does act on. The code means that the group is gone for this person,
    // here found only at the roster after the details had succeeded.
    api.onMembers.fail(chatsFailure("Не удалось загрузить участников", "chat_not_found"));
    deliver(*realtime, chatEvent("chat.updated", "g1"));
    ASSERT_TRUE(runUntil([&] { return accessLost == 1; }));
}

TEST_F(GroupStoreTest, AReloadThatBeganBeforeALoadIsDropped)
{
    loaded();
    Completer<GroupChatDetails> reload = api.onGroupDetails.hold();
    // The reload starts now and takes the held details. The load that follows gets the scripted
    // answers and finishes first.
    deliver(*realtime, chatEvent("chat.updated", "g1"));
    api.onGroupDetails.succeed(details(2, "Свежее"));
    api.onMembers.succeed(roster({member("u1", "Анна", "owner")}));
    test::waitFor(store->load());
    // A roster for the old reload, should it carry on. If its late details were accepted, u9 would
    // appear below and the test would fail.
    api.onMembers.succeed(roster({member("u9", "Старый")}));
    reload.complete(details(7, "Старое"));
    settle();
    EXPECT_EQ(store->details()->title, "Свежее");
    EXPECT_EQ(userIdsOf(store->members()), QStringList{"u1"});
}

// --- commands

TEST_F(GroupStoreTest, MemberCommands)
{
    // The expected roster and count describe the store after the command and any reload it causes.
    // The method is the name under which the fake api logs the call.
    struct Case {
        const char *name;
        std::function<QCoro::Task<std::optional<QString>>(GroupStore &)> run;
        const char *method;
        std::function<void(FakeChatsApi &)> answer;
        std::optional<QString> text;
        QStringList roster;  // after the command
        qint64 memberCount;  // after the command
        int reloads;
        int revalidations;
    };
    const auto ok = [](ScriptedCall<Json> FakeChatsApi::*call) {
        // The pointer to member picks which scripted call succeeds. It is copied into the returned
        // closure, which is used long after this function has returned.
        return [call](FakeChatsApi &a) { (a.*call).succeed(Json::object()); };
    };
    // A role change and a removal are applied locally: u2 moves among the administrators, or
    // leaves and takes the count from 5 to 4. Handing over the group reads it again, so its 4 and
    // its u4 come from the reload's answer. The two failed commands leave roster and count alone,
    // and only the lost session asks for revalidation.
    const Case cases[] = {
        {"make an admin", [](GroupStore &s) { return s.setRole("u2", "admin"); }, "setMemberRole",
         ok(&FakeChatsApi::onSetMemberRole), std::nullopt, {"u1", "u2", "u3"}, 5, 0, 0},
        {"remove", [](GroupStore &s) { return s.removeMember("u2"); }, "removeMember",
         ok(&FakeChatsApi::onRemoveMember), std::nullopt, {"u1", "u3"}, 4, 0, 0},
        {"hand over", [](GroupStore &s) { return s.transferOwnership("u3"); }, "transferOwnership",
         ok(&FakeChatsApi::onTransferOwnership), std::nullopt, {"u1", "u4"}, 4, 1, 0},
        {"refused", [](GroupStore &s) { return s.setRole("u3", "member"); }, "setMemberRole",
         [](FakeChatsApi &a) { a.onSetMemberRole.fail(chatsFailure("Это последний администратор — сначала назначьте другого", "last_administrator_required")); },
         QStringLiteral("Это последний администратор — сначала назначьте другого"), {"u1", "u3", "u2"}, 5, 0, 0},
        {"session", [](GroupStore &s) { return s.removeMember("u2"); }, "removeMember",
         [](FakeChatsApi &a) { a.onRemoveMember.fail(ChatsSessionInvalidException()); },
         QStringLiteral("Сессия истекла"), {"u1", "u3", "u2"}, 5, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        revalidations = 0;
        loaded();
        reloadsAnswer({member("u1", "Анна", "owner"), member("u4", "Глеб")});
        c.answer(api);
        Pending<std::optional<QString>> command(c.run(*store));
        // The command runs up to its request before control returns here, so the call is already
        // logged and the member already marked busy. The log was cleared by loaded(), which makes
        // entry 0 this command's own.
        const QString target = toQString(api.log.argsOf(c.method).at(0)["userId"].get<std::string>());
        EXPECT_TRUE(store->isBusy(target));
        ASSERT_TRUE(command.waitDone());
        drain();
        if (c.reloads)
            reloadsSettled(1);
        EXPECT_EQ(*command.value(), c.text);
        EXPECT_FALSE(store->isBusy(target));
        EXPECT_EQ(userIdsOf(store->members()), c.roster);
        EXPECT_EQ(store->details()->memberCount, c.memberCount);
        EXPECT_EQ(api.log.count("members"), c.reloads);
        EXPECT_EQ(revalidations, c.revalidations);
        // Each row has a new store with its own counter, so the first id is expected every time.
        EXPECT_EQ(api.log.argsOf(c.method).at(0)["commandId"], "cmd-1");
    }
}

TEST_F(GroupStoreTest, ASecondCommandForABusyMemberIsRefusedWithoutARequest)
{
    loaded();
    Completer<Json> held = api.onSetMemberRole.hold();
    Pending<std::optional<QString>> first(store->setRole("u2", "admin"));
    EXPECT_EQ(test::waitFor(store->removeMember("u2")), std::nullopt);
    // One busy member is enough to refuse the whole batch. u4 was free, but it is not added
    // separately.
    EXPECT_EQ(test::waitFor(store->addMembers({"u4", "u2"})), std::nullopt);
    EXPECT_EQ(api.log.count("removeMember"), 0);
    EXPECT_EQ(api.log.count("addMembers"), 0);
    held.complete(Json::object());
    ASSERT_TRUE(first.waitDone());
    EXPECT_EQ(store->members().at(1).role, "admin"); // u2 moved up with its new role
    EXPECT_EQ(store->members().at(1).userId, "u2");
}

TEST_F(GroupStoreTest, RemovingAMemberNeverTakesTheCountBelowZero)
{
    // A count of 0 beside two listed members is inconsistent on purpose of the check: subtracting
    // one would give -1, and the store stops at 0.
    api.onGroupDetails.succeed(details(0));
    api.onMembers.succeed(roster({member("u1", "Анна", "owner"), member("u2", "Борис")}));
    test::waitFor(store->load());
    api.onRemoveMember.succeed(Json::object());
    EXPECT_EQ(test::waitFor(store->removeMember("u2")), std::nullopt);
    EXPECT_EQ(store->details()->memberCount, 0);
}

TEST_F(GroupStoreTest, ACommandAnsweredAfterANewerLoadReadsTheGroupAgain)
{
    loaded();
    Completer<Json> held = api.onSetMemberRole.hold();
    Pending<std::optional<QString>> command(store->setRole("u2", "admin"));
    api.onGroupDetails.succeed(details(5));
    api.onMembers.succeed(roster({member("u1", "Анна", "owner"), member("u2", "Борис")}));
    // This newer roster still shows u2 as an ordinary member. The store cannot know whether it was
    // read before or after the role change took effect, so it does not patch the roster when the
    // command succeeds but reads the group again.
    test::waitFor(store->load());
    reloadsAnswer({member("u1", "Анна", "owner"), member("u2", "Борис", "admin")});
    held.complete(Json::object());
    ASSERT_TRUE(command.waitDone());
    EXPECT_FALSE(store->isBusy("u2"));
    // One members call comes from the load and one from the reload that the command's answer sets
    // off.
    ASSERT_TRUE(reloadsSettled(2));
    EXPECT_EQ(store->members().at(1).role, "admin");
}

TEST_F(GroupStoreTest, AddingPeople)
{
    loaded();
    // An empty list is not an error. It returns at once, before any request.
    EXPECT_EQ(test::waitFor(store->addMembers({})), std::nullopt);
    EXPECT_EQ(api.log.count("addMembers"), 0);

    reloadsAnswer({member("u1", "Анна", "owner"), member("u4", "Глеб"), member("u5", "Дина")});
    api.onAddMembers.succeed(Json::object());
    Pending<std::optional<QString>> adding(store->addMembers({"u4", "u5"}));
    EXPECT_TRUE(store->isBusy("u4"));
    EXPECT_TRUE(store->isBusy("u5"));
    ASSERT_TRUE(adding.waitDone());
    EXPECT_EQ(*adding.value(), std::nullopt);
    // Both people were added by one request under a single command id, and both are released
    // together when it is answered.
    EXPECT_TRUE(store->busy().isEmpty());
    EXPECT_EQ(api.log.argsOf("addMembers").at(0),
              (Json{{"chatId", "g1"}, {"commandId", "cmd-1"}, {"memberIds", {"u4", "u5"}}, {"token", "s1"}}));
    ASSERT_TRUE(reloadsSettled(1));
    EXPECT_EQ(userIdsOf(store->members()), (QStringList{"u1", "u4", "u5"}));

    api.onAddMembers.fail(chatsFailure("В группе больше нельзя добавлять людей", "group_member_limit_exceeded"));
    EXPECT_EQ(test::waitFor(store->addMembers({"u6"})), "В группе больше нельзя добавлять людей");
    // A refusal must release the ids as well. A leftover mark would block every later command for
    // u6.
    EXPECT_TRUE(store->busy().isEmpty());
}

TEST_F(GroupStoreTest, AddingBotsOneAtATime)
{
    loaded();
    // The first bot is accepted and the second refused. Bots go one request at a time, each with
    // its own command id, and the first failure ends the run, so b3 is never sent.
    api.onAddBot.succeed(Json::object()).fail(
        chatsFailure("Этот бот уже добавлен в группу", "bot_already_member"));
    EXPECT_EQ(test::waitFor(store->addBots({"b1", "b2", "b3"})), "Этот бот уже добавлен в группу");
    QStringList tried;
    QStringList ids;
    for (const Json &call : api.log.argsOf("addBot")) {
        tried << toQString(call["botId"].get<std::string>());
        ids << toQString(call["commandId"].get<std::string>());
    }
    EXPECT_EQ(tried, (QStringList{"b1", "b2"})); // the third is not tried
    EXPECT_EQ(ids, (QStringList{"cmd-1", "cmd-2"}));
    drain();
    // The failed run does not read the group again, even though b1 was added. The run below, where
    // all bots succeed, does.
    EXPECT_EQ(api.log.count("members"), 0); // no reload
    EXPECT_TRUE(store->busy().isEmpty());

    reloadsAnswer({member("u1", "Анна", "owner")});
    api.onAddBot.answerAlways([] { return Json::object(); });
    EXPECT_EQ(test::waitFor(store->addBots({"b3", "b4"})), std::nullopt);
    ASSERT_TRUE(reloadsSettled(1));
}

TEST_F(GroupStoreTest, SavingTheSettings)
{
    loaded();
    reloadsAnswer({member("u1", "Анна", "owner")});
    Completer<> held = api.onUpdateGroup.hold();
    // An empty description is sent as a request to clear it, whereas the later save with text
    // sends the text and leaves that flag false.
    Pending<std::optional<QString>> saving(store->save("Новое имя", "", std::nullopt, true));
    EXPECT_TRUE(store->isSaving());
    // Refused quietly while the first save runs: the result is null and the request count stays at
    // 1.
    EXPECT_EQ(test::waitFor(store->save("Ещё", "x", std::nullopt, false)), std::nullopt);
    EXPECT_EQ(api.log.count("updateGroup"), 1);
    held.complete();
    ASSERT_TRUE(saving.waitDone());
    EXPECT_FALSE(store->isSaving());
    const Json call = api.log.argsOf("updateGroup").at(0);
    EXPECT_EQ(call["title"], "Новое имя");
    EXPECT_EQ(call["clearDescription"], true);
    EXPECT_EQ(call["removeAvatar"], true);
    ASSERT_TRUE(reloadsSettled(1));

    api.onUpdateGroup.fail(chatsFailure("У вас нет прав на это действие", "group_action_forbidden"));
    EXPECT_EQ(test::waitFor(store->save("Имя", "Описание", QStringLiteral("a1"), false)),
              "У вас нет прав на это действие");
    // Entry 1, because the log still holds the first save and the refused one in between was never
    // sent.
    const Json second = api.log.argsOf("updateGroup").at(1);
    EXPECT_EQ(second["clearDescription"], false);
    EXPECT_EQ(second["description"], "Описание");
    EXPECT_EQ(second["avatarAttachmentId"], "a1");
}

TEST_F(GroupStoreTest, AfterDisposeNothingChangesOrNotifies)
{
    loaded();
    Completer<Json> held = api.onRemoveMember.hold();
    Pending<std::optional<QString>> command(store->removeMember("u2"));
    // Reset after the command has started, because marking u2 busy has already notified. From here
    // on any change would be one made after dispose.
    changes = 0;
    store->dispose();
    deliver(*realtime, chatEvent("member.added", "g1"));
    deliver(*realtime, chatEvent("chat.member_presence.changed", "g1", {{"userId", "u2"}, {"status", "online"}}));
    held.complete(Json::object());
    ASSERT_TRUE(command.waitDone());
    // The server did carry the removal out, but the disposed store reports nothing and keeps its
    // three members.
    EXPECT_EQ(*command.value(), std::nullopt);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(api.log.count("groupDetails"), 0);
    EXPECT_EQ(userIdsOf(store->members()), (QStringList{"u1", "u3", "u2"}));
}

// --- the member list model

TEST_F(GroupStoreTest, TheMemberModelFollowsTheRosterIncrementally)
{
    // Attached while the store is still empty, so the first load has to reach the model as
    // inserted rows. A model created later would start out filled and the absence of resets would
    // prove little.
    model = std::make_unique<GroupMembersModel>(*store);
    ModelWatch watch(model.get());
    loaded();
    EXPECT_EQ(column(*model, GroupMembersModel::UserIdRole), (QStringList{"u1", "u3", "u2"}));
    EXPECT_EQ(watch.resets, 0);
    EXPECT_TRUE(model->data(model->index(0), GroupMembersModel::SelfRole).toBool());
    EXPECT_EQ(model->data(model->index(0), GroupMembersModel::InitialsRole).toString(), "АН");
    watch.clear();

    deliver(*realtime, chatEvent("chat.member_presence.changed", "g1", {{"userId", "u2"}, {"status", "online"}}));
    // One row changes, and only in the roles that presence affects. The event has no last-seen
    // time, which clears the old one, so that role is in the list too.
    EXPECT_EQ(watch.changed, 1);
    EXPECT_EQ(watch.changedRoles.at(0),
              (QList<int>{GroupMembersModel::PresenceRole, GroupMembersModel::ConnectedRole,
                          GroupMembersModel::LastSeenAtRole}));
    watch.clear();

    // u2 becomes an admin: busy while the command runs, then moved above u3.
    Completer<Json> held = api.onSetMemberRole.hold();
    Pending<std::optional<QString>> command(store->setRole("u2", "admin"));
    // u2 is still in the last row here, index 2. It moves to index 1 only after the server has
    // answered.
    EXPECT_TRUE(model->data(model->index(2), GroupMembersModel::BusyRole).toBool());
    held.complete(Json::object());
    ASSERT_TRUE(command.waitDone());
    EXPECT_EQ(column(*model, GroupMembersModel::UserIdRole), (QStringList{"u1", "u2", "u3"}));
    // The new position is reported as a single move. Removing and inserting the row instead would
    // make a view lose its selection or scroll position for it.
    EXPECT_EQ(watch.moved, 1);
    EXPECT_EQ(model->data(model->index(1), GroupMembersModel::RoleNameRole).toString(), "admin");
    EXPECT_EQ(watch.inserted + watch.removed + watch.resets, 0);
    watch.clear();

    api.onRemoveMember.succeed(Json::object());
    test::waitFor(store->removeMember("u3"));
    EXPECT_EQ(column(*model, GroupMembersModel::UserIdRole), (QStringList{"u1", "u2"}));
    // Only the row of u3 goes, and the rows of u1 and u2 stay as they are.
    EXPECT_EQ(watch.removed, 1);
    EXPECT_EQ(watch.inserted, 0);
    EXPECT_TRUE(model->data(model->index(1), GroupMembersModel::CanRemoveRole).isNull());
}
