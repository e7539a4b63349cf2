/*
 * Holds the table of screens and decides, from the sign-in status, which path may stay open and
 * where to go otherwise. A lookup finds a route by its path, while the redirect and the home
 * location work from the status alone, without consulting the table.
 */
#include "routing/app_route.h"

namespace quillora {

const QList<AppRoute> &appRoutes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<AppRoute> table = {
        {routes::kStarting, QStringLiteral("startup"), QStringLiteral("StartupScreen"),
         QStringLiteral("qrc:/Quillora/qml/StartupPage.qml")},
        {routes::kLogin, QStringLiteral("login"), QStringLiteral("LoginScreen"),
         QStringLiteral("qrc:/Quillora/qml/LoginPage.qml")},
        {routes::kHome, QStringLiteral("home"), QStringLiteral("HomeScreen"),
         QStringLiteral("qrc:/Quillora/features/home/presentation/HomeScreen.qml")},
        {routes::kWorkspace, QStringLiteral("workspace"), QStringLiteral("WorkspaceOnboarding"),
         QStringLiteral("qrc:/Quillora/features/workspace/presentation/WorkspaceOnboardingScreen.qml")},
        {routes::kWorkspaceCreate, QStringLiteral("workspace-create"),
         QStringLiteral("WorkspaceCreationScreen"),
         QStringLiteral("qrc:/Quillora/features/workspace/presentation/WorkspaceCreationScreen.qml")},
    };
    return table;
}

std::optional<AppRoute> routeFor(const QString &path)
{
    // Paths match exactly: one with an extra trailing slash finds nothing.
    for (const AppRoute &route : appRoutes()) {
        if (route.path == path)
            return route;
    }
    return std::nullopt;
}

bool isUnderWorkspace(const QString &path)
{
    // The slash keeps out paths that merely share the prefix: if the workspace path were /w, then
    // /w/a would match and /wx would not.
    return path == routes::kWorkspace || path.startsWith(routes::kWorkspace + QLatin1Char('/'));
}

// An empty result means stay. A path already suited to its status gives one, so following a
// redirect does not cause another.
std::optional<QString> redirectFor(AuthStatus status, const QString &path)
{
    switch (status) {
    case AuthStatus::Unknown:
        return path == routes::kStarting ? std::nullopt : std::optional(routes::kStarting);
    case AuthStatus::Unauthenticated:
        return path == routes::kLogin ? std::nullopt : std::optional(routes::kLogin);
    case AuthStatus::WorkspaceMissing:
        return isUnderWorkspace(path) ? std::nullopt : std::optional(routes::kWorkspace);
    case AuthStatus::Authenticated:
        // A signed-in session with a workspace is sent home from the whole onboarding branch, its
        // creation route included.
        if (path == routes::kLogin || path == routes::kStarting || isUnderWorkspace(path))
            return routes::kHome;
        return std::nullopt;
    }
    // Reached only by a value outside the enumerators, which is treated as signed out.
    return routes::kLogin;
}

QString homeLocationFor(AuthStatus status)
{
    switch (status) {
    case AuthStatus::WorkspaceMissing:
        return routes::kWorkspace;
    case AuthStatus::Authenticated:
        return routes::kHome;
    case AuthStatus::Unknown:
        return routes::kStarting;
    case AuthStatus::Unauthenticated:
        break;
    }
    return routes::kLogin;
}

} // namespace quillora
