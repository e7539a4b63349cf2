#pragma once
// GifsApi over the shared workspace-scoped HTTP client, which adds the workspace header. The
// client sets only the bearer header; requests are bounded to 20 s; only HTTP 200 is success.

#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/attachments/data/gifs_api.h"

#include <QUrl>

namespace quillora {

class HttpGifsApi final : public GifsApi {
public:
    HttpGifsApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    QCoro::Task<GifPage> trending(GifRequest request) override;
    QCoro::Task<GifPage> search(GifRequest request, std::optional<QString> query) override;

    // The page of a 200 reply, or the failure of any other (for tests of the reading rules).
    static GifPage readReply(int status, const QByteArray &body);

private:
    QCoro::Task<GifPage> get(QString path, GifRequest request, std::optional<QString> query);

    QUrl m_baseUrl;
    HttpClient &m_client;
    Clock &m_clock;
};

} // namespace quillora
