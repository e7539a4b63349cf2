/*
 * Builds the profile failures so that a handler can choose by type and still find a text for the
 * person in each. The subclasses for known situations fix text and code and leave the detail
 * empty; ProfileRejectedException fixes the text alone.
 */
#include "features/users/data/profile_exception.h"

namespace quillora {

// The base class is initialised first, so the what() text is built from `message` before m_message
// moves it away. Swapping the two uses would leave what() without the text.
ProfileException::ProfileException(QString message, std::optional<QString> code,
                                   std::optional<QString> detail)
    : std::runtime_error(QStringLiteral("ProfileException(%1)").arg(message).toStdString()),
      m_message(std::move(message)), m_code(std::move(code)), m_detail(std::move(detail))
{
}

ProfileSessionInvalidException::ProfileSessionInvalidException()
    : ProfileException(QStringLiteral("Сессия истекла. Войдите снова."),
                       QStringLiteral("invalid_session"))
{
}

ProfileUnchangedException::ProfileUnchangedException()
    : ProfileException(QStringLiteral("Ничего не изменилось."),
                       QStringLiteral("profile_unchanged"))
{
}

ProfileVersionConflictException::ProfileVersionConflictException()
    : ProfileException(
          QStringLiteral("Профиль изменился. Обновили — проверьте и сохраните ещё раз."),
          QStringLiteral("profile_version_conflict"))
{
}

ProfileAvatarUnavailableException::ProfileAvatarUnavailableException()
    : ProfileException(QStringLiteral("Не удалось применить фото. Попробуйте загрузить снова."),
                       QStringLiteral("profile_avatar_unavailable"))
{
}

// The code stays none when the reply had none, so a handler must not count on it. The detail names
// the request, for example "PATCH /v1/profile answered 400".
ProfileRejectedException::ProfileRejectedException(std::optional<QString> code, QString detail)
    : ProfileException(QStringLiteral("Проверьте поля и попробуйте ещё раз."), std::move(code),
                       std::move(detail))
{
}

} // namespace quillora
