// The router: the redirect rule as a table, the fall-back of an unknown location, and the
// location following the sign-in state.

#include "root_harness.h"

#include "ui/kit/overlays.h"
#include "routing/app_router.h"
#include "routing/workspace_onboarding.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// One row of the redirect table: a sign-in state, the location asked for in it, and the location
// that must come out once redirects and the unknown-location fall-back have both been applied.
struct RedirectCase {
    AuthStatus status;
    const char *path;
    const char *expected; // where the router lands
};

// Each state has locations it keeps and others it is moved away from. Unknown ends on /starting
// and Unauthenticated on / in their rows, WorkspaceMissing keeps /workspace and /workspace/create
// but sends the rest to /workspace, and Authenticated lands on /home even when asked for a
// workspace page. A new state or route needs rows here for both the kept and the moved case.
const RedirectCase kRedirects[] = {
    {AuthStatus::Unknown, "/starting", "/starting"},
    {AuthStatus::Unknown, "/", "/starting"},
    {AuthStatus::Unknown, "/home", "/starting"},
    {AuthStatus::Unauthenticated, "/", "/"},
    {AuthStatus::Unauthenticated, "/home", "/"},
    {AuthStatus::Unauthenticated, "/workspace/create", "/"},
    {AuthStatus::Unauthenticated, "/starting", "/"},
    {AuthStatus::WorkspaceMissing, "/workspace", "/workspace"},
    {AuthStatus::WorkspaceMissing, "/workspace/create", "/workspace/create"},
    {AuthStatus::WorkspaceMissing, "/home", "/workspace"},
    {AuthStatus::WorkspaceMissing, "/", "/workspace"},
    {AuthStatus::WorkspaceMissing, "/workspace/unknown", "/workspace"},
    {AuthStatus::Authenticated, "/home", "/home"},
    {AuthStatus::Authenticated, "/", "/home"},
    {AuthStatus::Authenticated, "/starting", "/home"},
    {AuthStatus::Authenticated, "/workspace", "/home"},
    {AuthStatus::Authenticated, "/workspace/create", "/home"},
    {AuthStatus::Authenticated, "/settings/unknown", "/home"},
    {AuthStatus::Authenticated, "/workspaces", "/home"},
};

// The landing place of one location: the redirect followed, and an unresolvable location sent
// to the state's home location.
QString land(AuthStatus status, QString path)
{
    // The bound stops a rule that redirects in a circle from hanging the test. With <= the loop
    // can ask kRedirectLimit + 1 times, so a chain of exactly kRedirectLimit hops is followed to
    // its end and then asked once more.
    for (int i = 0; i <= AppRouter::kRedirectLimit; ++i) {
        const auto next = redirectFor(status, path);
        if (!next)
            break;
        path = *next;
    }
    // The route lookup comes after the redirects, because a location can pass the redirect rule
    // and still have no page. The state's home location then takes its place.
    return routeFor(path) ? path : homeLocationFor(status);
}

TEST(AppRoutes, TheRedirectTable)
{
    for (const RedirectCase &c : kRedirects) {
        // The trace names the path and the state's number, since a failure inside the loop would
        // otherwise point at the same line for every row.
        SCOPED_TRACE(std::string(c.path) + " in state " + std::to_string(int(c.status)));
        EXPECT_EQ(land(c.status, QString::fromLatin1(c.path)), QString::fromLatin1(c.expected));
    }
}

// Each route is flattened to "path name screen" and the whole list compared at once, so a missing,
// extra or moved row fails as well as a changed one.
TEST(AppRoutes, TheRouteTableInItsOrder)
{
    QStringList rows;
    for (const AppRoute &route : appRoutes())
        rows << route.path + QLatin1Char(' ') + route.name + QLatin1Char(' ') + route.screen;
    EXPECT_EQ(rows, QStringList({
                        QStringLiteral("/starting startup StartupScreen"),
                        QStringLiteral("/ login LoginScreen"),
                        QStringLiteral("/home home HomeScreen"),
                        QStringLiteral("/workspace workspace WorkspaceOnboarding"),
                        QStringLiteral("/workspace/create workspace-create WorkspaceCreationScreen"),
                    }));
    EXPECT_TRUE(isUnderWorkspace(QStringLiteral("/workspace/create")));
    // A plain prefix comparison would accept /workspaces, as it begins with /workspace; the check
    // has to respect the segment boundary.
    EXPECT_FALSE(isUnderWorkspace(QStringLiteral("/workspaces")));
}

TEST(AppRoutes, TheSignInRoutesShowTheRealScreens)
{
    const struct {
        const char *path;
        const char *page;
    } cases[] = {
        {"/starting", "qrc:/Quillora/qml/StartupPage.qml"},
        {"/", "qrc:/Quillora/qml/LoginPage.qml"},
        {"/home", "qrc:/Quillora/features/home/presentation/HomeScreen.qml"},
        {"/workspace", "qrc:/Quillora/features/workspace/presentation/WorkspaceOnboardingScreen.qml"},
        {"/workspace/create", "qrc:/Quillora/features/workspace/presentation/WorkspaceCreationScreen.qml"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<AppRoute> route = routeFor(QString::fromLatin1(c.path));
        // An assertion that ends the test, because the next line dereferences the optional.
        ASSERT_TRUE(route);
        EXPECT_EQ(route->page, QString::fromLatin1(c.page));
    }
}

TEST(AppRouterFollowsSignIn, TheLocationFollowsTheState)
{
    RootHarness h;
    h.app->start();
    AppRouter &router = h.app->router();
    // Start-up settles asynchronously, so the location is read only after the state has left its
    // initial value.
    ASSERT_TRUE(runUntil([&] { return h.status() == AuthStatus::Unauthenticated; }));
    EXPECT_EQ(router.location(), QStringLiteral("/"));
    EXPECT_EQ(router.screen(), QStringLiteral("LoginScreen"));

    router.go(QStringLiteral("/home"));
    EXPECT_EQ(router.location(), QStringLiteral("/")) << "signed out, every location leads to /";

    // No navigation is requested here: the state change alone must move the router from / to
    // /home.
    h.signIn();
    EXPECT_EQ(router.location(), QStringLiteral("/home"));
    // With a signed-in state an unknown location resolves to /home, which is also where the router
    // already stands.
    router.go(QStringLiteral("/nowhere"));
    EXPECT_EQ(router.location(), QStringLiteral("/home"));

    test::waitFor(h.app->auth().signOut());
    EXPECT_EQ(router.location(), QStringLiteral("/"));
}

} // namespace
} // namespace quillora::test

namespace quillora::test {
namespace {

// Records toasts; the gate shows nothing else.
class ToastRecorder final : public Overlays {
public:
    struct Toast {
        QString message;
        AppToastTone tone;
    };
    QList<Toast> toasts;

    // The action is dropped; text and tone are enough for the checks below.
    void showToast(const QString &message, AppToastTone tone, ToastAction) override
    {
        toasts.append({message, tone});
    }
    // Modals, confirmations and menus answer at once as if dismissed, so code awaiting them does
    // not stall. The co_return is also what makes each body a coroutine that yields a finished
    // task.
    QCoro::Task<std::optional<QVariant>> open(ModalRequest) override { co_return std::nullopt; }
    QCoro::Task<bool> confirm(ConfirmRequest) override { co_return false; }
    QCoro::Task<std::optional<QVariant>> showContextMenu(QPointF, QList<MenuEntry>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> showDesktopActionMenu(QList<DesktopActionMenuItem>, QPointF, bool,
                                        QList<MenuEntry>) override
    {
        co_return;
    }
};

TEST(WorkspaceOnboardingGate, AFailedRestoreShowsItsErrorOnceAndTheGateListsThePendingWorkspaces)
{
    RootHarness h;
    // Only a workspace pending deletion: the account has no usable workspace.
    h.authState.memberships.clear();
    // The last argument marks the workspace as pending deletion. The membership added next ties it
    // to the account, so the gate has something to list although the account has nothing to open.
    h.authState.addWorkspace(QStringLiteral("w9"), QStringLiteral("Старое"), true);
    h.authState.addMembership(h.ann, QStringLiteral("w9"), QStringLiteral("owner"));
    h.app->start();
    ASSERT_TRUE(runUntil([&] { return h.status() == AuthStatus::Unauthenticated; }));
    test::waitFor(h.app->auth().signInWithPassword(QString::fromLatin1(RootHarness::kEmail),
                                                   QString::fromUtf8(RootHarness::kPassword)));
    ASSERT_EQ(h.status(), AuthStatus::WorkspaceMissing);
    EXPECT_EQ(h.app->router().location(), QStringLiteral("/workspace"));
    EXPECT_FALSE(h.app->sessionStarted()) << "nothing starts without a workspace";

    // The recorder and the counter are declared before the gate, which holds on to both, so they
    // are destroyed after it.
    ToastRecorder overlays;
    int creates = 0;
    WorkspaceOnboarding gate(h.app->auth(), h.app->workspaces(), [&] { ++creates; }, &overlays, h.clock);
    EXPECT_EQ(gate.pendingWorkspaceIds(), QStringList{QStringLiteral("w9")});
    gate.create();
    EXPECT_EQ(creates, 1);

    // The failure is armed before restore() is called, otherwise the request could reach the
    // server and succeed.
    h.server.failNext(QStringLiteral("/v1/workspaces/w9/restore"), 500);
    gate.restore(QStringLiteral("w9"));
    // Both conditions are needed: the toast proves the error was reported, and the empty busy id
    // proves the gate has released the workspace again.
    ASSERT_TRUE(runUntil([&] { return !overlays.toasts.isEmpty() && gate.busyWorkspaceId().isEmpty(); }));
    // Pending events run before the count, so a second toast queued behind the first would be
    // caught by the size check.
    drainEventLoop();
    ASSERT_EQ(overlays.toasts.size(), 1);
    EXPECT_EQ(overlays.toasts.first().tone, AppToastTone::Failure);
    gate.dispose();
}

} // namespace
} // namespace quillora::test
