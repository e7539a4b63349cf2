#pragma once
// WorkspacesApi over the HTTP transport: one JSON exchange per call, bounded to 20 s, with the
// contract header, the bearer token, "Content-Type: application/json" and "Accept:
// application/json" (the workspace header is the scoped client's job). The workspace id is one
// percent-encoded path segment. Failure details name the path and the status, never the reply
// body.

#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/workspace/data/workspaces_api.h"

#include <QUrl>

namespace quillora {

class HttpWorkspacesApi final : public WorkspacesApi {
public:
    HttpWorkspacesApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    QCoro::Task<std::optional<CreatedWorkspace>> create(QString commandId, QString name,
                                                        QString token) override;
    QCoro::Task<WorkspaceLifecycle> deleteWorkspace(QString commandId, QString token,
                                                    QString workspaceId) override;
    QCoro::Task<WorkspaceLifecycle> restore(QString commandId, QString token,
                                            QString workspaceId) override;

private:
    QCoro::Task<WorkspaceLifecycle> lifecycle(QByteArray method, QString pattern,
                                              QString commandId, QString token,
                                              QString workspaceId, QString fallbackText);
    QCoro::Task<HttpResponse> send(QByteArray method, QString path, Json body, QString token);

    QUrl m_baseUrl;
    HttpClient &m_client;
    Clock &m_clock;
};

} // namespace quillora
