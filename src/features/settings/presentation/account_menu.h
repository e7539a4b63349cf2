#pragma once
// The account menu of the settings header: "Выйти" starts the sign-out without waiting for it;
// "Удалить аккаунт" runs the deletion: a confirmation, the deletion, and, when the server wants
// a fresh sign-in first, one password prompt, a sign-in with the session's e-mail and the
// password as typed, and the deletion again. A refusal shows its message as a failure toast; a
// cancel ends silently; the password is asked for once at most.
//
// The password lives only in the prompt and in this flow's call: never in a log, a toast or an
// exception's text shown here.

#include <QCoroTask>
#include <QObject>
#include <QPointF>

#include <optional>

namespace quillora {

class AuthRepository;
class Overlays;

namespace account_menu_texts {
inline const QString kSignOut = QStringLiteral("Выйти");
inline const QString kDelete = QStringLiteral("Удалить аккаунт");
inline const QString kConfirmTitle = QStringLiteral("Удалить аккаунт?");
inline const QString kConfirmText =
    QStringLiteral("Ваш профиль и доступ к Quillora будут удалены. Ранее отправленные сообщения "
                   "останутся в истории переписки.");
} // namespace account_menu_texts

QString passwordPromptSource();

class AccountMenu : public QObject {
    Q_OBJECT
public:
    AccountMenu(AuthRepository &auth, Overlays &overlays, QObject *parent = nullptr);

    // Opens the two entries at `anchor` (window coordinates: the button's bottom-right corner)
    // and acts on the chosen one; completes when the menu and any deletion have ended.
    QCoro::Task<> openMenu(QPointF anchor);
    Q_INVOKABLE void requestMenu(double x, double y);
    // The deletion, from its confirmation on.
    QCoro::Task<> deleteAccount();

    // The button went: a flow still running asks nothing more.
    void dispose() { m_disposed = true; }

private:
    QCoro::Task<bool> confirmed();
    QCoro::Task<std::optional<QString>> askForPassword();

    AuthRepository &m_auth;
    Overlays &m_overlays;
    bool m_disposed = false;
};

} // namespace quillora
