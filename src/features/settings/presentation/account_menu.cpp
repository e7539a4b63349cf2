/*
 * Runs the account menu as a chain of coroutines: the chosen entry either starts a sign-out or
 * leads into the deletion flow, which asks for confirmation and, if the server demands it, a
 * password. Each dialog or request suspends the flow, and this object may be destroyed meanwhile,
 * so members are touched after a wait only once a guarded pointer has been checked.
 */
#include "features/settings/presentation/account_menu.h"

#include "core/async/spawn.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/data/credentials_exception.h"
#include "features/auth/domain/auth_state.h"
#include "ui/kit/overlays.h"

#include <QPointer>

namespace quillora {

namespace {

constexpr int kSignOutGlyph = 0xE10E; // log-out
constexpr int kDeleteGlyph = 0xE18E;  // trash-2
const QString kReauthenticate = QStringLiteral("reauthentication_required");

} // namespace

QString passwordPromptSource()
{
    return QStringLiteral("qrc:/Quillora/features/settings/presentation/PasswordPrompt.qml");
}

AccountMenu::AccountMenu(AuthRepository &auth, Overlays &overlays, QObject *parent)
    : QObject(parent), m_auth(auth), m_overlays(overlays)
{
}

QCoro::Task<> AccountMenu::openMenu(QPointF anchor)
{
    QList<MenuEntry> entries = {
        MenuEntry::item(QStringLiteral("logout"), account_menu_texts::kSignOut, kSignOutGlyph,
                        true),
        MenuEntry::item(QStringLiteral("delete"), account_menu_texts::kDelete, kDeleteGlyph,
                        true),
    };
    // Becomes null if the menu object is destroyed during the wait. It has to be tested before
    // m_disposed, which is itself a member.
    QPointer self(this);
    const std::optional<QVariant> chosen =
        co_await m_overlays.showContextMenu(anchor, std::move(entries));
    if (!self || m_disposed || !chosen)
        co_return;
    // These ids must match the ones given to the entries above; an answer with another id does
    // nothing.
    if (chosen->toString() == QLatin1String("logout")) {
        spawn(m_auth.signOut(), "sign out");
    } else if (chosen->toString() == QLatin1String("delete")) {
        co_await deleteAccount();
    }
}

void AccountMenu::requestMenu(double x, double y)
{
    spawn(openMenu(QPointF(x, y)), "account menu");
}

QCoro::Task<bool> AccountMenu::confirmed()
{
    ConfirmRequest request;
    request.title = account_menu_texts::kConfirmTitle;
    request.message = account_menu_texts::kConfirmText;
    request.confirmLabel = QStringLiteral("Удалить");
    request.cancelLabel = QStringLiteral("Отмена");
    request.destructive = true;
    co_return co_await m_overlays.confirm(std::move(request));
}

QCoro::Task<std::optional<QString>> AccountMenu::askForPassword()
{
    ModalRequest request;
    request.source = QUrl(passwordPromptSource());
    const std::optional<QVariant> answer = co_await m_overlays.open(std::move(request));
    // A dismissed prompt, an answer that is not text and an empty password all count as a cancel.
    if (!answer || !answer->canConvert<QString>())
        co_return std::nullopt;
    const QString password = answer->toString();
    if (password.isEmpty())
        co_return std::nullopt;
    co_return password;
}

QCoro::Task<> AccountMenu::deleteAccount()
{
    // The toasts go to the window's overlays, taken before any dialog opens.
    Overlays *overlays = &m_overlays;
    // Copied into the coroutine's frame so that the later steps can reach the repository without
    // going through this object.
    AuthRepository *auth = &m_auth;
    QPointer self(this);
    const bool yes = co_await confirmed();
    if (!self || !yes)
        co_return;
    try {
        co_await auth->deleteAccount();
        co_return;
    } catch (const CredentialsException &error) {
        // Only the demand for a fresh sign-in gets past this handler to the password step; other
        // refusals show their message and end here.
        if (error.code() != kReauthenticate) {
            overlays->showToast(error.message(), AppToastTone::Failure);
            co_return;
        }
    } catch (const std::exception &) {
        co_return;
    }
    if (!self || m_disposed)
        co_return;
    const std::optional<QString> password = co_await askForPassword();
    if (!self || !password)
        co_return;
    // Read after the prompt, so the e-mail is that of the session at this moment. Without a
    // session or an e-mail the sign-in is tried with an empty one.
    const SessionContext *context = contextOf(auth->state());
    const QString email = context ? context->user.email.value_or(QString()) : QString();
    try {
        // A failed sign-in throws past the second deletion. There is no loop, so another demand
        // for reauthentication ends as an ordinary failure toast.
        co_await auth->signInWithPassword(email, *password);
        co_await auth->deleteAccount();
    } catch (const CredentialsException &error) {
        overlays->showToast(error.message(), AppToastTone::Failure);
    } catch (const std::exception &) {
    }
}

} // namespace quillora

#include "moc_account_menu.cpp"
