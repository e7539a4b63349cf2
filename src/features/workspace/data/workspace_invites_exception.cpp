/*
 * Builds the invite failures: the base takes its parts from the caller, while the three subclasses
 * fix text, code and detail for one answer each and carry no wait. Each of the three has a code,
 * so code() tells them from a failure without a server verdict.
 */
#include "features/workspace/data/workspace_invites_exception.h"

namespace quillora {

// The base is initialised first, so message and code are read for what() before they are moved
// into the members. Without a code, what() starts with "WorkspaceInvitesException(null): ".
WorkspaceInvitesException::WorkspaceInvitesException(QString message, std::optional<QString> code,
                                                     std::optional<Duration> retryAfter,
                                                     QString detail)
    : std::runtime_error(QStringLiteral("WorkspaceInvitesException(%1): %2")
                             .arg(code.value_or(QStringLiteral("null")), message)
                             .toStdString()),
      m_message(std::move(message)), m_code(std::move(code)), m_retryAfter(retryAfter),
      m_detail(std::move(detail))
{
}

InvitesSessionInvalidException::InvitesSessionInvalidException()
    : WorkspaceInvitesException(QStringLiteral("Сессия истекла"), QStringLiteral("invalid_session"),
                                std::nullopt, QStringLiteral("HTTP 401"))
{
}

InviteInvalidException::InviteInvalidException()
    : WorkspaceInvitesException(QStringLiteral("Ссылка недействительна"),
                                QStringLiteral("invite_invalid"), std::nullopt,
                                QStringLiteral("HTTP 404"))
{
}

InviteMembershipDisabledException::InviteMembershipDisabledException()
    : WorkspaceInvitesException(QStringLiteral("Доступ к этому пространству закрыт"),
                                QStringLiteral("invite_membership_disabled"), std::nullopt,
                                QStringLiteral("HTTP 403"))
{
}

} // namespace quillora
