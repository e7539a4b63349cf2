/*
 * Holds what a profile card shows about one person, beginning with whatever the caller already
 * knew. `start` launches a single reread through the directory, whose outcome replaces the person,
 * clears them as gone or records an error beside the old data. The text getters then derive their
 * wording from those fields.
 */
#include "features/users/presentation/user_profile_card_model.h"

#include "core/async/spawn.h"
#include "features/users/data/user_directory_store.h"
#include "features/users/data/users_api_exception.h"

namespace quillora {

UserProfileCardModel::UserProfileCardModel(UserDirectoryStore &directory, Clock &clock,
                                           QString userId, std::optional<WorkspaceUser> user,
                                           bool canMessage, QObject *parent)
    : QObject(parent), m_directory(&directory), m_clock(clock), m_userId(std::move(userId)),
      m_user(std::move(user)), m_canMessage(canMessage)
{
}

void UserProfileCardModel::start()
{
    if (m_requested)
        return;
    m_requested = true;
    spawn(read(), "profile card read");
}

void UserProfileCardModel::close()
{
    m_closed = true;
}

QCoro::Task<> UserProfileCardModel::read()
{
    // The model can be deleted while the reread is awaited, so this guard must be checked before
    // any member is touched afterwards.
    QPointer self(this);
    std::optional<WorkspaceUser> found;
    std::optional<QString> failure;
    if (!m_directory) {
        // An empty message still counts as a failure, and `unavailableText` then falls back to its
        // general wording.
        failure = QString();
    } else {
        try {
            found = co_await m_directory->reread(m_userId);
        } catch (const UsersApiException &error) {
            failure = error.message();
        }
    }
    if (!self || m_closed)
        co_return;
    m_loading = false;
    if (failure) {
        m_error = *failure;
    } else if (found) {
        m_user = std::move(found);
    } else {
        m_gone = true;
        // Only an answer without a person drops the earlier data; a failure keeps it, which is
        // when `staleNote` appears.
        m_user.reset();
    }
    emit changed();
}

UserRow UserProfileCardModel::row() const
{
    return m_user ? UserRowView(*m_user).row(m_clock.now()) : UserRow{};
}

QString UserProfileCardModel::unavailableText() const
{
    // Checked first, since a person who is gone is a final answer and not a failed load.
    if (m_gone)
        return QStringLiteral("Этого человека больше нет в рабочем пространстве");
    if (m_loading)
        return QStringLiteral("Загружаем…");
    if (m_error && !m_error->isEmpty())
        return *m_error;
    return QStringLiteral("Не удалось загрузить профиль");
}

QString UserProfileCardModel::staleNote() const
{
    return m_user && m_error ? QStringLiteral("Показываем последнее, что знаем — обновить не удалось.")
                             : QString();
}

} // namespace quillora

#include "moc_user_profile_card_model.cpp"
