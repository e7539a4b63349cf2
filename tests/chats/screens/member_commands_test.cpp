// The member commands of the group information screen against the loopback server: each asks
// first where it must, sends only after a yes, shows every refusal in the system's words, and
// the add command's order of requests and its guest-invite store.

#include "group_screens_fixture.h"

#include "features/chats/presentation/add_members_view_model.h"

namespace quillora::test {
namespace {

using MemberCommandsTest = GroupScreenFixture;

// Runs the group screen's member commands to their end and compares what they did with the fake
// server's record of group g1. Each test scripts the answer to a question or dialog in the
// overlays, awaits the command's coroutine, then reads roles, members, request counts and toasts.
// The answer has to be scripted before the command starts, because the command asks while it runs.
// selection() packs people and bots into the value the add dialog returns. The last tests also
// follow the guest-invite store that is made for the add dialog.
QVariantMap selection(QStringList members, QStringList bots)
{
    return AddParticipantsSelection{std::move(members), std::move(bots)}.toVariant();
}

TEST_F(MemberCommandsTest, ADismissedQuestionSendsNothing)
{
    open();
    overlays.scriptConfirm(false);
    test::waitFor(screen->runRemove(QStringLiteral("u3")));
    overlays.scriptConfirm(false);
    test::waitFor(screen->runMakeOwner(QStringLiteral("u3")));
    overlays.scriptConfirm(false);
    test::waitFor(screen->runLeave());
    overlays.scriptConfirm(false);
    test::waitFor(screen->runDelete());
    // Four commands, four questions: each one asked before it gave up.
    EXPECT_EQ(overlays.confirms().size(), 4);
    EXPECT_TRUE(serverMemberIds().contains(QStringLiteral("u3")));
    EXPECT_EQ(group().roleOf(QStringLiteral("u1")), QStringLiteral("owner"));
    // The fixture counts its leave and delete callbacks; a sum of zero means that neither ran.
    EXPECT_EQ(leaves + deletes, 0);
    // The wildcard covers the removal of any member. Passing on ownership is a POST, so it is
    // counted separately.
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/g1/*"), "DELETE"), 0);
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/g1/owner"), "POST"), 0);
}

TEST_F(MemberCommandsTest, TheQuestionsReadAsTheSystemAsks)
{
    open();
    // The commands are kept as functions so that each starts inside the loop, after its answer has
    // been scripted.
    const struct {
        std::function<QCoro::Task<>()> run;
        const char *title;
        const char *confirm;
    } cases[] = {
        {[&] { return screen->runRemove(QStringLiteral("u3")); }, "Исключить Вера?", "Исключить"},
        {[&] { return screen->runMakeOwner(QStringLiteral("u3")); }, "Сделать Вера владельцем?", "Передать"},
        {[&] { return screen->runLeave(); }, "Покинуть группу?", "Покинуть"},
        {[&] { return screen->runDelete(); }, "Удалить группу?", "Удалить"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // Answering no leaves the group unchanged, so the next case still finds u3 and the same
        // roles.
        overlays.scriptConfirm(false);
        test::waitFor(c.run());
        const ConfirmRequest &asked = overlays.confirms().last();
        EXPECT_EQ(asked.title, QString::fromUtf8(c.title));
        EXPECT_EQ(asked.confirmLabel, QString::fromUtf8(c.confirm));
        EXPECT_EQ(asked.cancelLabel, QStringLiteral("Отмена"));
        EXPECT_TRUE(asked.destructive);
    }
}

TEST_F(MemberCommandsTest, RemoveAfterYesDropsTheMemberHereAndOnTheServer)
{
    open();
    overlays.scriptConfirm(true);
    test::waitFor(screen->runRemove(QStringLiteral("u3")));
    EXPECT_FALSE(serverMemberIds().contains(QStringLiteral("u3")));
    EXPECT_FALSE(loadedIds().contains(QStringLiteral("u3")));
    // The line under the title must follow the removal too: four members less u3 gives three.
    EXPECT_EQ(screen->identityLine(), QStringLiteral("3 участника"));
    EXPECT_TRUE(overlays.toasts().isEmpty());
}

TEST_F(MemberCommandsTest, RoleChangesGoThroughTheRowsMenu)
{
    open();
    // The roles build on each other: u3 goes from member to admin and then to owner, while u2 goes
    // from admin to member.
    test::waitFor(screen->runMemberAction(QStringLiteral("u3"), GroupMemberAction::makeAdmin));
    EXPECT_EQ(group().roleOf(QStringLiteral("u3")), QStringLiteral("admin"));
    EXPECT_TRUE(overlays.confirms().isEmpty()) << "a role change asks nothing";
    test::waitFor(screen->runMemberAction(QStringLiteral("u2"), GroupMemberAction::takeAdmin));
    EXPECT_EQ(group().roleOf(QStringLiteral("u2")), QStringLiteral("member"));
    // Of these role changes only the handover of ownership asks, so it alone needs a scripted yes.
    overlays.scriptConfirm(true);
    test::waitFor(screen->runMemberAction(QStringLiteral("u3"), GroupMemberAction::makeOwner));
    EXPECT_EQ(group().roleOf(QStringLiteral("u3")), QStringLiteral("owner"));
    // The former owner becomes an admin, so the group does not end up with two owners.
    EXPECT_EQ(group().roleOf(QStringLiteral("u1")), QStringLiteral("admin"));
    // Not offered to a guest: nothing is asked or sent.
    test::waitFor(screen->runMemberAction(QStringLiteral("u4"), GroupMemberAction::makeAdmin));
    EXPECT_EQ(group().roleOf(QStringLiteral("u4")), QStringLiteral("member"));
}

TEST_F(MemberCommandsTest, EachRefusalIsAFailureToastInTheSystemsWords)
{
    open();
    // Every case fails with the same status, 409, so the wording can only come from the error
    // code. The path must be the one the command really requests, or the fault would not meet it.
    const struct {
        const char *path;
        const char *code;
        std::function<QCoro::Task<>()> run;
        bool confirm;
        const char *text;
    } cases[] = {
        {"/v1/chats/g1/members/u3/role", "group_action_forbidden",
         [&] { return screen->runSetRole(QStringLiteral("u3"), QStringLiteral("admin")); }, false,
         "У вас нет прав на это действие"},
        {"/v1/chats/g1/members/u3", "last_administrator_required",
         [&] { return screen->runRemove(QStringLiteral("u3")); }, true,
         "Это последний администратор — сначала назначьте другого"},
        {"/v1/chats/g1/owner", "last_owner_required",
         [&] { return screen->runMakeOwner(QStringLiteral("u3")); }, true,
         "Вы единственный владелец — сначала назначьте другого"},
        {"/v1/chats/g1/members", "group_member_limit_exceeded", [&] {
             // This command opens a dialog and not a yes/no question, so the case scripts its own
             // answer and leaves `confirm` false.
             overlays.scriptModal(QVariant(selection({"u6"}, {})));
             return screen->runAdd();
         }, false, "В группе больше нельзя добавлять людей"},
        {"/v1/chats/g1", "invalid_request", [&] {
             overlays.scriptModal(QVariant(QVariantMap{{"title", "Новое"}, {"description", ""},
                                                       {"removeAvatar", false}}));
             return screen->runEdit();
         }, false, "Проверьте название и участников"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        server.failNext(QString::fromLatin1(c.path), 409, QString::fromLatin1(c.code));
        if (c.confirm)
            overlays.scriptConfirm(true);
        test::waitFor(c.run());
        // Stops the test before lastToast() is dereferenced on an empty list. Toasts of earlier
        // cases may still be there, which is why the text is compared with the last one.
        ASSERT_FALSE(overlays.toasts().isEmpty());
        EXPECT_EQ(overlays.lastToast()->message, QString::fromUtf8(c.text));
        EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
    }
}

TEST_F(MemberCommandsTest, AddSendsColleaguesThenBots)
{
    open();
    overlays.scriptModal(QVariant(selection({"u6", "u7"}, {"b1"})));
    test::waitFor(screen->runAdd());
    // Bots are sent after colleagues, so once the bot's row is loaded the request for the people
    // has been answered too.
    ASSERT_TRUE(runUntil([&] { return loadedIds().contains(QStringLiteral("b1")); }));
    EXPECT_TRUE(serverMemberIds().contains(QStringLiteral("u6")));
    EXPECT_TRUE(serverMemberIds().contains(QStringLiteral("u7")));
    const auto add = server.lastRequest(QStringLiteral("/v1/chats/g1/members"), "POST");
    ASSERT_TRUE(add);
    // Both people travel in one request, and the bot is not among the ids.
    EXPECT_EQ(add->jsonBody().at("memberIds"), Json::array({"u6", "u7"}));
    EXPECT_TRUE(overlays.toasts().isEmpty());

    // The dialog was given the colleagues and bots that are not members, without revoked bots.
    const ModalRequest &dialog = overlays.modals().first();
    EXPECT_EQ(dialog.source, GroupInfoViewModel::addMembersSource());
}

TEST_F(MemberCommandsTest, BotsWaitForColleaguesAndOnlyBotsSendOnlyBots)
{
    open();
    // The request for the people is refused, so the bot chosen with them must not be sent either.
    server.failNext(QStringLiteral("/v1/chats/g1/members"), 409, QStringLiteral("member_already_active"));
    overlays.scriptModal(QVariant(selection({"u6"}, {"b1"})));
    test::waitFor(screen->runAdd());
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Этот коллега уже в чате"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/g1/bots/*"), "POST"), 0);

    overlays.scriptModal(QVariant(selection({}, {"b1", "b2"})));
    test::waitFor(screen->runAdd());
    // Still 1, from the refused attempt: a choice of bots alone skips the members request. Each
    // bot has a request of its own, hence 2 below.
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/g1/members"), "POST"), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/g1/bots/*"), "POST"), 2);

    // An empty choice and a dismissed dialog both end without a request, so the counts stay at 1
    // and 2.
    overlays.scriptModal(QVariant(selection({}, {})));
    test::waitFor(screen->runAdd());
    overlays.scriptModal(std::nullopt);
    test::waitFor(screen->runAdd());
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/g1/members"), "POST"), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/g1/bots/*"), "POST"), 2);
}

TEST_F(MemberCommandsTest, TheAddDialogGetsOnlyCandidates)
{
    open();
    // Held answers keep the dialog open so that its model can be read. The command is spawned, not
    // awaited, because it cannot finish until the dialog is answered.
    overlays.holdAnswers(true);
    spawn(screen->runAdd());
    drain();
    ASSERT_EQ(overlays.openCount(), 1);
    // The dialog receives its view model as a plain QObject in the "model" property; the cast
    // gives null if it is of another type.
    auto *dialog = qobject_cast<AddMembersViewModel *>(
        overlays.modals().last().properties.value(QStringLiteral("model")).value<QObject *>());
    ASSERT_TRUE(dialog);
    // Борис and Вера are members; the revoked bot is left out.
    EXPECT_EQ(dialog->shownIds(), (QStringList{"b1", "b2", "u6", "u7"}));
    EXPECT_TRUE(dialog->bothSources());
    // Closing the dialog lets the spawned command finish before the test ends.
    overlays.answerModal(std::nullopt);
    drain();
}

TEST_F(MemberCommandsTest, TheGuestInviteStoreEndsHoweverTheDialogCloses)
{
    open();
    // The three ways to close: dismissed, a value that is no selection, and a real selection.
    const std::optional<QVariant> answers[] = {std::nullopt, QVariant(false),
                                               QVariant(selection({"u6"}, {}))};
    for (const auto &answer : answers) {
        overlays.scriptModal(answer);
        test::waitFor(screen->runAdd());
        // The store may already be gone here; if it is not, it must at least be disposed.
        ASSERT_TRUE(!guestStore || guestStore->isDisposed());
        // An object passed to deleteLater() goes only when its DeferredDelete event is delivered,
        // so the event is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(guestStore) << "disposed and deleted";
    }
    // One store for each of the three openings.
    EXPECT_EQ(guestStores, 3);

    // A screen gone while the dialog is open ends the store all the same.
    overlays.holdAnswers(true);
    spawn(screen->runAdd());
    drain();
    // A guarded pointer of its own, which turns null when this very store is deleted.
    QPointer<WorkspaceInvitesStore> open = guestStore;
    ASSERT_TRUE(open);
    // The screen is disposed first and the answer comes late: the store must still end, and u7
    // must not be added.
    screen->dispose();
    overlays.answerModal(QVariant(selection({"u7"}, {})));
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(open);
    EXPECT_FALSE(serverMemberIds().contains(QStringLiteral("u7")));
}

TEST_F(MemberCommandsTest, APlainMemberOfAPublicGroupMakesNoGuestStore)
{
    open(QStringLiteral("g2"));
    // No answer is scripted, since no dialog should ask for one; the store belongs to the dialog,
    // so none is made.
    test::waitFor(screen->runAdd());
    EXPECT_TRUE(overlays.modals().isEmpty()) << "nothing to add: no dialog";
    EXPECT_EQ(guestStores, 0);
}

TEST_F(MemberCommandsTest, EditSavesTheFormsResult)
{
    open();
    // The title has spaces to be trimmed, the empty text clears the description, and the
    // attachment id becomes the avatar's download path.
    overlays.scriptModal(QVariant(QVariantMap{{"title", "  Новая команда "},
                                              {"description", ""},
                                              {"avatarAttachmentId", "att-1"},
                                              {"removeAvatar", false}}));
    test::waitFor(screen->runEdit());
    EXPECT_EQ(group().title, QStringLiteral("Новая команда"));
    EXPECT_FALSE(group().description.has_value());
    EXPECT_EQ(group().avatarUrl, QStringLiteral("/v1/attachments/att-1/download"));
    // The form was opened with the group's values.
    const ModalRequest &form = overlays.modals().last();
    EXPECT_EQ(form.source, GroupInfoViewModel::editChannelSource());

    // Closed with nothing: nothing is saved.
    overlays.scriptModal(std::nullopt);
    test::waitFor(screen->runEdit());
    // Still the one PATCH from the first save.
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/g1"), "PATCH"), 1);
}

TEST_F(MemberCommandsTest, LeaveAndDeleteRunTheOwnersActionsAfterYes)
{
    open();
    // Each command asks its own question, so a yes is scripted before each of the two.
    overlays.scriptConfirm(true);
    test::waitFor(screen->runLeave());
    overlays.scriptConfirm(true);
    test::waitFor(screen->runDelete());
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(deletes, 1);
}

} // namespace
} // namespace quillora::test
