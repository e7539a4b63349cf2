#pragma once
// ProfileApi over the HTTP transport. Requests carry only "Authorization" (and "Content-Type"
// on the PATCH): no contract or Accept header; the workspace header is the HTTP client's job.
// They are not under the transport's usual 20 s limit, since a profile save may carry a
// picture the server processes first, but under a long safety limit (120 s) so a stalled
// exchange cannot keep a screen busy for ever.

#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/users/data/profile_api.h"

#include <QUrl>

#include <chrono>

namespace quillora {

inline constexpr Duration kProfileRequestTimeout = std::chrono::seconds(120);

class HttpProfileApi final : public ProfileApi {
public:
    HttpProfileApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    QCoro::Task<WorkspaceUser> read(QString token) override;
    QCoro::Task<WorkspaceUser> update(QString token, qint64 expectedVersion,
                                      std::optional<QString> firstName,
                                      ProfileEdit<QString> lastName, ProfileEdit<QString> jobTitle,
                                      ProfileEdit<QString> about,
                                      ProfileEdit<QString> avatarAttachmentId) override;

private:
    QCoro::Task<WorkspaceUser> send(QString label, HttpRequest request);

    QUrl m_baseUrl;
    HttpClient &m_client;
    Clock &m_clock;
};

} // namespace quillora
