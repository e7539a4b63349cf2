#pragma once
// GazebosApi over the shared HTTP transport: every request carries the contract header, the
// bearer token, Accept and Content-Type as JSON; identifiers are checked and encoded as single
// path segments; replies are read by the rules of gazebo_replies.

#include "core/async/shared_task.h"
#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/gazebos/data/gazebos_api.h"

#include <QUrl>

#include <initializer_list>

namespace quillora {

class HttpGazebosApi final : public GazebosApi {
public:
    static constexpr Duration kPrewarmTimeout = std::chrono::seconds(3);
    static constexpr Duration kPrewarmWindow = std::chrono::seconds(30);

    // `baseUrl` is the server's origin (the paths begin with "/v1/"); `client` the shared
    // workspace-scoped client.
    HttpGazebosApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    QCoro::Task<QList<Gazebo>> list(QString token) override;
    QCoro::Task<GazeboSyncPage> sync(std::optional<QString> cursor, QString token) override;
    QCoro::Task<GazeboPresenceSnapshot> presence(QString token) override;
    QCoro::Task<GazeboTicket> ticket(QString gazeboId, QString token) override;
    QCoro::Task<GazeboTicket> invitationTicket(QString commandId, QString invitationId,
                                               QString token) override;
    QCoro::Task<> leave(QString gazeboId, QString token) override;
    QCoro::Task<GazeboInvitationCreated> createInvitation(QString commandId, QString gazeboId,
                                                          QString recipientId,
                                                          QString token) override;
    QCoro::Task<GazeboActiveRecordingState> activeRecording(QString gazeboId,
                                                            QString token) override;
    QCoro::Task<GazeboRecordingSessionPage> recordingSessions(std::optional<QString> cursor,
                                                              QString gazeboId,
                                                              QString token) override;
    QCoro::Task<std::optional<Json>> recordingSummary(QString gazeboId, QString sessionId,
                                                      QString token) override;
    QCoro::Task<GazeboRecordingExperience> recordingExperience(QString gazeboId,
                                                               QString sessionId,
                                                               QString token) override;
    QCoro::Task<QUrl> recordingReplayUrl(QString gazeboId, QString sessionId,
                                         QString token) override;
    QCoro::Task<Gazebo> create(Json body, QString token) override;
    QCoro::Task<Gazebo> update(QString gazeboId, Json body, QString token) override;
    QCoro::Task<Gazebo> updateManagedGroup(QString chatId, Json body, QString token) override;
    QCoro::Task<> deleteGazebo(QString commandId, QString gazeboId, QString token) override;
    QCoro::Task<> prewarm() override;

private:
    struct Call {
        QByteArray method = "GET";
        QString path; // already encoded
        QString token;
        std::optional<Json> body;
        QList<std::pair<QString, QString>> query;
        bool acceptNoContent = false;
    };

    // The common request: the reply object of a 2xx answer (an empty object for an accepted
    // 204), or the failure of the exchange or of the status.
    QCoro::Task<Json> request(Call call);
    // A gazebo command: the caller's body, the stored gazebo back.
    QCoro::Task<Gazebo> command(QByteArray method, QString path, Json body, QString token);
    QCoro::Task<> runPrewarm();

    QUrl m_baseUrl;
    HttpClient &m_client;
    Clock &m_clock;
    SharedTask<> m_prewarm;
    std::optional<Instant> m_lastPrewarmAt;
};

// The pattern's "{}" holes filled with the identifiers, each checked (not empty, not "." or
// "..") and encoded as one path segment; an unusable identifier raises GazebosApiException
// before any request.
QString gazeboPath(QStringView pattern, std::initializer_list<QString> identifiers);

} // namespace quillora
