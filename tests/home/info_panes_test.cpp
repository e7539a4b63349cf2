// The information panes of the home: the group pane's stores, access loss, bots per workspace
// and the attachments screen; the direct pane's contact reads; the mute rule of each.

#include "home_fixture.h"

#include "features/bots/domain/bot_record.h"
#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/data/group_store.h"
#include "features/home/presentation/direct_info_pane_view_model.h"
#include "features/home/presentation/group_info_pane_view_model.h"

namespace quillora::test {
namespace {

// Runs the group and direct information pane view models against the loopback server and checks
// what they show, send and report back. A test first shapes the server's records, handlers or
// holds, then signs in and builds a pane, whose reads begin inside the helper. The pane reports to
// the home through callbacks that write into the fixture's counters and list, which the test reads
// afterwards. Answers arrive through the event loop, so a result is awaited with runUntil, while
// drainEventLoop comes before a check that nothing more happened.
struct InfoPanes : HomeFixture {
    int closed = 0;
    int gone = 0;
    // One pair per chatHidden call, in call order: the chat's id and whether it was archived.
    QList<std::pair<QString, bool>> hidden;

    // The lambdas capture the fixture, so a pane must end before it; the tests keep theirs in a
    // local unique_ptr, which does. The designated initializers have to follow the declaration
    // order of InfoPaneActions.
    InfoPaneActions actions()
    {
        return InfoPaneActions{
            .close = [this] { ++closed; },
            .chatGone = [this] { ++gone; },
            .chatHidden = [this](const QString &id, bool archived) { hidden.append({id, archived}); },
            .openThread = {},
            .searchThisChat = {},
            .openMessage = {},
        };
    }
    InfoPaneServices paneServices() { return h.app->infoPaneServices(overlays, pages); }

    // Calls show() before returning, so a hold, handler or changed record that should affect the
    // pane's first reads must be in place before this call. The caller owns the pane.
    std::unique_ptr<GroupInfoPaneViewModel> groupPane(const QString &chatId)
    {
        auto pane = std::make_unique<GroupInfoPaneViewModel>(paneServices(), row(chatId), actions());
        pane->show();
        return pane;
    }
    std::unique_ptr<DirectInfoPaneViewModel> directPane(const QString &chatId)
    {
        auto pane =
            std::make_unique<DirectInfoPaneViewModel>(paneServices(), row(chatId), actions());
        pane->show();
        return pane;
    }
    // Bots named after the workspace the request was made for.
    void serveBotsPerWorkspace()
    {
        // The answer is built from the request's own header, so a bot's name proves which
        // workspace was asked: a request with "w1" gets id "b-w1" and name "Бот w1".
        h.server.on("GET", QStringLiteral("/v1/bots"), [](const FakeRequest &request) {
            const QString workspace = QString::fromLatin1(request.header("X-Workspace-Id"));
            Json bot{{"id", "b-" + workspace.toStdString()},
                     {"name", "Бот " + workspace.toStdString()},
                     {"scopes", Json::array({"chats:read"})},
                     {"revokedAt", nullptr}};
            return FakeResponse::json(Json{{"bots", Json::array({bot})}});
        });
    }
    // The count runs from the start of the test, so a check for further reads compares it with a
    // value taken earlier.
    int userReads(const QString &userId)
    {
        return h.server.requestCount(QStringLiteral("/v1/users/") + userId, "GET");
    }
};

// Two readers learn of the loss separately, the pane's group read and its attachment store, yet
// the home may be told just once; a second chatGone would make it leave the chat twice.
TEST_F(InfoPanes, AccessLostByTheGroupAndAnAttachmentStoreClosesThePaneOnce)
{
    signInLive();
    // Ann is no longer a member: every read of the group answers "chat_not_found".
    h.chatsState.chat(g1())->members.removeIf(
        [&](const FakeChatMember &member) { return member.userId == h.ann; });
    auto pane = groupPane(g1());
    ASSERT_TRUE(pane->isReady());
    spawn(pane->attachments()->open(ChatAttachmentCategory::media));
    // Waits for both flags, so that both reports are in before the callbacks are counted. With one
    // flag alone, gone == 1 could simply mean that the other report was still on its way.
    ASSERT_TRUE(runUntil([&] { return pane->accessLost() && pane->attachments()->isAccessLost(); }));
    drainEventLoop();
    EXPECT_EQ(gone, 1);
    // A further report (the group's own event) changes nothing.
    broadcast(QStringLiteral("member.removed"), Json{{"chatId", "g1"}, {"userId", h.ann.toStdString()}});
    drainEventLoop();
    EXPECT_EQ(gone, 1);
}

TEST_F(InfoPanes, AWorkspaceSwitchEmptiesTheBotsAndDropsTheOldAnswer)
{
    serveBotsPerWorkspace();
    signInLive();
    auto pane = groupPane(g1());
    ASSERT_TRUE(runUntil([&] { return pane->botNames() == QStringList{QStringLiteral("Бот w1")}; }));

    // Set after the w1 answer has arrived, so it catches the request for w2. Without the hold the
    // new bots could already be there when the list is checked for being empty.
    h.server.hold(QStringLiteral("/v1/bots"));
    ASSERT_TRUE(test::waitFor(h.app->auth().preferWorkspace(QStringLiteral("w2"))));
    ASSERT_TRUE(runUntil([&] { return pane->botsWorkspaceId() == QStringLiteral("w2"); }));
    EXPECT_TRUE(pane->bots().empty()) << "emptied at once";
    ASSERT_TRUE(h.server.waitForHeld(1, QStringLiteral("/v1/bots")));
    h.server.release();
    ASSERT_TRUE(runUntil([&] { return !pane->bots().empty(); }));
    EXPECT_EQ(pane->botNames(), QStringList{QStringLiteral("Бот w2")});
}

TEST_F(InfoPanes, ALateBotsAnswerOfTheOldWorkspaceIsDropped)
{
    serveBotsPerWorkspace();
    // Holding before sign-in keeps the pane's very first bots request open across the workspace
    // switch.
    h.server.hold(QStringLiteral("/v1/bots"));
    signInLive();
    auto pane = groupPane(g1());
    ASSERT_TRUE(h.server.waitForHeld(1, QStringLiteral("/v1/bots")));
    ASSERT_TRUE(test::waitFor(h.app->auth().preferWorkspace(QStringLiteral("w2"))));
    // Two held requests now wait in order, w1 first and w2 second; the release below depends on
    // that order.
    ASSERT_TRUE(h.server.waitForHeld(2, QStringLiteral("/v1/bots")));

    ASSERT_TRUE(h.server.releaseNext(QStringLiteral("/v1/bots"))); // the answer for w1
    // Gives the late answer time to be handled, so an empty list means it was dropped and not that
    // it is still travelling.
    drainEventLoop();
    EXPECT_TRUE(pane->bots().empty());
    h.server.release();
    ASSERT_TRUE(runUntil([&] { return !pane->bots().empty(); }));
    EXPECT_EQ(pane->botNames(), QStringList{QStringLiteral("Бот w2")});
}

TEST_F(InfoPanes, BotsAreAskedOfTheConfiguredServerWithItsWorkspace)
{
    serveBotsPerWorkspace();
    signInLive();
    auto pane = groupPane(g1());
    ASSERT_TRUE(runUntil([&] { return !pane->bots().empty(); }));
    const auto request = h.server.lastRequest(QStringLiteral("/v1/bots"), "GET");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->header("X-Workspace-Id"), "w1");
    EXPECT_TRUE(request->header("Authorization").startsWith("Bearer "));
    // Disposes the pane explicitly while it is still alive; the unique_ptr destroys the object
    // afterwards.
    pane->dispose();
}

TEST_F(InfoPanes, ClosingTheAttachmentsScreenEndsOnlyItsStore)
{
    signInLive();
    auto pane = groupPane(g1());
    pane->openAttachmentsNow();
    drainEventLoop();
    ASSERT_EQ(pages.openKeys(), QStringList{GroupInfoPaneViewModel::kAttachmentsPageKey});
    // A QPointer turns null when its object is destroyed, which lets the test watch the page's
    // store really end rather than just being marked as disposed.
    QPointer<ChatAttachmentStore> page = pane->attachmentsPage();
    ASSERT_TRUE(page);
    // The screen works on a store of its own. If it shared the pane's store, closing the screen
    // would end the attachments of the pane beneath it.
    EXPECT_NE(page.data(), pane->attachments());

    pages.pop();
    // The store may be destroyed in a later turn of the event loop, so its end is awaited.
    ASSERT_TRUE(runUntil([&] { return !page; }));
    EXPECT_EQ(pane->attachmentsPage(), nullptr);
    ASSERT_TRUE(pane->attachments());
    EXPECT_FALSE(pane->attachments()->isDisposed());
}

// The same expired mute is read in two ways. The group looks at the flag, which is still set, so
// its toggle unmutes. The direct chat also looks at the time, counts itself as unmuted, and its
// toggle sends a new mute.
TEST_F(InfoPanes, MuteFollowsTheRawFlagInGroupsAndAnExpiredMuteInDirectChats)
{
    // Both rows are muted with a timed mute that has run out.
    const std::string past = formatIso8601(h.clock.now() - std::chrono::hours(1)).toStdString();
    for (const QString &id : {g1(), d1()}) {
        h.chatsState.chat(id)->mutedBy.insert(h.ann);
        h.chatsState.chat(id)->extra["muteUntil"] = past;
    }
    signInLive();
    auto group = groupPane(g1());
    auto direct = directPane(d1());
    EXPECT_TRUE(group->muted());
    EXPECT_FALSE(direct->muted());

    test::waitFor(group->toggleMute());
    test::waitFor(direct->toggleMute());
    EXPECT_FALSE(h.chatsState.chat(g1())->mutedBy.contains(h.ann)) << "the group unmutes";
    EXPECT_TRUE(h.chatsState.chat(d1())->mutedBy.contains(h.ann)) << "the direct chat mutes again";
    const auto sent = h.server.lastRequest(QStringLiteral("/v1/chats/d1/mute"), "PUT");
    ASSERT_TRUE(sent);
    // The default is false, so a body without the field fails the check as well.
    EXPECT_EQ(sent->jsonBody().value("muted", false), true);
}

// The directory holds version 3 while the server answers version 1. The pane shows the newer copy
// but keeps 1 as its known version. Comparing those two alone would find 3 newer on each directory
// notification and read again without end, so one read per announced version is the rule tested
// here.
TEST_F(InfoPanes, ADirectoryCopyNewerThanTheServersIsShownAndReadingStops)
{
    // Links u2 to the chat before the directory is loaded, so the pane can find the contact by the
    // chat's id.
    h.usersState.user(QStringLiteral("u2"))->operator[]("directChatId") = "d1";
    signInLive();
    test::waitFor(h.app->directory().load());
    auto pane = directPane(d1());
    ASSERT_TRUE(runUntil([&] { return !pane->loading() && !pane->refreshing(); }));
    EXPECT_EQ(pane->knownVersion(), 1);
    // The opening may take one read or more, so the later checks count from this value.
    const int reads = userReads(QStringLiteral("u2"));
    EXPECT_GE(reads, 1);

    // A profile event puts version 3 into the directory; the server keeps answering version 1.
    broadcast(QStringLiteral("workspace.user.profile_changed"),
              Json{{"userId", "u2"}, {"version", 3}, {"displayName", "Борис Петров"},
                   {"avatarUrl", nullptr}});
    // Waits for exactly one read beyond the baseline and for the refresh to finish; checking
    // earlier could see the state before the server's older answer was applied.
    ASSERT_TRUE(
        runUntil([&] { return userReads(QStringLiteral("u2")) == reads + 1 && !pane->refreshing(); }));
    ASSERT_TRUE(pane->contact());
    EXPECT_EQ(pane->contact()->profileVersion, 3);
    EXPECT_EQ(pane->contactName(), QStringLiteral("Борис Петров"));
    EXPECT_EQ(pane->knownVersion(), 1);

    // Further notifications of the directory start no more reads of that version.
    broadcast(QStringLiteral("presence.changed"), Json{{"userId", "u2"}, {"status", "online"}});
    drainEventLoop();
    test::waitFor(h.app->directory().load());
    drainEventLoop();
    EXPECT_EQ(userReads(QStringLiteral("u2")), reads + 1);
    EXPECT_EQ(pane->error(), std::nullopt);
}

TEST_F(InfoPanes, DirectContactOutcomes)
{
    signInLive();
    // Not in the directory and not found by its title: the load fails, and a retry finds it.
    auto pane = directPane(d1());
    ASSERT_TRUE(runUntil([&] { return !pane->loading(); }));
    EXPECT_EQ(pane->error(), DirectInfoPaneViewModel::kLoadFailedText);

    h.usersState.user(QStringLiteral("u2"))->operator[]("directChatId") = "d1";
    // The retry looks the contact up in the directory, so the new link has to be loaded there
    // first.
    test::waitFor(h.app->directory().load());
    test::waitFor(pane->loadContact(true));
    ASSERT_TRUE(runUntil([&] { return !pane->loading() && !pane->refreshing(); }));
    EXPECT_EQ(pane->error(), std::nullopt);
    EXPECT_EQ(pane->contactName(), QStringLiteral("Борис"));

    // The server no longer knows the person: shown as gone.
    h.usersState.users.removeIf([](const Json &user) { return user.value("id", "") == "u2"; });
    test::waitFor(pane->loadContact(true));
    ASSERT_TRUE(runUntil([&] { return pane->contactGone(); }));
    // A person who is gone leaves no contact behind, so the pane cannot go on showing the earlier
    // "Борис".
    EXPECT_EQ(pane->contact(), std::nullopt);
}

TEST_F(InfoPanes, ArchivingADirectChatTellsTheHome)
{
    signInLive();
    auto pane = directPane(d1());
    // archive() yields an error text or nothing, so nullopt means the server accepted it.
    EXPECT_EQ(test::waitFor(pane->archive()), std::nullopt);
    ASSERT_EQ(hidden.size(), 1);
    EXPECT_EQ(hidden.first(), std::make_pair(d1(), true));
}

} // namespace
} // namespace quillora::test
