/*
 * Ties a bots client to an HTTP client that lives and dies with it. The inner client is wrapped in
 * m_client, m_api sends through that wrapper, and the operations here hand back m_api's tasks.
 */
#include "features/bots/data/own_client_bots_api.h"

namespace quillora {

// m_api keeps a pointer to m_client, so m_client must stay declared first: members are built in
// that order and destroyed in reverse. serverBaseUrl is needed by both, hence it isn't moved into
// the first.
OwnClientBotsApi::OwnClientBotsApi(std::unique_ptr<HttpClient> inner, QUrl serverBaseUrl,
                                   WorkspaceScopedClient::WorkspaceIdProvider workspaceId,
                                   Clock &clock, HttpBotsApi::TokenReader tokenReader,
                                   HttpBotsApi::Revalidate revalidate)
    : m_client(std::move(inner), serverBaseUrl, std::move(workspaceId)),
      m_api(serverBaseUrl, m_client, clock, std::move(tokenReader), std::move(revalidate))
{
}

QCoro::Task<std::vector<BotRecord>> OwnClientBotsApi::list(QString token)
{
    return m_api.list(std::move(token));
}

QCoro::Task<CreatedBot> OwnClientBotsApi::create(QString commandId, QString name, QString token)
{
    return m_api.create(std::move(commandId), std::move(name), std::move(token));
}

QCoro::Task<QString> OwnClientBotsApi::rotate(QString botId, QString commandId, QString token)
{
    return m_api.rotate(std::move(botId), std::move(commandId), std::move(token));
}

QCoro::Task<> OwnClientBotsApi::revoke(QString botId, QString commandId, QString token)
{
    return m_api.revoke(std::move(botId), std::move(commandId), std::move(token));
}

void OwnClientBotsApi::close()
{
    m_api.close();
}

} // namespace quillora
