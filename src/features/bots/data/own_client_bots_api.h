#pragma once
// HttpBotsApi over an HTTP client of its own: a WorkspaceScopedClient on the configured server
// address, so the session token and bot keys reach that server only. close() closes the client;
// the object may be dropped while a request is in flight when whoever awaits it holds it (a
// shared pointer) until the answer is in.

#include "core/net/workspace_scoped_client.h"
#include "features/bots/data/http_bots_api.h"

#include <memory>

namespace quillora {

class OwnClientBotsApi final : public BotsApi {
public:
    OwnClientBotsApi(std::unique_ptr<HttpClient> inner, QUrl serverBaseUrl,
                     WorkspaceScopedClient::WorkspaceIdProvider workspaceId, Clock &clock,
                     HttpBotsApi::TokenReader tokenReader, HttpBotsApi::Revalidate revalidate);

    QCoro::Task<std::vector<BotRecord>> list(QString token) override;
    QCoro::Task<CreatedBot> create(QString commandId, QString name, QString token) override;
    QCoro::Task<QString> rotate(QString botId, QString commandId, QString token) override;
    QCoro::Task<> revoke(QString botId, QString commandId, QString token) override;
    void close() override;

private:
    WorkspaceScopedClient m_client;
    HttpBotsApi m_api;
};

} // namespace quillora
