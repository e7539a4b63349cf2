#pragma once
// The sign-in state that the whole interface follows. Text forms name the state, the session's
// expiry and the workspace, never the token.

#include "features/auth/domain/session.h"
#include "features/auth/domain/session_context.h"
#include "features/auth/domain/workspace_membership.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <ostream>
#include <variant>

namespace quillora {

// The stored session is being confirmed (the initial state).
struct AuthUnknown {
    bool operator==(const AuthUnknown &) const = default;
};

// No session.
struct Unauthenticated {
    bool operator==(const Unauthenticated &) const = default;
};

struct Authenticated {
    Session session;
    std::optional<SessionContext> context;

    Authenticated withContext(SessionContext next) const { return {session, std::move(next)}; }
    bool operator==(const Authenticated &) const = default;
};

// Signed in, but without an active workspace; `pendingMemberships` are those whose workspace is
// pending deletion (possibly none).
struct WorkspaceMissing {
    Session session;
    QList<WorkspaceMembership> pendingMemberships;

    bool operator==(const WorkspaceMissing &) const = default;
};

using AuthState = std::variant<AuthUnknown, Unauthenticated, Authenticated, WorkspaceMissing>;

// The state's kind, for bindings and routing tables.
class AuthStatusNames {
    Q_GADGET
public:
    enum class AuthStatus { Unknown, Unauthenticated, Authenticated, WorkspaceMissing };
    Q_ENUM(AuthStatus)
};
using AuthStatus = AuthStatusNames::AuthStatus;

AuthStatus statusOf(const AuthState &state);
// The session of a signed-in state; none for AuthUnknown and Unauthenticated.
const Session *sessionOf(const AuthState &state);
// The context of an Authenticated state that has one.
const SessionContext *contextOf(const AuthState &state);

// "AuthUnknown", "Unauthenticated", "Authenticated(Session(expiresAt: ...), workspace: w1)",
// "WorkspaceMissing(Session(expiresAt: ...), pending: 2)".
QString describe(const AuthState &state);

void PrintTo(const AuthUnknown &, std::ostream *out);
void PrintTo(const Unauthenticated &, std::ostream *out);
void PrintTo(const Authenticated &state, std::ostream *out);
void PrintTo(const WorkspaceMissing &state, std::ostream *out);

} // namespace quillora
