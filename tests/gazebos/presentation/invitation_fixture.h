/*
 * Drives a real invitation controller through the real HTTP client and API against a fake server,
 * so tests assert on the requests that arrive. The constructor seeds one gazebo and one invitation
 * to it, and accept() builds a message for that invitation unless given another id. Tests steer a
 * run by changing the state, the token or the scripted call beforehand.
 */
#pragma once
// The invitation controller against the fake workspace server's gazebo routes (through the real
// REST client), a scripted call and numbered command ids.

#include "core/net/qt_http_client.h"
#include "fake_clock.h"
#include "fake_invitation_call.h"
#include "fake_server.h"
#include "fake_server_gazebos.h"
#include "features/gazebos/data/http_gazebos_api.h"
#include "features/gazebos/screens/gazebo_invitation_controller.h"
#include "pending.h"

#include <gtest/gtest.h>

namespace quillora::test {

class InvitationFixture : public ::testing::Test {
public:
    static constexpr const char *kTicketPath = "/v1/gazebo-invitations/:id/ticket";
    static constexpr const char *kInvitePath = "/v1/gazebos/:id/invitations";

    InvitationFixture()
    {
        // Equals the initial value of token, so the controller starts with a token the fake state
        // lists.
        state.tokens << QStringLiteral("t1");
        gazeboId = state.newId();
        state.seed(FakeGazebosState::gazebo(gazeboId, QStringLiteral("Планёрка"), 1));
        invitationId = addInvitation(gazeboId);
    }

    QString addInvitation(const QString &gazebo)
    {
        const QString id = state.newId();
        Json record = Json::object();
        record["id"] = toStd(id);
        record["gazeboId"] = toStd(gazebo);
        state.invitations.append(record);
        return id;
    }

    // Only the invitation id can be overridden; the gazebo id stays the fixture's, even for an
    // invitation added to another gazebo.
    GazeboInvitationMessage message(std::optional<QString> id = std::nullopt) const
    {
        GazeboInvitationMessage invitation;
        invitation.invitationId = id.value_or(invitationId);
        invitation.gazeboId = gazeboId;
        invitation.gazeboTitle = QStringLiteral("Планёрка");
        invitation.inviterDisplayName = QStringLiteral("Анна");
        return invitation;
    }

    bool accept(bool confirmed = false, std::optional<QString> id = std::nullopt)
    {
        return test::waitFor(controller.accept(message(id), confirmed));
    }

    int ticketRequests() const { return server.requestCount(kTicketPath, "POST"); }
    // A request without a string commandId adds an empty entry, so the list keeps one entry per
    // request.
    QStringList commandIds(const QString &pattern) const
    {
        QStringList out;
        for (const FakeRequest &request : server.requestsTo(pattern, "POST"))
            out << lenientString(request.jsonBody(), "commandId").value_or(QString());
        return out;
    }
    // The checks run in this order because a const Json cannot be subscripted with a missing key.
    static std::optional<QString> lenientString(const Json &json, const char *key)
    {
        if (!json.is_object() || !json.contains(key) || !json[key].is_string())
            return std::nullopt;
        return toQString(json[key].get<std::string>());
    }

    FakeClock clock;
    FakeWorkspaceServer server;
    // Initialized from server and clock, so it must stay declared after both.
    FakeGazebosState &state = installGazeboRoutes(server, clock);
    QtHttpClient http;
    HttpGazebosApi api{server.baseUrl(), http, clock};
    FakeInvitationCall call;
    // Read through the controller's lambda at each call, so a test can change or reset it after
    // construction.
    std::optional<QString> token = QStringLiteral("t1");
    int issued = 0;
    // Declared after everything it uses, so it is destroyed before them. The counter is
    // incremented before use, so the first id is cmd-1.
    GazeboInvitationController controller{
        api, [this] { return token; }, call, [this] { return QStringLiteral("cmd-%1").arg(++issued); }};
    QString gazeboId;
    QString invitationId;
};

} // namespace quillora::test
