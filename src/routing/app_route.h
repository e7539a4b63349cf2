#pragma once
// The top-level locations of the application and the redirect rule that keeps the person on the
// one that fits the sign-in state. Pure functions, so the rule is tested as a table.

#include "features/auth/domain/auth_state.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillora {

struct AppRoute {
    QString path;
    QString name;
    // The screen type the page shows, and the QML document that draws it. Screens that have
    // not landed yet show the placeholder page under their own type name.
    QString screen;
    QString page;
};

namespace routes {
inline const QString kStarting = QStringLiteral("/starting");
inline const QString kLogin = QStringLiteral("/");
inline const QString kHome = QStringLiteral("/home");
inline const QString kWorkspace = QStringLiteral("/workspace");
inline const QString kWorkspaceCreate = QStringLiteral("/workspace/create");
} // namespace routes

// The routes in their order: "/starting", "/", "/home", "/workspace", "/workspace/create".
const QList<AppRoute> &appRoutes();
// The route of a path; none for a location that cannot be resolved.
std::optional<AppRoute> routeFor(const QString &path);

// "/workspace" or any path below it.
bool isUnderWorkspace(const QString &path);
// Where the present state sends a location: none when it may stay.
std::optional<QString> redirectFor(AuthStatus status, const QString &path);
// The location a routing failure falls back to in that state.
QString homeLocationFor(AuthStatus status);

} // namespace quillora
