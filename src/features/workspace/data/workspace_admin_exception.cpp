/*
 * Fills in the message, code and detail of the member administration failures. The three derived
 * kinds fix these values themselves, so throwing code cannot vary them, and WorkspaceAdminStore
 * tells the kinds apart by type rather than by code.
 */
#include "features/workspace/data/workspace_admin_exception.h"

namespace quillora {

WorkspaceAdminException::WorkspaceAdminException(QString message, std::optional<QString> code,
                                                 std::optional<QString> detail)
    : CodedException("WorkspaceAdminException", std::move(message), std::move(code),
                     std::move(detail))
{
}

// As the code is always set, the store counts this as a verdict and gives up the command id of the
// change that met it.
WorkspaceSessionInvalidException::WorkspaceSessionInvalidException()
    : WorkspaceAdminException(QStringLiteral("Сессия истекла"), QStringLiteral("invalid_session"),
                              QStringLiteral("HTTP 401"))
{
}

WorkspaceAccessRevokedException::WorkspaceAccessRevokedException()
    : WorkspaceAdminException(QStringLiteral("Доступ к рабочему пространству закрыт"),
                              QStringLiteral("workspace_access_revoked"),
                              QStringLiteral("HTTP 403"))
{
}

// The member may be absent; the store then shows only the message and leaves its list as it is.
WorkspaceMemberConflictException::WorkspaceMemberConflictException(
    std::optional<WorkspaceMember> currentMember)
    : WorkspaceAdminException(QStringLiteral("Участник изменился на другом устройстве"),
                              QStringLiteral("membership_version_conflict"),
                              QStringLiteral("HTTP 409")),
      m_currentMember(std::move(currentMember))
{
}

} // namespace quillora
