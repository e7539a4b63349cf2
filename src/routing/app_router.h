#pragma once
// The router: the current location, kept on the one that fits the sign-in state. It re-runs
// its redirect whenever the sign-in state notifies, follows at most 5 redirects in a row, and
// sends a location it cannot resolve to the home location of the present state. QML shows the
// page of the current location.

#include "routing/app_route.h"

#include <QObject>
#include <QStringList>


namespace quillora {

class AuthRepository;

class AppRouter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QString routeName READ routeName NOTIFY locationChanged)
    Q_PROPERTY(QString screen READ screen NOTIFY locationChanged)
    Q_PROPERTY(QString page READ page NOTIFY locationChanged)
public:
    static constexpr int kRedirectLimit = 5;

    explicit AppRouter(AuthRepository &auth, QObject *parent = nullptr);

    const QString &location() const { return m_stack.constLast(); }
    QString routeName() const;
    QString screen() const;
    QString page() const;
    const QStringList &stack() const { return m_stack; }

    // Replaces the stack with `path`, redirected as the state wants.
    Q_INVOKABLE void go(const QString &path);
    // Puts `path` on top of the stack (the creation page above the onboarding gate).
    Q_INVOKABLE void push(const QString &path);
    Q_INVOKABLE void pop();
    // Runs the redirect again on the current location.
    void refresh();
    void dispose();

signals:
    void locationChanged();

private:
    QString resolve(const QString &path) const;
    void setStack(QStringList stack);

    AuthRepository &m_auth;
    QStringList m_stack{routes::kLogin}; // the toolkit's default location
    QMetaObject::Connection m_authConnection;
};

} // namespace quillora
