#pragma once
// Stamps the current workspace on requests to the server's own origin. The provider is asked on
// every send, so a workspace switch reaches the next request without re-wiring. A request to
// another origin (presigned storage, signed attachment locations) never gets the header, and a
// request that sets X-Workspace-Id itself keeps its own value.

#include "core/net/http_client.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

// The scheme, host and port of `url` (the scheme's default port written out when none is).
QUrl originOf(const QUrl &url);
// Scheme, host and port (the scheme's default port when none is written) are equal.
bool isSameOrigin(const QUrl &a, const QUrl &b);

class WorkspaceScopedClient final : public HttpClient {
public:
    using WorkspaceIdProvider = std::function<std::optional<QString>()>;

    // Owns `inner`; the own origin is that of `serverBaseUrl`.
    WorkspaceScopedClient(std::unique_ptr<HttpClient> inner, const QUrl &serverBaseUrl,
                          WorkspaceIdProvider workspaceId);
    // Decorates a client owned elsewhere.
    WorkspaceScopedClient(HttpClient &inner, const QUrl &serverBaseUrl,
                          WorkspaceIdProvider workspaceId);

    QCoro::Task<HttpResponse> send(HttpRequest request) override;
    QCoro::Task<HttpStreamedResponse> sendStreamed(HttpRequest request) override;
    // Closes the inner client.
    void close() override;

    HttpClient &inner() { return *m_inner; }
    const QUrl &origin() const { return m_origin; }

private:
    // Adds the workspace header when the request is for the own origin.
    void stamp(HttpRequest &request) const;

    std::unique_ptr<HttpClient> m_owned;
    HttpClient *m_inner;
    QUrl m_origin;
    WorkspaceIdProvider m_workspaceId;
};

} // namespace quillora
