/*
 * Formats the what() text of a chats failure and gives the expired-session failure its fixed text
 * and detail.
 */
#include "features/chats/data/chats_api_exception.h"

namespace quillora {

namespace {

std::string textForm(const QString &message, const std::optional<QString> &detail)
{
    QString text = QStringLiteral("ChatsApiException: ") + message;
    if (detail)
        text += QStringLiteral(" (") + *detail + QLatin1Char(')');
    return text.toStdString();
}

} // namespace

// The base is initialised before the members, so textForm() still reads the whole message and
// detail; the moves that empty them come after.
ChatsApiException::ChatsApiException(QString message, std::optional<QString> detail,
                                     std::optional<QString> code)
    : std::runtime_error(textForm(message, detail)), m_message(std::move(message)),
      m_detail(std::move(detail)), m_code(std::move(code))
{
}

ChatsSessionInvalidException::ChatsSessionInvalidException()
    : ChatsApiException(QStringLiteral("Сессия истекла"),
                        QStringLiteral("invalid_session (HTTP 401)"))
{
}

} // namespace quillora
