// The invite inbox over the real workspace invites client and the fake server: its phases,
// the join with its command id, late answers, and the sign-in changes it follows.

#include "auth/repository_fixture.h"
#include "features/workspace/data/http_workspace_invites_api.h"
#include "features/workspace/data/invite_inbox.h"
#include "workspace_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Drives an InviteInbox from the token of a link to a joined workspace: offer() asks for a
// preview, resume() repeats it once somebody is signed in, and join() accepts the invite and hands
// the workspace id to a callback. One fixture switches a plain session value by hand, the other
// lets the inbox follow the repo of RepositoryTest. Requests are held at the fake server to place
// a second link, a dismissal or a sign-out in the middle of a call, and the phases, notifications
// and request log are compared afterwards.
const QString kAccept = QStringLiteral("/v1/workspace/invites/accept");
const QString kPreview = QStringLiteral("/v1/workspace/invites/preview");

// The session here is a plain optional that a test can reset or set again without telling the
// inbox, so nothing resumes or is dismissed by itself.
class InboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        token = env.state.addInvite(QStringLiteral("i1"));
        inbox = std::make_unique<InviteInbox>(
            api, [this] { return session; },
            [this](QString workspaceId) -> QCoro::Task<> {
                joined.append(workspaceId);
                co_return;
            });
        QObject::connect(inbox.get(), &InviteInbox::changed, [this] {
            // Counts each notification, while phases keeps a phase just when it differs from the
            // last one: ready, ready, joining is stored as ready, joining.
            ++changes;
            if (phases.isEmpty() || phases.last() != inbox->phase())
                phases.append(inbox->phase());
        });
    }

    // Order matters: api and session are initialised from env, and inbox, declared last, is
    // destroyed first, while what its callbacks capture is still there.
    WorkspaceServer env;
    HttpWorkspaceInvitesApi api{env.server.baseUrl(), env.client, env.clock};
    std::optional<QString> session = env.token;
    QString token;
    QStringList joined;
    QList<InviteInboxPhase> phases;
    int changes = 0;
    std::unique_ptr<InviteInbox> inbox;
};

} // namespace

namespace quillora {
// Found by argument-dependent lookup, so it has to stand in the enum's own namespace; without it a
// failed comparison would show no phase name.
inline void PrintTo(InviteInboxPhase phase, std::ostream *out)
{
    *out << toName(phase).toStdString();
}
} // namespace quillora

TEST_F(InboxTest, SignedOutTheOfferWaitsForASignInAndComesBack)
{
    session.reset();
    test::waitFor(inbox->offer(token));
    EXPECT_EQ(phases, (QList{InviteInboxPhase::previewing, InviteInboxPhase::needsSignIn}));
    EXPECT_TRUE(inbox->isShown());
    EXPECT_EQ(inbox->preview()->name, "Команда");
    EXPECT_FALSE(env.server.lastRequest(kPreview)->hasHeader("Authorization"));

    // Standing aside hides the offer but keeps its token and phase, which is what resume() picks
    // up later.
    inbox->standAside();
    EXPECT_FALSE(inbox->isShown());
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::needsSignIn);
    test::waitFor(inbox->join()); // still nobody signed in
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::needsSignIn);
    EXPECT_EQ(env.server.requestCount(kAccept), 0);

    session = env.token;
    test::waitFor(inbox->resume());
    EXPECT_TRUE(inbox->isShown());
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::ready);
    // Signed in now, and the preview still goes out without credentials.
    EXPECT_FALSE(env.server.lastRequest(kPreview)->hasHeader("Authorization"));
    EXPECT_TRUE(joined.isEmpty()) << "nothing joins without the person's action";

    test::waitFor(inbox->resume()); // only a waiting token is resumed
    // Two previews: one from offer(), one from the first resume(); the second resume() found the
    // phase ready and asked nothing.
    EXPECT_EQ(env.server.requestCount(kPreview), 2);
}

TEST_F(InboxTest, JoiningAdoptsTheWorkspaceAndForgetsTheToken)
{
    test::waitFor(inbox->offer(token));
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::ready);
    test::waitFor(inbox->join());
    EXPECT_EQ(joined, QStringList{"w1"});
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::idle);
    EXPECT_FALSE(inbox->hasToken());
    EXPECT_FALSE(inbox->preview());
    EXPECT_FALSE(inbox->commandId());
    EXPECT_EQ(phases, (QList{InviteInboxPhase::previewing, InviteInboxPhase::ready,
                             InviteInboxPhase::joining, InviteInboxPhase::idle}));
    const Json body = env.server.lastRequest(kAccept)->jsonBody();
    EXPECT_EQ(lenientString(body, "token"), token);
    EXPECT_EQ(env.server.lastRequest(kAccept)->header("Authorization"), "Bearer " + env.token.toUtf8());
}

TEST_F(InboxTest, AFailedJoinKeepsItsCommandIdOnlyWithoutAVerdict)
{
    test::waitFor(inbox->offer(token));
    // Spent by a single request: this join gets no answer, the next one reaches the server.
    env.client.offline = 1;
    test::waitFor(inbox->join());
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::failed);
    EXPECT_EQ(inbox->error(), "Нет соединения");
    EXPECT_TRUE(inbox->hasToken());
    // No answer leaves it open whether the server carried the join out, so the id is kept and the
    // retry goes out as the same command.
    const QString kept = *inbox->commandId();

    env.server.failNext(kAccept, 403, QStringLiteral("invite_forbidden"));
    test::waitFor(inbox->join());
    EXPECT_EQ(env.client.commandIds().last(), kept);
    EXPECT_EQ(inbox->error(), "У вас нет прав на приглашения");
    // A 403 is a verdict: that command is finished, its id is dropped, and the next attempt below
    // gets a new one.
    EXPECT_FALSE(inbox->commandId());

    env.server.failNext(kAccept, 403, QStringLiteral("invite_membership_disabled"));
    test::waitFor(inbox->join());
    EXPECT_NE(env.client.commandIds().last(), kept);
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::failed);
    EXPECT_EQ(inbox->error(), "Доступ к этому пространству закрыт");

    test::waitFor(inbox->join());
    EXPECT_EQ(joined, QStringList{"w1"});

    // A new offer starts without a command id.
    const QString again = env.state.addInvite(QStringLiteral("i2"));
    env.client.offline = 1;
    test::waitFor(inbox->offer(again));
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::failed);
    EXPECT_FALSE(inbox->commandId());
}

TEST_F(InboxTest, InvalidLinks)
{
    test::waitFor(inbox->offer(QStringLiteral("unknown-token")));
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::invalid);
    EXPECT_TRUE(inbox->hasToken()); // until dismissed

    test::waitFor(inbox->offer(token));
    (*env.state.invite("i1"))["state"] = "revoked"; // revoked in the meantime
    // The preview had succeeded, so the refusal comes from the join itself; here the token is
    // dropped at once, whereas a token refused at the preview stays until dismissed.
    test::waitFor(inbox->join());
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::invalid);
    EXPECT_FALSE(inbox->hasToken());
    EXPECT_TRUE(joined.isEmpty());

    // The invite is revoked by now, yet the prepared 503 answers first: a server failure shows as
    // failed, not as an invalid link.
    env.server.failNext(kPreview, 503, QStringLiteral("service_unavailable"));
    test::waitFor(inbox->offer(token));
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::failed);
    EXPECT_EQ(inbox->error(), "Сервис временно недоступен");
}

TEST_F(InboxTest, ASecondLinkDuringAJoinStillLetsTheFirstAdoptItsWorkspace)
{
    const QString second = env.state.addInvite(QStringLiteral("i2"));
    test::waitFor(inbox->offer(token));
    env.server.hold(kAccept);
    // Started without being awaited; waiting for its end here would block, as the server holds the
    // accept request.
    Pending<> joining(inbox->join());
    ASSERT_TRUE(env.server.waitForHeld(1));
    test::waitFor(inbox->offer(second));
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::ready);
    env.server.release();
    ASSERT_TRUE(joining.waitDone());
    EXPECT_EQ(joined, QStringList{"w1"});
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::ready); // the second link's state
    EXPECT_TRUE(inbox->hasToken());
}

TEST_F(InboxTest, ALatePreviewOfAReplacedTokenIsDropped)
{
    const QString second = env.state.addInvite(QStringLiteral("i2"));
    env.server.hold(kPreview);
    Pending<> first(inbox->offer(QStringLiteral("unknown-token")));
    ASSERT_TRUE(env.server.waitForHeld(1));
    // Requests from here on pass, while the one already held stays held, so the later preview is
    // answered first.
    env.server.stopHolding(kPreview);
    test::waitFor(inbox->offer(second));
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::ready);
    const int notified = changes;
    env.server.release();
    // The late answer concerns an unknown token and would turn the phase invalid if it were
    // applied.
    ASSERT_TRUE(first.waitDone());
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::ready);
    EXPECT_EQ(changes, notified);
}

TEST_F(InboxTest, DismissForgetsEverythingAndADismissedJoinAdoptsNothing)
{
    inbox->dismiss();
    EXPECT_EQ(changes, 0); // idle without a token: nobody notified

    test::waitFor(inbox->offer(token));
    env.server.hold(kAccept);
    Pending<> joining(inbox->join());
    ASSERT_TRUE(env.server.waitForHeld(1));
    inbox->dismiss();
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::idle);
    EXPECT_FALSE(inbox->isShown());
    EXPECT_FALSE(inbox->hasToken());
    const int notified = changes;
    env.server.release();
    ASSERT_TRUE(joining.waitDone());
    EXPECT_TRUE(joined.isEmpty());
    // The abandoned join still notifies once when it ends, but changes neither the phase nor the
    // joined list.
    EXPECT_EQ(changes, notified + 1);
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::idle);
}

TEST_F(InboxTest, ADisposedInboxForgetsItsTokenAndIsSilent)
{
    test::waitFor(inbox->offer(token));
    inbox->dispose();
    EXPECT_FALSE(inbox->hasToken());
    const int notified = changes;
    test::waitFor(inbox->offer(token));
    // Both calls return without a notification, and the join does not reach the server.
    test::waitFor(inbox->join());
    EXPECT_EQ(changes, notified);
    EXPECT_EQ(env.server.requestCount(kAccept), 0);
}

// --- following the sign-in state of the real auth repository

namespace {

class InboxSignInTest : public RepositoryTest {
protected:
    // followSignIn() takes *repo, so RepositoryTest must have built it before this body runs.
    InboxSignInTest()
    {
        workspace.workspaceId = QStringLiteral("w1");
        inviteToken = workspace.addInvite(QStringLiteral("i1"));
        inbox = std::make_unique<InviteInbox>(
            api,
            [this]() -> std::optional<QString> {
                // Read at the moment of each call, so a sign-in or sign-out in repo is seen
                // without rebuilding the inbox.
                if (const auto &held = repo->session())
                    return held->token;
                return std::nullopt;
            },
            [this](QString workspaceId) -> QCoro::Task<> {
                joined.append(workspaceId);
                co_return;
            });
        inbox->followSignIn(*repo);
    }
    // Drops the inbox while the repo it follows is still alive.
    ~InboxSignInTest() override { inbox.reset(); }

    // For phases reached as a reaction to repo, which gives the test no task to await.
    bool waitPhase(InviteInboxPhase phase)
    {
        return runUntil([&] { return inbox->phase() == phase; });
    }

    FakeWorkspaceState &workspace = installWorkspaceRoutes(env.server, env.clock);
    HttpWorkspaceInvitesApi api{env.server.baseUrl(), env.client, env.clock};
    QString inviteToken;
    QStringList joined;
    std::unique_ptr<InviteInbox> inbox;
};

} // namespace

TEST_F(InboxSignInTest, SignInResumesAndSignOutDismissesAnOffer)
{
    restore(); // nobody stored: signed out
    ASSERT_EQ(repo->status(), AuthStatus::Unauthenticated);
    test::waitFor(inbox->offer(inviteToken));
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::needsSignIn);
    inbox->standAside();

    test::waitFor(repo->signInWithPassword("ann@example.com", "correct horse"));
    ASSERT_EQ(repo->status(), AuthStatus::Authenticated);
    ASSERT_TRUE(waitPhase(InviteInboxPhase::ready));
    EXPECT_TRUE(inbox->isShown());
    EXPECT_TRUE(joined.isEmpty());

    test::waitFor(repo->signOut());
    // No waiting is needed here: the dismissal has happened by the time signOut() completes.
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::idle);
    EXPECT_FALSE(inbox->hasToken());
    EXPECT_FALSE(inbox->isShown());
}

TEST_F(InboxSignInTest, SignOutDuringAJoinAdoptsNothing)
{
    signedIn();
    test::waitFor(inbox->offer(inviteToken));
    ASSERT_EQ(inbox->phase(), InviteInboxPhase::ready);
    env.server.hold(kAccept);
    Pending<> joining(inbox->join());
    ASSERT_TRUE(env.server.waitForHeld(1));
    // Signing out dismisses the offer while the accept is held, so the answer released below finds
    // no offer to act on.
    test::waitFor(repo->signOut());
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::idle);
    env.server.release();
    ASSERT_TRUE(joining.waitDone());
    EXPECT_TRUE(joined.isEmpty());
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::idle);
}

TEST_F(InboxSignInTest, AnOfferMadeBeforeTheStoredSessionIsKnownSurvivesTheStart)
{
    test::waitFor(inbox->offer(inviteToken)); // the link that started the application
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::needsSignIn);
    restore(); // nothing stored: signed out, which is no session ending
    EXPECT_EQ(inbox->phase(), InviteInboxPhase::needsSignIn);
    EXPECT_TRUE(inbox->hasToken());
}
