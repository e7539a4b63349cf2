#pragma once
// WorkspaceAdminApi over the HTTP transport, bounded to 20 s per request. Requests carry the
// contract header, the bearer token and "Accept: application/json" (commands also
// "Content-Type: application/json"); the workspace header is the scoped client's job. The
// member id is one percent-encoded path segment.
//
// Before its status is looked at, every reply is checked for 401 (invalid session) and for 403
// "workspace_access_revoked"; commands turn 409 "membership_version_conflict" into a conflict
// carrying the server's current member. Other refusals get the text of their code, or the
// call's own text, and the detail "<label> failed with HTTP <status> (<code>)" without the
// reply body, which may carry personal data.

#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/workspace/data/workspace_admin_api.h"

#include <QUrl>

namespace quillora {

class HttpWorkspaceAdminApi final : public WorkspaceAdminApi {
public:
    HttpWorkspaceAdminApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    QCoro::Task<WorkspaceMemberPage> list(WorkspaceMemberFilter filter, QString query,
                                          QString token,
                                          std::optional<QString> cursor = std::nullopt) override;
    QCoro::Task<WorkspaceMember> setRole(QString commandId, qint64 expectedVersion,
                                         QString memberId, WorkspaceRole role,
                                         QString token) override;
    QCoro::Task<WorkspaceMember> setStatus(QString commandId, qint64 expectedVersion,
                                           QString memberId, WorkspaceMemberStatus status,
                                           QString token) override;

    // The text of a server error code of these endpoints, or none.
    static std::optional<QString> messageFor(const QString &code);

private:
    QCoro::Task<WorkspaceMember> command(QString action, QString wireValue, QString commandId,
                                         qint64 expectedVersion, QString memberId, QString token,
                                         QString fallbackText);

    QUrl m_baseUrl;
    HttpClient &m_client;
    Clock &m_clock;
};

} // namespace quillora
