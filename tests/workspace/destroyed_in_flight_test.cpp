// The workspace stores, the invite inbox and the lifecycle controller disposed and deleted
// while each kind of their requests is on its way, then the answer arrives: the awaiting
// coroutine must end without touching the object (the sanitizers of the test build catch any
// use of it).

#include "core/async/spawn.h"
#include "destroy_in_flight.h"
#include "features/workspace/data/http_workspace_admin_api.h"
#include "features/workspace/data/http_workspace_invites_api.h"
#include "features/workspace/data/http_workspaces_api.h"
#include "features/workspace/data/invite_inbox.h"
#include "features/workspace/data/workspace_admin_store.h"
#include "features/workspace/data/workspace_invites_store.h"
#include "features/workspace/data/workspace_lifecycle_controller.h"
#include "realtime/realtime_harness.h"
#include "workspace_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Runs one table of requests for each kind of object that awaits server answers. Every row names a
// path, an action that starts the request and, where needed, a preparation step. A fresh object is
// made for the row, and destroyWhileHeld() receives the row together with a function that destroys
// the object and a test for the client having no call in flight. The server, realtime harness and
// API clients belong to the fixture and outlive the objects, so the object under test is the only
// thing that disappears. Server state carries over from row to row.
class WorkspaceDestroyedInFlight : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.state.addMember(QStringLiteral("u1"), QStringLiteral("Анна"), QStringLiteral("owner"));
        // With the owner this makes 61 members, p00 to p59 besides u1, enough that a first load
        // leaves something for loadMore() to request. The padding turns 1 into "p01", the form the
        // rows below use.
        for (int i = 0; i < 60; ++i)
            env.state.addMember(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')),
                                QStringLiteral("Коллега %1").arg(i));
        // The deletion row works on w2 and the restoration row on w3.
        env.state.addWorkspace(QStringLiteral("w2"), QStringLiteral("Вторая"));
        env.state.addWorkspace(QStringLiteral("w3"), QStringLiteral("Третья"), true);
        inviteToken = env.state.addInvite(QStringLiteral("i1"), QStringLiteral("one@example.com"));
        h.connectReady();
    }
    std::function<bool()> settled()
    {
        return [this] { return env.http.inFlightCount() == 0; };
    }
    template<typename Object>
    static std::function<void()> destroyer(std::unique_ptr<Object> &object)
    {
        // Holds a reference to the owning pointer, not to the object, so that variable must
        // outlive the returned function. dispose() has to run while the object still exists;
        // reset() then deletes it and leaves the pointer empty for the next round.
        return [&object] {
            object->dispose();
            object.reset();
        };
    }
    // Ends at once and sends nothing, so callbacks made of it add no traffic beside the request
    // being held.
    static QCoro::Task<> noRevalidation() { co_return; }

    // Must stay ahead of the API clients and the session, which are initialised from it; members
    // are also destroyed in reverse order, so it outlives them.
    WorkspaceServer env;
    RealtimeHarness h;
    HttpWorkspaceAdminApi adminApi{env.server.baseUrl(), env.client, env.clock};
    HttpWorkspaceInvitesApi invitesApi{env.server.baseUrl(), env.client, env.clock};
    HttpWorkspacesApi workspacesApi{env.server.baseUrl(), env.client, env.clock};
    std::optional<QString> session = env.token;
    QString inviteToken;
};

// The id must exist in the server's state, since the result is dereferenced unchecked. Reading it
// there spares the role and status rows a load of the store.
WorkspaceMember memberOf(WorkspaceServer &env, const QString &id)
{
    return WorkspaceMember::fromJson(*env.state.member(id));
}

} // namespace

TEST_F(WorkspaceDestroyedInFlight, EachRequestEndsWithoutTouchingItsObject)
{
    std::unique_ptr<WorkspaceAdminStore> admin;
    const auto makeAdmin = [&] {
        admin = std::make_unique<WorkspaceAdminStore>(
            adminApi, [this] { return session; }, [] { return std::optional(QStringLiteral("u1")); },
            [](std::optional<QString>) {}, &noRevalidation, &noRevalidation, h.rt(), h.clock);
    };
    // The actions reach the store through the captured pointer, so they use whichever store
    // makeAdmin() created last. The next page shares its path with the first one, so its
    // preparation finishes load() beforehand; otherwise there would be no further page to ask for.
    const InFlightCase adminCases[] = {
        {"the members", "/v1/workspace/members", 0, [&] { spawn(admin->load()); }},
        {"the next members page", "/v1/workspace/members", 0, [&] { spawn(admin->loadMore()); },
         [&] { test::waitFor(admin->load()); }},
        {"a role change", "/v1/workspace/members/p01/role", 0,
         [&] { spawn(admin->changeRole(memberOf(env, "p01"), WorkspaceRole::admin)); }},
        {"a deactivation", "/v1/workspace/members/p02/status", 0,
         [&] {
             spawn(admin->changeStatus(memberOf(env, "p02"), WorkspaceMemberStatus::inactive));
         }},
    };
    for (const InFlightCase &c : adminCases) {
        SCOPED_TRACE(c.what);
        // The previous round left the pointer empty, so the store has to be made before the row's
        // actions run.
        makeAdmin();
        destroyWhileHeld(env.server, c, destroyer(admin), settled());
    }

    std::unique_ptr<WorkspaceInvitesStore> invites;
    const auto makeInvites = [&] {
        invites = std::make_unique<WorkspaceInvitesStore>(invitesApi, &noRevalidation, h.rt(),
                                                          [this] { return session; }, env.clock);
    };
    // Fetches the list through the store itself and returns a copy of the invite. The list has
    // another path than the resend or revoke request being tested, so it can complete while that
    // one is held.
    const auto listed = [&](const QString &id) {
        test::waitFor(invites->load());
        for (const WorkspaceInvite &invite : invites->invites()) {
            if (invite.id == id)
                return invite;
        }
        // The lambda must return something, so a missing invite is reported here and a blank one
        // handed back.
        ADD_FAILURE() << "not listed";
        return WorkspaceInvite();
    };
    const InFlightCase inviteCases[] = {
        {"the invites", "/v1/workspace/invites", 0, [&] { spawn(invites->load()); }},
        {"a new invite", "/v1/workspace/invites", 0,
         [&] { spawn(invites->create(QStringLiteral("two@example.com"), std::nullopt)); }},
        {"a resend", "/v1/workspace/invites/i1/resend", 0,
         [&] { spawn(invites->resend(listed("i1"))); }},
        {"a revocation", "/v1/workspace/invites/i1/revoke", 0,
         [&] { spawn(invites->revoke(listed("i1"))); }},
    };
    for (const InFlightCase &c : inviteCases) {
        SCOPED_TRACE(c.what);
        makeInvites();
        destroyWhileHeld(env.server, c, destroyer(invites), settled());
    }

    std::unique_ptr<InviteInbox> inbox;
    const auto makeInbox = [&] {
        inbox = std::make_unique<InviteInbox>(invitesApi, [this] { return session; },
                                              [](QString) -> QCoro::Task<> { co_return; });
    };
    // Joining needs an invite that was offered before. The preparation lets the preview finish,
    // which leaves the accept request as the one in flight.
    const InFlightCase inboxCases[] = {
        {"an invite's preview", "/v1/workspace/invites/preview", 0,
         [&] { spawn(inbox->offer(inviteToken)); }},
        {"joining by an invite", "/v1/workspace/invites/accept", 0, [&] { spawn(inbox->join()); },
         [&] { test::waitFor(inbox->offer(inviteToken)); }},
    };
    for (const InFlightCase &c : inboxCases) {
        SCOPED_TRACE(c.what);
        makeInbox();
        destroyWhileHeld(env.server, c, destroyer(inbox), settled());
    }

    std::unique_ptr<WorkspaceLifecycleController> lifecycle;
    // Declared outside makeLifecycle() so that numbering continues from one controller to the
    // next: cmd-1 is followed by cmd-2 and no command id repeats.
    int commands = 0;
    const auto makeLifecycle = [&] {
        lifecycle = std::make_unique<WorkspaceLifecycleController>(
            workspacesApi, &noRevalidation, [this] { return session; },
            [&commands] { return QStringLiteral("cmd-%1").arg(++commands); });
    };
    const InFlightCase lifecycleCases[] = {
        {"a deletion", "/v1/workspaces/w2", 0, [&] { spawn(lifecycle->deleteWorkspace("w2")); }},
        {"a restoration", "/v1/workspaces/w3/restore", 0,
         [&] { spawn(lifecycle->restore("w3")); }},
    };
    for (const InFlightCase &c : lifecycleCases) {
        SCOPED_TRACE(c.what);
        makeLifecycle();
        destroyWhileHeld(env.server, c, destroyer(lifecycle), settled());
    }
}
