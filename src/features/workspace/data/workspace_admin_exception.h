#pragma once
// Failures of member administration: a Russian text for the person, the server's error code
// (or a local one) and a technical detail for diagnostics, which never quotes a reply body.

#include "features/workspace/domain/workspace_member.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace quillora {

class WorkspaceAdminException : public std::runtime_error {
public:
    WorkspaceAdminException(QString message, std::optional<QString> code = std::nullopt,
                            std::optional<QString> detail = std::nullopt);

    const QString &message() const { return m_message; }
    const std::optional<QString> &code() const { return m_code; }
    const std::optional<QString> &detail() const { return m_detail; }
    // "WorkspaceAdminException(<code>): <message>" ("null" without a code); also what().
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString m_message;
    std::optional<QString> m_code;
    std::optional<QString> m_detail;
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
