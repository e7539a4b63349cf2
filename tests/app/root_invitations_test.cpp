// The root's gazebo invitations against the fake server: an accept stages the invitation's
// ticket with the root's call, whose join takes it in place of an ordinary ticket; sends carry
// the session; what the controller remembers goes when the workspace is left and at sign-out.

#include "root_harness.h"

#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/screens/gazebo_invitation_controller.h"
#include "pending.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

struct RootInvitations : ::testing::Test {
    void TestBody() override {}
    RootHarness h;
    QString gazeboId;

    void signInWithGazebo()
    {
        gazeboId = h.gazebosState.newId();
        h.gazebosState.seed(FakeGazebosState::gazebo(gazeboId, QStringLiteral("Планёрка"), 1));
        h.signIn();
        ASSERT_TRUE(runUntil([&] { return h.app->gazebos().gazebo(gazeboId).has_value(); }));
    }
    // An invitation into the gazebo that the server knows, as its chat message carries it.
    GazeboInvitationMessage invitation(const QString &id, bool known = true)
    {
        if (known)
            h.gazebosState.invitations.append(
                Json{{"id", toStd(id)}, {"gazeboId", toStd(gazeboId)}, {"state", "active"}});
        GazeboInvitationMessage message;
        message.invitationId = id;
        message.gazeboId = gazeboId;
        message.gazeboTitle = QStringLiteral("Планёрка");
        message.inviterDisplayName = QStringLiteral("Борис");
        message.expiresAt = h.clock.now() + std::chrono::minutes(10);
        return message;
    }
    GazeboInvitationController &invitations() { return h.app->invitations(); }
};

TEST_F(RootInvitations, AnAcceptJoinsTheCallWithTheInvitationsTicket)
{
    signInWithGazebo();
    EXPECT_TRUE(test::waitFor(invitations().accept(invitation(QStringLiteral("i-1")), false)));
    EXPECT_EQ(h.app->call().phase(), GazeboCallPhase::connected);
    EXPECT_EQ(h.app->call().currentGazebo()->id, gazeboId);
    EXPECT_TRUE(invitations().isAccepted(QStringLiteral("i-1")));
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/gazebo-invitations/i-1/ticket"), "POST"), 1);
    // The staged ticket took the place of the gazebo's own.
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/gazebos/") + gazeboId + "/ticket", "POST"),
              0);
}

TEST_F(RootInvitations, ASendReachesTheServerWithTheSession)
{
    signInWithGazebo();
    EXPECT_TRUE(test::waitFor(invitations().send(gazeboId, QStringLiteral("u2"))));
    ASSERT_EQ(h.gazebosState.invitations.size(), 1);
    EXPECT_EQ(lenientString(h.gazebosState.invitations.first(), "recipientId"), "u2");
}

TEST_F(RootInvitations, LeavingTheWorkspaceAndSigningOutForgetTheInvitations)
{
    signInWithGazebo();
    const GazeboInvitationMessage gone = invitation(QStringLiteral("i-gone"), false);
    EXPECT_FALSE(test::waitFor(invitations().accept(gone, false)));
    EXPECT_EQ(invitations().error(gone.invitationId), QStringLiteral("Приглашение больше не действует"));

    test::waitFor(h.app->adoptJoinedWorkspace(QStringLiteral("w2")));
    EXPECT_EQ(invitations().error(gone.invitationId), std::nullopt);

    ASSERT_TRUE(runUntil([&] { return h.app->sessionToken().has_value(); }));
    EXPECT_FALSE(test::waitFor(invitations().accept(gone, false)));
    ASSERT_TRUE(invitations().error(gone.invitationId).has_value());
    test::waitFor(h.app->auth().signOut());
    EXPECT_EQ(invitations().error(gone.invitationId), std::nullopt);
    EXPECT_FALSE(invitations().isDisposed());
}

} // namespace
} // namespace quillora::test
