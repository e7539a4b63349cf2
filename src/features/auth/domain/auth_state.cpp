/*
 * Answers questions about an AuthState and renders it as text. statusOf() and describe() visit it
 * with one lambda for each alternative, so a new alternative does not compile until both handle
 * it, while sessionOf() and contextOf() would quietly give null for it. The text of the signed-in
 * states comes from describe(), which relies on Session::toString() to leave the token out.
 */
#include "features/auth/domain/auth_state.h"

namespace quillora {

namespace {
// Joins several lambdas into one callable. The using line brings their call operators into one
// overload set, from which std::visit picks by the type of the alternative.
template<typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template<typename... F>
Overloaded(F...) -> Overloaded<F...>;
} // namespace

AuthStatus statusOf(const AuthState &state)
{
    return std::visit(Overloaded{
                          [](const AuthUnknown &) { return AuthStatus::Unknown; },
                          [](const Unauthenticated &) { return AuthStatus::Unauthenticated; },
                          [](const Authenticated &) { return AuthStatus::Authenticated; },
                          [](const WorkspaceMissing &) { return AuthStatus::WorkspaceMissing; },
                      },
                      state);
}

// The pointer leads into `state` and dangles once that state is destroyed or replaced, so it must
// not be kept beyond it.
const Session *sessionOf(const AuthState &state)
{
    if (const auto *authenticated = std::get_if<Authenticated>(&state))
        return &authenticated->session;
    if (const auto *missing = std::get_if<WorkspaceMissing>(&state))
        return &missing->session;
    return nullptr;
}

// Null also for an Authenticated state that has no context, so null does not mean signed out.
const SessionContext *contextOf(const AuthState &state)
{
    const auto *authenticated = std::get_if<Authenticated>(&state);
    return authenticated && authenticated->context ? &*authenticated->context : nullptr;
}

QString describe(const AuthState &state)
{
    return std::visit(
        Overloaded{
            [](const AuthUnknown &) { return QStringLiteral("AuthUnknown"); },
            [](const Unauthenticated &) { return QStringLiteral("Unauthenticated"); },
            [](const Authenticated &value) {
                // The two-argument arg() fills both places in one pass, so a "%2" inside the first
                // text would stay as it is.
                return QStringLiteral("Authenticated(%1, workspace: %2)")
                    .arg(value.session.toString(),
                         value.context ? value.context->workspace.id : QStringLiteral("none"));
            },
            [](const WorkspaceMissing &value) {
                return QStringLiteral("WorkspaceMissing(%1, pending: %2)")
                    .arg(value.session.toString())
                    .arg(value.pendingMemberships.size());
            },
        },
        state);
}

void PrintTo(const AuthUnknown &, std::ostream *out)
{
    *out << "AuthUnknown";
}

void PrintTo(const Unauthenticated &, std::ostream *out)
{
    *out << "Unauthenticated";
}

void PrintTo(const Authenticated &state, std::ostream *out)
{
    *out << describe(AuthState(state)).toStdString();
}

void PrintTo(const WorkspaceMissing &state, std::ostream *out)
{
    *out << describe(AuthState(state)).toStdString();
}

} // namespace quillora

#include "moc_auth_state.cpp"
