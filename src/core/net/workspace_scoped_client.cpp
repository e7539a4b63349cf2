/*
 * Wraps another HttpClient and adds the workspace header before handing a request on. Both ways of
 * sending go through stamp(), which compares origins reduced to scheme, host and port; responses
 * and failures of the inner client pass back untouched.
 */
#include "core/net/workspace_scoped_client.h"

#include "core/net/api_conventions.h"

namespace quillora {

namespace {

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return 443;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        return 80;
    // QUrl reads -1 as no port, so two URLs of some other scheme without a port still compare
    // equal.
    return -1;
}

} // namespace

QUrl originOf(const QUrl &url)
{
    QUrl origin;
    origin.setScheme(url.scheme().toLower());
    origin.setHost(url.host().toLower());
    // A written port wins over the default: https without a port becomes 443 and so equals https
    // with :443, but not https with :8443.
    origin.setPort(url.port(defaultPort(url.scheme().toLower())));
    return origin;
}

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    const QUrl left = originOf(a);
    const QUrl right = originOf(b);
    // Two URLs without a host are never the same origin. Testing the left host is enough, since
    // the right one has to equal it.
    return !left.host().isEmpty() && left.scheme() == right.scheme()
           && left.host() == right.host() && left.port() == right.port();
}

// m_owned is declared before m_inner, so it is already filled when m_inner takes its pointer.
WorkspaceScopedClient::WorkspaceScopedClient(std::unique_ptr<HttpClient> inner,
                                             const QUrl &serverBaseUrl,
                                             WorkspaceIdProvider workspaceId)
    : m_owned(std::move(inner)), m_inner(m_owned.get()), m_origin(originOf(serverBaseUrl)),
      m_workspaceId(std::move(workspaceId))
{
}

// m_owned stays null here, so `inner` has to outlive this client.
WorkspaceScopedClient::WorkspaceScopedClient(HttpClient &inner, const QUrl &serverBaseUrl,
                                             WorkspaceIdProvider workspaceId)
    : m_inner(&inner), m_origin(originOf(serverBaseUrl)), m_workspaceId(std::move(workspaceId))
{
}

void WorkspaceScopedClient::stamp(HttpRequest &request) const
{
    // Without a provider there is no workspace, and requests go out unstamped.
    const std::optional<QString> workspaceId =
        m_workspaceId ? m_workspaceId() : std::optional<QString>();
    if (workspaceId && !workspaceId->isEmpty() && isSameOrigin(request.url, m_origin)
        && !request.headers.contains(kWorkspaceIdHeader)) {
        request.headers.set(kWorkspaceIdHeader, workspaceId->toUtf8());
    }
}

// Not a coroutine: the workspace is the one current at the call, even if it switches while the
// request is under way.
QCoro::Task<HttpResponse> WorkspaceScopedClient::send(HttpRequest request)
{
    stamp(request);
    return m_inner->send(std::move(request));
}

QCoro::Task<HttpStreamedResponse> WorkspaceScopedClient::sendStreamed(HttpRequest request)
{
    stamp(request);
    return m_inner->sendStreamed(std::move(request));
}

void WorkspaceScopedClient::close()
{
    m_inner->close();
}

} // namespace quillora
