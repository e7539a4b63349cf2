// The fake workspace server's join tickets name the loopback media server and carry tokens it
// accepts; a missed pong makes the room resume.

#include "media_loopback_fixture.h"

#include "core/net/qt_http_client.h"
#include "fake_clock.h"
#include "fake_server_gazebos.h"
#include "features/gazebos/call/gazebo_media_failures.h"
#include "features/gazebos/data/http_gazebos_api.h"

namespace quillora::test {
namespace {

using Kind = MediaClientEventKind;

// Joins the fake workspace server to the media server of the base fixture. The order of the
// members matters: the route state is built from workspace and workspaceClock, and the api from
// those two and http, so they must be declared first.
class MediaTicketLoopbackTest : public MediaLoopbackFixture {
protected:
    FakeWorkspaceServer workspace;
    FakeClock workspaceClock;
    FakeGazebosState &gazebos = installGazeboRoutes(workspace, workspaceClock);
    QtHttpClient http;
    HttpGazebosApi api{workspace.baseUrl(), http, workspaceClock};
    QString gazeboId;

    void SetUp() override
    {
        // The media server's address and secret go into the fake workspace before a test asks for
        // a ticket, since tickets are made from this state.
        gazebos.mediaUrl = server.url();
        gazebos.mediaSecret = server.secret();
        // The key is the access token passed to api.ticket(), the value the identity and name in
        // the media token: asking with t-anna yields a ticket for u-anna.
        gazebos.mediaIdentities.insert(QStringLiteral("t-anna"),
                                       {QStringLiteral("u-anna"), QStringLiteral("Анна")});
        gazebos.mediaIdentities.insert(QStringLiteral("t-boris"),
                                       {QStringLiteral("u-boris"), QStringLiteral("Борис")});
        gazeboId = gazebos.newId();
        gazebos.seed(FakeGazebosState::gazebo(gazeboId, QStringLiteral("Планёрка"), 1));
    }
};

TEST_F(MediaTicketLoopbackTest, TicketsOfTheWorkspaceServerJoinOneRoom)
{
    const GazeboTicket annaTicket = test::waitFor(api.ticket(gazeboId, QStringLiteral("t-anna")));
    const GazeboTicket borisTicket = test::waitFor(api.ticket(gazeboId, QStringLiteral("t-boris")));
    LiveKitGazeboMediaRoom anna(client, clock);
    LiveKitGazeboMediaRoom boris(client, clock);
    // Prepared for Anna and not for Boris, so connecting is tried both with and without this step.
    test::waitFor(anna.prepareConnection(annaTicket.url, annaTicket.token));
    test::waitFor(anna.connect(annaTicket.url, annaTicket.token));
    test::waitFor(boris.connect(borisTicket.url, borisTicket.token));
    ASSERT_TRUE(runUntil([&] { return anna.participants().size() == 2; }));
    // The local participant comes first: Boris is at index 1 in Anna's list and at index 0 in his
    // own.
    EXPECT_EQ(anna.participants()[1].displayName, QStringLiteral("Борис"));
    EXPECT_EQ(boris.participants()[0].displayName, QStringLiteral("Борис"));
    EXPECT_TRUE(boris.participants()[0].isLocal);
    const Json state = server.state();
    // The server's room is named by the gazebo id, so two entries under it show that both tickets
    // led to the same room.
    EXPECT_EQ(state["rooms"][gazeboId.toStdString()].size(), 2u);
    test::waitFor(anna.dispose());
    test::waitFor(boris.dispose());
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(annaTicket.token)) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("access_token"))) << line.toStdString();
    }
}

TEST_F(MediaTicketLoopbackTest, AnExpiredTicketIsTheExpiredTicketAdmission)
{
    // Must be set before the ticket is requested, as it decides the lifetime of the token in that
    // ticket.
    gazebos.mediaTokenLifetime = std::chrono::seconds(-30);
    const GazeboTicket ticket = test::waitFor(api.ticket(gazeboId, QStringLiteral("t-anna")));
    LiveKitGazeboMediaRoom room(client, clock);
    EXPECT_THROW(test::waitFor(room.connect(ticket.url, ticket.token)),
                 GazeboExpiredTicketAdmission);
}

class MediaPingLoopbackTest : public MediaLoopbackFixture {
protected:
    MediaPingLoopbackTest() : MediaLoopbackFixture(quickPings()) {}
    // Static, because the constructor calls it before the base class exists. With a ping each
    // second and a timeout of two, a missed pong shows well within the eight seconds the test
    // allows.
    static TestMediaServerOptions quickPings()
    {
        TestMediaServerOptions options = signallingOnly();
        options.pingIntervalSeconds = 1;
        options.pingTimeoutSeconds = 2;
        return options;
    }
};

TEST_F(MediaPingLoopbackTest, AMissedPongResumesTheRoom)
{
    LoopbackPeer &anna = join(QStringLiteral("u-anna"), QStringLiteral("Анна"));
    server.command(QStringLiteral("pongs"), {{"identity", "u-anna"}, {"answer", false}});
    ASSERT_TRUE(runUntil([&] { return anna.count(Kind::reconnecting) == 1; }, 8'000));
    // Pongs are answered again once the loss is noticed; otherwise the resumed connection would
    // run into the same timeout.
    server.command(QStringLiteral("pongs"), {{"identity", "u-anna"}, {"answer", true}});
    ASSERT_TRUE(runUntil([&] { return anna.count(Kind::reconnected) == 1; }, 15'000));
    EXPECT_EQ(anna.count(Kind::disconnected), 0);
}

} // namespace
} // namespace quillora::test
