/*
 * Holds the navigation stack and answers the QML properties by looking up the route of its top
 * entry. A path given to go() or push() first passes resolve(), which applies the redirect rule
 * for the current sign-in state; setStack() then stores the new stack and announces it. The stack
 * must never be empty, because location() reads its last entry unchecked.
 */
#include "routing/app_router.h"

#include "features/auth/data/auth_repository.h"

namespace quillora {

AppRouter::AppRouter(AuthRepository &auth, QObject *parent) : QObject(parent), m_auth(auth)
{
    m_authConnection = connect(&auth, &AuthRepository::changed, this, &AppRouter::refresh);
    m_stack = QStringList{resolve(routes::kLogin)};
}

QString AppRouter::routeName() const
{
    const auto route = routeFor(location());
    return route ? route->name : QString();
}

QString AppRouter::screen() const
{
    const auto route = routeFor(location());
    return route ? route->screen : QString();
}

QString AppRouter::page() const
{
    const auto route = routeFor(location());
    return route ? route->page : QString();
}

QString AppRouter::resolve(const QString &path) const
{
    const AuthStatus status = m_auth.status();
    QString current = path;
    for (int redirects = 0;; ++redirects) {
        const auto next = redirectFor(status, current);
        if (!next)
            break;
        // Five redirects are followed; if the rule still wants a sixth, the home location of the
        // state ends what could be an endless circle.
        if (redirects == kRedirectLimit)
            return homeLocationFor(status);
        current = *next;
    }
    if (!routeFor(current))
        return homeLocationFor(status);
    return current;
}

void AppRouter::go(const QString &path)
{
    setStack(QStringList{resolve(path)});
}

void AppRouter::push(const QString &path)
{
    const QString target = resolve(path);
    QStringList stack = m_stack;
    if (stack.constLast() != target)
        stack.append(target);
    setStack(std::move(stack));
}

void AppRouter::pop()
{
    // The bottom entry stays, so location() keeps something to read.
    if (m_stack.size() < 2)
        return;
    QStringList stack = m_stack;
    stack.removeLast();
    setStack(std::move(stack));
}

void AppRouter::refresh()
{
    // The top of the stack is matched again; pages below it stay only while it stays.
    const QString target = resolve(location());
    // Without this return an unchanged top would still lose the pages beneath it.
    if (target == location())
        return;
    setStack(QStringList{target});
}

void AppRouter::dispose()
{
    disconnect(m_authConnection);
}

void AppRouter::setStack(QStringList stack)
{
    if (stack == m_stack)
        return;
    m_stack = std::move(stack);
    emit locationChanged();
}

} // namespace quillora

#include "moc_app_router.cpp"
