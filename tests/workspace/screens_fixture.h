#pragma once
// The workspace screens' view models over the real stores and clients against the fake
// server: a signed-in AuthRepository whose capabilities the test chooses, the member list and
// invite stores on a realtime connection over the scripted transport, the scripted overlays
// and page stack, and fake clocks.

#include "workspace_fixture.h"
#include "fake_app_lifecycle.h"
#include "fake_overlays.h"
#include "fake_page_stack.h"
#include "fake_server_workspace.h"
#include "features/auth/data/auth_repository.h"
#include "features/workspace/data/http_workspace_admin_api.h"
#include "features/workspace/data/http_workspace_invites_api.h"
#include "features/workspace/data/http_workspaces_api.h"
#include "features/workspace/data/workspace_admin_store.h"
#include "features/workspace/data/workspace_invites_store.h"
#include "core/platform/url_opener.h"
#include "in_memory_preferences.h"
#include "in_memory_secure_store.h"
#include "realtime/realtime_harness.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillora::test {

class RecordingUrlOpener final : public UrlOpener {
public:
    QCoro::Task<bool> open(QUrl url) override
    {
        opened.append(url);
        co_return true;
    }
    QList<QUrl> opened;
};

struct ScreensWorld {
    AuthServer env;
    FakeWorkspaceState &workspace = installWorkspaceRoutes(env.server, env.clock);
    InMemorySecureStore secure;
    InMemoryPreferences preferences;
    FakeAppLifecycle lifecycle;
    QString me = env.auth.addAccount(QStringLiteral("ann@example.com"),
                                     QStringLiteral("correct horse"), QStringLiteral("Анна"));
    std::unique_ptr<AuthRepository> auth;
    RealtimeHarness h;
    FakeOverlays overlays;
    FakePageStack pages;
    RecordingUrlOpener urls;
    QStringList copied;

    HttpWorkspaceAdminApi adminApi{env.server.baseUrl(), env.client, env.clock};
    HttpWorkspaceInvitesApi invitesApi{env.server.baseUrl(), env.client, env.clock};
    // Creation and lifecycle requests can be failed below HTTP, as a lost connection does.
    SwitchableClient lifecycleClient{env.client};
    HttpWorkspacesApi workspacesApi{env.server.baseUrl(), lifecycleClient, env.clock};
    std::unique_ptr<WorkspaceAdminStore> admin;
    std::unique_ptr<WorkspaceInvitesStore> invites;

    ScreensWorld()
    {
        env.auth.addWorkspace(QStringLiteral("w1"), QStringLiteral("Команда"));
        auth = std::make_unique<AuthRepository>(
            AuthRepository::Dependencies{env.server.baseUrl(), env.client, env.clock, secure,
                                         preferences, lifecycle},
            [](QString) -> QCoro::Task<> { co_return; }, []() -> QCoro::Task<> { co_return; });
        env.workspaceProvider = [this]() -> std::optional<QString> {
            if (const SessionContext *context = contextOf(auth->state()))
                return context->workspace.id;
            return std::nullopt;
        };
        h.connectReady();
        admin = std::make_unique<WorkspaceAdminStore>(
            adminApi, [this] { return token(); },
            [this]() -> std::optional<QString> { return me; }, [](std::optional<QString>) {},
            []() -> QCoro::Task<> { co_return; }, []() -> QCoro::Task<> { co_return; }, h.rt(),
            h.clock);
        invites = std::make_unique<WorkspaceInvitesStore>(
            invitesApi, []() -> QCoro::Task<> { co_return; }, h.rt(), [this] { return token(); },
            h.clock);
        // The signed-in person is a member of the list too.
        workspace.addMember(me, QStringLiteral("Анна"), QStringLiteral("owner"));
    }
    ~ScreensWorld()
    {
        // What the test left on its way ends while the stores that asked for it still live.
        env.settle();
        admin->dispose();
        invites->dispose();
        auth->dispose();
    }

    std::optional<QString> token() const
    {
        const Session *session = sessionOf(auth->state());
        return session ? std::optional(session->token) : std::nullopt;
    }

    // Signs in as Ann, active in w1 with `role` and `capabilities`.
    void signIn(const QStringList &capabilities, const QString &role = QStringLiteral("owner"))
    {
        env.auth.addMembership(me, QStringLiteral("w1"), role, capabilities);
        test::waitFor(auth->signInWithPassword(QStringLiteral("ann@example.com"),
                                               QStringLiteral("correct horse")));
        ASSERT_EQ(auth->status(), AuthStatus::Authenticated);
    }
    // Gives the signed-in person other capabilities and reads the session again.
    void changeCapabilities(const QStringList &capabilities)
    {
        for (FakeMembership &membership : env.auth.memberships) {
            if (membership.userId == me && membership.workspaceId == u"w1")
                membership.capabilities = capabilities;
        }
        test::waitFor(auth->revalidate());
    }
};

inline const QStringList kAllCapabilities = {
    QStringLiteral("workspace.members.read"),       QStringLiteral("workspace.members.role.write"),
    QStringLiteral("workspace.members.deactivate"), QStringLiteral("workspace.members.reactivate"),
    QStringLiteral("workspace.invites.read"),       QStringLiteral("workspace.invites.write"),
    QStringLiteral("workspace.delete"),
};

} // namespace quillora::test
