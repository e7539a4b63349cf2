#pragma once
// BotsApi over the HTTP transport (20 s per request). GET carries the contract header, the
// bearer token and "Accept: application/json"; POST and DELETE the contract header, the bearer
// token, "Content-Type: application/json" and a JSON body. The bot id is one percent-encoded
// path segment.
//
// HTTP 401 (or the code "invalid_session"): when `tokenReader` now yields another token the
// same request (same body, so the same command id) is sent once more with it; otherwise, or
// when the repeat is refused too, `revalidate` is awaited and "Сессия истекла. Войдите снова."
// is raised.
//
// Give it an HTTP client of its own (a WorkspaceScopedClient over a client of its own):
// close() closes that client.

#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/bots/data/bots_api.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class HttpBotsApi final : public BotsApi {
public:
    using TokenReader = std::function<std::optional<QString>()>;
    using Revalidate = std::function<QCoro::Task<>()>;

    HttpBotsApi(QUrl baseUrl, HttpClient &client, Clock &clock, TokenReader tokenReader,
                Revalidate revalidate);

    QCoro::Task<std::vector<BotRecord>> list(QString token) override;
    QCoro::Task<CreatedBot> create(QString commandId, QString name, QString token) override;
    QCoro::Task<QString> rotate(QString botId, QString commandId, QString token) override;
    QCoro::Task<> revoke(QString botId, QString commandId, QString token) override;
    void close() override;

private:
    // What a request needs after its first wait, shared with the requests in flight so that
    // they may outlive this object (a pane that goes away while a reply is on its way).
    struct Context {
        QUrl baseUrl;
        HttpClient *client;
        Clock *clock;
        TokenReader tokenReader;
        Revalidate revalidate;
    };

    static QCoro::Task<Json> request(std::shared_ptr<const Context> context, QByteArray method,
                                     QString path, QString token, std::optional<Json> body,
                                     bool retried = false);
    static QString botPath(const QString &botId, const QString &tail);

    std::shared_ptr<const Context> m_context;
};

} // namespace quillora
