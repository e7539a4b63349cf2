// The chats client's replies read against the fake server's own state: lists and catch-up,
// preferences with versions, drafts with revisions, rosters, threads and catalogues.

#include "chats_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Seeds three chats and lets the fake server answer from that state instead of from prepared
// replies. The token belongs to u1, who is in g1 and d1 but not in "other". Each call changes what
// later calls see, so the steps inside a test depend on their order, and expected counts and
// versions follow from the steps before them.
class ChatsApiFlows : public ChatsFixture {
protected:
    void SetUp() override
    {
        // The order of members matters: the roster test expects u1 at index 0 and u3 at index 2.
        state.addChat(QStringLiteral("g1"), QStringLiteral("group"), QStringLiteral("Команда"),
                      {{QStringLiteral("u1"), QStringLiteral("Анна"), QStringLiteral("owner")},
                       {QStringLiteral("u2"), QStringLiteral("Борис"), QStringLiteral("admin")},
                       {QStringLiteral("u3"), QStringLiteral("Вера")}});
        // A direct chat between u1 and u2 exists from the start, so asking for one later must
        // return d1 and not a new chat.
        state.addChat(QStringLiteral("d1"), QStringLiteral("direct"), QStringLiteral("Борис"),
                      {{QStringLiteral("u1"), QStringLiteral("Анна")},
                       {QStringLiteral("u2"), QStringLiteral("Борис")}});
        // Without u1 as a member, this chat has to stay out of u1's list and refuse u1's commands.
        state.addChat(QStringLiteral("other"), QStringLiteral("group"), QStringLiteral("Чужая"),
                      {{QStringLiteral("u9"), QStringLiteral("Кто-то"), QStringLiteral("owner")}});
    }
};

} // namespace

// Follows the list through archiving, then reads account events from the cursor that the list
// handed out.
TEST_F(ChatsApiFlows, ListArchiveAndCatchUp)
{
    const ChatListPage page = test::waitFor(api.list(token));
    // Two of the three seeded chats, since "other" has no u1. The assertion stops the test before
    // the indexing below.
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[0].kind, ChatKind::group);
    EXPECT_EQ(page.items[1].kind, ChatKind::direct);
    EXPECT_EQ(page.accountCursor, "acc:0");

    test::waitFor(api.setArchived(true, QStringLiteral("d1"), token));
    EXPECT_EQ(test::waitFor(api.list(token)).items.size(), 1u);
    // With the flag set, the list holds the archived chats only, not all of them: one item,
    // although g1 is still active.
    const ChatListPage archived = test::waitFor(api.list(token, true));
    ASSERT_EQ(archived.items.size(), 1u);
    EXPECT_TRUE(archived.items[0].archived);

    state.appendUpsert(QStringLiteral("g1"), QStringLiteral("u1"));
    // Continues from the cursor the list returned. Exactly one event is expected, so archiving d1
    // above added none, and the cursor moves from acc:0 to acc:1.
    const ChatSyncPage sync = test::waitFor(api.sync(QStringLiteral("acc:0"), token));
    ASSERT_EQ(sync.events.size(), 1u);
    EXPECT_EQ(sync.events[0]["type"], "chat.list_item.upserted");
    EXPECT_EQ(sync.nextCursor, "acc:1");
    EXPECT_FALSE(sync.hasMore);
    // A cursor the server does not know is not a failure. The page comes back with a flag that
    // asks for a fresh start.
    EXPECT_TRUE(test::waitFor(api.sync(QStringLiteral("bogus"), token)).resetRequired);
}

// Each command names the version it was based on, and the server refuses it if the state has moved
// on since. Pinning with 0 raises the version to 1, muting with 0 is then refused, and muting with
// 1 succeeds.
TEST_F(ChatsApiFlows, PreferencesAndDraftsCarryTheirVersions)
{
    const ChatListItem pinned =
        test::waitFor(api.setPinned(QStringLiteral("g1"), QStringLiteral("cmd-1"), 0, true, token));
    EXPECT_TRUE(pinned.pinned);
    EXPECT_EQ(pinned.preferencesVersion, 1);
    // Pin and mute share one version, so a pin alone is enough to make this mute stale.
    const auto stale = failureOf<ChatsApiException>(
        api.setMuted(QStringLiteral("g1"), QStringLiteral("cmd-2"), 0, true, token));
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->code(), "preference_conflict");
    EXPECT_EQ(stale->message(), "Настройки изменились на другом устройстве");
    EXPECT_TRUE(test::waitFor(api.setMuted(QStringLiteral("g1"), QStringLiteral("cmd-3"), 1, true,
                                           token))
                    .muted);

    // Drafts count their own revisions: 0 is right here although preferences have already changed
    // twice.
    const ChatListItem drafted = test::waitFor(api.saveDraft(
        QStringLiteral("g1"), QStringLiteral("cmd-4"), 0, QStringLiteral("m7"), token,
        QStringLiteral("Черновик")));
    EXPECT_EQ(drafted.draftRevision, 1);
    ASSERT_TRUE(drafted.draft);
    EXPECT_EQ(drafted.draft->text, "Черновик");
    EXPECT_EQ(drafted.draft->replyToMessageId, "m7");
    // The saved draft is at revision 1, so clearing it from 0 is refused and the draft stays for
    // the next step.
    EXPECT_EQ(failureOf<ChatsApiException>(
                  api.clearDraft(QStringLiteral("g1"), QStringLiteral("cmd-5"), 0, token))
                  ->code(),
              "draft_conflict");
    EXPECT_FALSE(test::waitFor(api.clearDraft(QStringLiteral("g1"), QStringLiteral("cmd-6"), 1,
                                              token))
                     .draft);
    // The refused cmd-2 and cmd-5 are listed once each, so they did reach the server and the
    // client did not repeat them. The check has to come before cmd-7 is sent.
    EXPECT_EQ(state.commandIds,
              (QStringList{"cmd-1", "cmd-2", "cmd-3", "cmd-4", "cmd-5", "cmd-6"}));

    // For a chat that u1 is not in, the answer is the same as for one that no longer exists.
    const auto foreign = failureOf<ChatsApiException>(
        api.setPinned(QStringLiteral("other"), QStringLiteral("cmd-7"), 0, true, token));
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->message(), "Этот чат больше недоступен");
}

// Takes g1 through changes of membership until u1 has left it, then uses a newly created group for
// the rest. Moving a step breaks the ones after it.
TEST_F(ChatsApiFlows, GroupsRostersAndAdministration)
{
    const GroupChatDetails details = test::waitFor(api.groupDetails(QStringLiteral("g1"), token));
    EXPECT_EQ(details.role, "owner");
    EXPECT_EQ(details.memberCount, 3);
    EXPECT_TRUE(details.capabilities.deleteGroup);
    EXPECT_EQ(test::waitFor(api.groupTitle(QStringLiteral("g1"), token)), "Команда");

    const ChatMemberPage roster = test::waitFor(api.members(QStringLiteral("g1"), std::nullopt, token));
    ASSERT_EQ(roster.items.size(), 3u);
    // The caller is the owner, so the ordinary member u3 can be removed.
    EXPECT_EQ(roster.items[2].canRemove, true);
    EXPECT_EQ(roster.items[0].canSendDirectMessage, false); // oneself

    test::waitFor(api.addMembers(QStringLiteral("g1"), QStringLiteral("c"), {QStringLiteral("u4")}, token));
    // Repeats the call just made, with the same command id "c". The fake judges it by the roster
    // and refuses, because u4 is already in.
    EXPECT_EQ(failureOf<ChatsApiException>(api.addMembers(QStringLiteral("g1"), QStringLiteral("c"),
                                                          {QStringLiteral("u4")}, token))
                  ->message(),
              "Этот коллега уже в чате");
    test::waitFor(api.setMemberRole(QStringLiteral("g1"), QStringLiteral("c"), QStringLiteral("u4"),
                                    QStringLiteral("admin"), token));
    test::waitFor(api.removeMember(QStringLiteral("g1"), QStringLiteral("c"), QStringLiteral("u3"), token));
    test::waitFor(api.addBot(QStringLiteral("g1"), QStringLiteral("bot-1"), QStringLiteral("c"), token));
    EXPECT_EQ(failureOf<ChatsApiException>(api.addBot(QStringLiteral("g1"), QStringLiteral("bot-1"),
                                                      QStringLiteral("c"), token))
                  ->message(),
              "Этот бот уже добавлен в группу");
    // u1 is still the only owner, since u4 was made an admin and not an owner. Ownership has to
    // pass to u2 before the same call can succeed.
    EXPECT_EQ(failureOf<ChatsApiException>(api.leaveChat(QStringLiteral("g1"), token))->message(),
              "Вы единственный владелец — сначала назначьте другого");
    test::waitFor(api.transferOwnership(QStringLiteral("g1"), QStringLiteral("c"), token,
                                        QStringLiteral("u2")));
    test::waitFor(api.leaveChat(QStringLiteral("g1"), token));
    // The group goes on without u1, yet for u1 it is gone. The deleted group at the end gives the
    // same answer.
    EXPECT_EQ(test::waitFor(api.accessTo(QStringLiteral("g1"), token)), ChatAccess::gone);

    const ChatListItem created = test::waitFor(
        api.createGroup(QStringLiteral("private"), {QStringLiteral("u2")}, token, QStringLiteral("Новая")));
    EXPECT_EQ(created.kind, ChatKind::group);
    test::waitFor(api.updateGroup(std::nullopt, created.id, false, true, QStringLiteral("c"),
                                  std::nullopt, token, QStringLiteral("Переименована")));
    EXPECT_EQ(test::waitFor(api.groupDetails(created.id, token)).title, "Переименована");
    EXPECT_EQ(failureOf<ChatsApiException>(api.createDirect(QStringLiteral("u1"), token))->message(),
              "Нельзя создать чат с самим собой");
    // Returns the seeded d1, so creating a direct chat twice with the same person does not make a
    // second one.
    EXPECT_EQ(test::waitFor(api.createDirect(QStringLiteral("u2"), token)).id, "d1");
    test::waitFor(api.deleteChat(created.id, token));
    EXPECT_EQ(test::waitFor(api.accessTo(created.id, token)), ChatAccess::gone);
}

// Sets a thread added under u2 against one the caller creates, then pages through the attachments
// of g1.
TEST_F(ChatsApiFlows, ThreadsAndCatalogues)
{
    state.addThread(QStringLiteral("g1"), QStringLiteral("t1"), QStringLiteral("m1"),
                    QStringLiteral("u2"), QStringLiteral("Ветка"));
    const ChatListItem created = test::waitFor(api.createThread(
        QStringLiteral("c"), QStringLiteral("g1"), QStringLiteral("m2"), token, QStringLiteral("Моя")));
    EXPECT_EQ(created.kind, ChatKind::thread);
    EXPECT_EQ(created.parentChatId(), "g1");
    // Creating a thread also joins it, with no separate call.
    EXPECT_TRUE(created.threadJoined());

    // Must run before t1 is joined below: at this point the caller's own list holds only the
    // thread just created, while g1 lists both.
    EXPECT_EQ(test::waitFor(api.myThreads(std::nullopt, token)).items.size(), 1u);
    EXPECT_EQ(test::waitFor(api.threads(false, std::nullopt, QStringLiteral("g1"), token)).items.size(), 2u);
    EXPECT_TRUE(test::waitFor(api.joinThread(true, token, QStringLiteral("t1"))).threadJoined());
    EXPECT_EQ(test::waitFor(api.setThreadNotify(QStringLiteral("none"), token, QStringLiteral("t1")))
                  .threadNotify(),
              "none");
    EXPECT_EQ(failureOf<ChatsApiException>(api.renameThread(QStringLiteral("c"), token,
                                                            QStringLiteral("t1"), QStringLiteral("x")))
                  ->message(),
              "Переименовать ветку может её автор или администратор группы");
    // The title comes back trimmed, unlike groupTitle, which returns the surrounding spaces as
    // they are.
    EXPECT_EQ(test::waitFor(api.renameThread(QStringLiteral("c"), token, created.id,
                                             QStringLiteral(" Итоги ")))
                  .title,
              "Итоги");
    // The refused rename above must have left the title of t1 as it was.
    EXPECT_EQ(test::waitFor(api.thread(token, QStringLiteral("t1"))).title, "Ветка");

    // The count is chosen to overflow one page: 35 items make a page of 30 and a page of 5.
    for (int i = 0; i < 35; ++i)
        state.addAttachment(QStringLiteral("g1"), QStringLiteral("media"),
                            QStringLiteral("a%1").arg(i), QStringLiteral("p.png"),
                            QStringLiteral("image/png"));
    // Belongs to another category, so it must not show up among the media, which would otherwise
    // end with 6 items on the second page.
    state.addAttachment(QStringLiteral("g1"), QStringLiteral("files"), QStringLiteral("f1"),
                        QStringLiteral("doc.pdf"), QStringLiteral("application/pdf"));
    const ChatAttachmentPage first = test::waitFor(
        api.attachments(ChatAttachmentCategory::media, QStringLiteral("g1"), std::nullopt, token));
    EXPECT_EQ(first.items.size(), 30u);
    ASSERT_TRUE(first.nextCursor);
    // Passes on the cursor of the first page. The second page has none, and that marks the end.
    const ChatAttachmentPage second = test::waitFor(
        api.attachments(ChatAttachmentCategory::media, QStringLiteral("g1"), first.nextCursor, token));
    EXPECT_EQ(second.items.size(), 5u);
    EXPECT_FALSE(second.nextCursor);
    const ChatAttachmentPage files = test::waitFor(
        api.attachments(ChatAttachmentCategory::files, QStringLiteral("g1"), std::nullopt, token));
    ASSERT_EQ(files.items.size(), 1u);
    EXPECT_EQ(files.items[0].fileName, "doc.pdf");
}

// No reply is prepared here: the fake itself rejects a token it does not know.
TEST_F(ChatsApiFlows, UnknownTokensAreInvalidSessions)
{
    const auto failure = failureOf<ChatsApiException>(api.list(QStringLiteral("nobody")));
    ASSERT_TRUE(failure);
    // failureOf also accepts the general failure type, so the exact type needs its own check.
    EXPECT_EQ(caughtType, typeid(ChatsSessionInvalidException));
}
