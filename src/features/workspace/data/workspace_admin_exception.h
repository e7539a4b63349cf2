#pragma once
// Failures of member administration: a Russian text for the person, the server's error code
// (or a local one) and a technical detail for diagnostics, which never quotes a reply body.

#include "core/util/coded_exception.h"
#include "features/workspace/domain/workspace_member.h"

#include <QString>

#include <optional>

namespace quillora {

// "WorkspaceAdminException(<code>): <message>".
class WorkspaceAdminException : public CodedException {
public:
    WorkspaceAdminException(QString message, std::optional<QString> code = std::nullopt,
                            std::optional<QString> detail = std::nullopt);
};

// HTTP 401: "Сессия истекла", "invalid_session", "HTTP 401".
class WorkspaceSessionInvalidException : public WorkspaceAdminException {
public:
    WorkspaceSessionInvalidException();
};

// HTTP 403 "workspace_access_revoked": "Доступ к рабочему пространству закрыт".
class WorkspaceAccessRevokedException : public WorkspaceAdminException {
public:
    WorkspaceAccessRevokedException();
};

// HTTP 409 "membership_version_conflict": "Участник изменился на другом устройстве", with the
// member as the server holds it now when the reply carried a readable one.
class WorkspaceMemberConflictException : public WorkspaceAdminException {
public:
    explicit WorkspaceMemberConflictException(std::optional<WorkspaceMember> currentMember);

    const std::optional<WorkspaceMember> &currentMember() const { return m_currentMember; }

private:
    std::optional<WorkspaceMember> m_currentMember;
};

} // namespace quillora
