/*
 * Checks three password inputs as they change and runs one password change at a time. The rules
 * and messages are computed from the input texts on each read, so the changed signal is what keeps
 * the view up to date. submit copies the texts into the change coroutine, which either reports a
 * failure and leaves the inputs filled, or clears them and asks for the screen to close.
 */
#include "features/auth/presentation/change_password_view_model.h"

#include "core/async/spawn.h"
#include "ui/kit/overlays.h"
#include "features/auth/data/credentials_exception.h"
#include "features/auth/presentation/auth_actions.h"
#include "features/auth/presentation/login_view_model.h"

#include <QPointer>

namespace quillora {

ChangePasswordViewModel::ChangePasswordViewModel(AuthActions &actions, Overlays &overlays,
                                                 QObject *parent)
    : QObject(parent), m_actions(actions), m_overlays(overlays)
{
    // Holds the last seen text, so that a report without a text change, such as a caret move, does
    // not take the wrong-password message away.
    auto lastCurrent = std::make_shared<QString>();
    connect(&m_current, &TextEditingController::changed, this, [this, lastCurrent] {
        if (m_current.text() == *lastCurrent)
            return;
        *lastCurrent = m_current.text();
        // Only the refusal of the old password is tied to this field; the general error stays
        // until the next submit.
        m_wrongCurrent = false;
        emit changed();
    });
    connect(&m_new, &TextEditingController::changed, this, &ChangePasswordViewModel::changed);
    connect(&m_repeat, &TextEditingController::changed, this, &ChangePasswordViewModel::changed);
}

ChangePasswordViewModel::~ChangePasswordViewModel()
{
    dispose();
}

// The current password needs just one character, because the minimum of 10 applies to new
// passwords only. A new one of 9 characters is refused, one of 10 or 1024 passes.
bool ChangePasswordViewModel::ready() const
{
    const qsizetype current = m_current.text().size();
    const qsizetype fresh = m_new.text().size();
    return !m_busy && current >= 1 && current <= kMaxPasswordLength
           && fresh >= kMinNewPasswordLength && fresh <= kMaxPasswordLength
           && m_new.text() != m_current.text() && m_repeat.text() == m_new.text();
}

QString ChangePasswordViewModel::submitLabel() const
{
    return m_busy ? QStringLiteral("Меняем…") : QStringLiteral("Сменить пароль");
}

QString ChangePasswordViewModel::currentMessage() const
{
    if (m_wrongCurrent)
        return QStringLiteral("Неверный пароль");
    if (m_current.text().size() > kMaxPasswordLength)
        return QStringLiteral("Не длиннее 1024 символов");
    return {};
}

// An empty field gets no message although ready() is false, so an untouched form shows no
// complaint.
QString ChangePasswordViewModel::newMessage() const
{
    const QString fresh = m_new.text();
    if (fresh.isEmpty())
        return {};
    if (fresh.size() < kMinNewPasswordLength)
        return QStringLiteral("Не короче 10 символов");
    if (fresh.size() > kMaxPasswordLength)
        return QStringLiteral("Не длиннее 1024 символов");
    if (fresh == m_current.text())
        return QStringLiteral("Этот пароль у вас уже стоит");
    return {};
}

// Compares from the first character on: "a" against "abcdefghij" already shows the mismatch.
QString ChangePasswordViewModel::repeatMessage() const
{
    if (!m_repeat.text().isEmpty() && m_repeat.text() != m_new.text())
        return QStringLiteral("Пароли не совпадают");
    return {};
}

void ChangePasswordViewModel::setInDetailPane(bool inside)
{
    if (m_inDetailPane == inside)
        return;
    m_inDetailPane = inside;
    emit changed();
}

void ChangePasswordViewModel::submit()
{
    if (m_disposed || !ready())
        return;
    // Set before the coroutine starts: ready() is false from here on, which stops a second submit
    // during the change.
    m_busy = true;
    m_error.clear();
    m_wrongCurrent = false;
    emit changed();
    spawn(change(m_current.text(), m_new.text()), "password change");
}

QCoro::Task<> ChangePasswordViewModel::change(QString currentPassword, QString newPassword)
{
    // The view model can be destroyed during the await, so each path after it tests this pointer
    // before touching a member.
    QPointer self(this);
    try {
        co_await m_actions.changePassword(std::move(currentPassword), std::move(newPassword));
    } catch (const CredentialsException &failure) {
        if (!self || m_disposed)
            co_return;
        m_busy = false;
        // This code belongs under the current-password field; other refusals go to the general
        // error box.
        if (failure.code() == QStringLiteral("invalid_credentials"))
            m_wrongCurrent = true;
        else
            m_error = failure.message();
        emit changed();
        co_return;
    } catch (const std::exception &) {
        // Not a refusal the server explained: still free the button and say so.
        if (!self || m_disposed)
            co_return;
        m_busy = false;
        m_error = QStringLiteral("Что-то пошло не так");
        emit changed();
        co_return;
    }
    if (!self || m_disposed)
        co_return;
    // The button is free again and the passwords are gone before the screen goes.
    m_busy = false;
    clearInputs();
    emit changed();
    m_overlays.showToast(QStringLiteral("Пароль изменён. Другие устройства вышли из аккаунта."),
                         AppToastTone::Success);
    // Emitted last, as a slot may take the screen down and nothing here uses the object
    // afterwards.
    emit closeRequested();
}

void ChangePasswordViewModel::clearInputs()
{
    m_current.clear();
    m_new.clear();
    m_repeat.clear();
}

// Runs its body once, so the destructor may follow an earlier call. The flag then blocks submit
// and late results.
void ChangePasswordViewModel::dispose()
{
    if (m_disposed)
        return;
    clearInputs();
    m_disposed = true;
}

} // namespace quillora

#include "moc_change_password_view_model.cpp"
