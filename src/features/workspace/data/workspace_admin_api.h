#pragma once
// The member administration client: list the members of one status with a server-side search
// and paging, change a member's role, close or give back a member's access. Every failure is
// a WorkspaceAdminException (or one of its kinds); the client keeps no state between calls.

#include "features/workspace/data/workspace_admin_exception.h"
#include "features/workspace/domain/workspace_member.h"
#include "features/workspace/domain/workspace_member_enums.h"
#include "features/workspace/domain/workspace_member_page.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quillora {

inline constexpr int kWorkspaceMembersPageLimit = 50;
// The longest search text sent, in UTF-16 code units.
inline constexpr int kWorkspaceMembersQueryLimit = 100;

class WorkspaceAdminApi {
public:
    virtual ~WorkspaceAdminApi() = default;

    // GET /v1/workspace/members?status=<filter>&limit=50[&q=<query>][&cursor=<cursor>]. The
    // query is trimmed, left out when empty and cut to 100 code units.
    virtual QCoro::Task<WorkspaceMemberPage> list(WorkspaceMemberFilter filter, QString query,
                                                  QString token,
                                                  std::optional<QString> cursor = std::nullopt) = 0;
    // PUT /v1/workspace/members/{memberId}/role {"commandId", "expectedVersion", "role"}. Only
    // admin and member can be given; owner and unknown are refused before any request.
    virtual QCoro::Task<WorkspaceMember> setRole(QString commandId, qint64 expectedVersion,
                                                 QString memberId, WorkspaceRole role,
                                                 QString token) = 0;
    // PUT /v1/workspace/members/{memberId}/status {"commandId", "expectedVersion", "status"}.
    // Unknown is refused before any request.
    virtual QCoro::Task<WorkspaceMember> setStatus(QString commandId, qint64 expectedVersion,
                                                   QString memberId, WorkspaceMemberStatus status,
                                                   QString token) = 0;
};

} // namespace quillora
