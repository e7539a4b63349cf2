#pragma once
// Every gazebo endpoint of the workspace server: the list with its change feed and presence,
// join tickets, leaving, invitations, recordings and the gazebo commands. Each operation but
// `prewarm` takes the caller's bearer token last and either answers its record or raises
// GazebosApiException (GazebosSessionInvalidException for a lost session). The client never
// retries.

#include "core/json/json.h"
#include "features/gazebos/domain/gazebo.h"
#include "features/gazebos/domain/gazebo_invitation.h"
#include "features/gazebos/domain/gazebo_presence_snapshot.h"
#include "features/gazebos/domain/gazebo_recording_experience.h"
#include "features/gazebos/domain/gazebo_recording_session.h"
#include "features/gazebos/domain/gazebo_sync_page.h"
#include "features/gazebos/domain/gazebo_ticket.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

class GazebosApi {
public:
    virtual ~GazebosApi() = default;

    // GET /v1/gazebos.
    virtual QCoro::Task<QList<Gazebo>> list(QString token) = 0;
    // GET /v1/gazebos/sync?cursor=<cursor>&limit=100 (no cursor item without a cursor).
    virtual QCoro::Task<GazeboSyncPage> sync(std::optional<QString> cursor, QString token) = 0;
    // GET /v1/gazebos/presence.
    virtual QCoro::Task<GazeboPresenceSnapshot> presence(QString token) = 0;
    // POST /v1/gazebos/{gazeboId}/ticket {"recordingConsent": true}.
    virtual QCoro::Task<GazeboTicket> ticket(QString gazeboId, QString token) = 0;
    // POST /v1/gazebo-invitations/{invitationId}/ticket {"commandId", "recordingConsent": true}.
    virtual QCoro::Task<GazeboTicket> invitationTicket(QString commandId, QString invitationId,
                                                       QString token) = 0;
    // POST /v1/gazebos/{gazeboId}/leave {}; 204 accepted.
    virtual QCoro::Task<> leave(QString gazeboId, QString token) = 0;
    // POST /v1/gazebos/{gazeboId}/invitations {"commandId", "recipientId", "presentation"}.
    virtual QCoro::Task<GazeboInvitationCreated> createInvitation(QString commandId,
                                                                  QString gazeboId,
                                                                  QString recipientId,
                                                                  QString token) = 0;
    // The first page of GET /v1/gazebos/{gazeboId}/recording-sessions, scanned for a running
    // recording.
    virtual QCoro::Task<GazeboActiveRecordingState> activeRecording(QString gazeboId,
                                                                    QString token) = 0;
    // GET /v1/gazebos/{gazeboId}/recording-sessions?limit=50&cursor=<cursor>.
    virtual QCoro::Task<GazeboRecordingSessionPage>
    recordingSessions(std::optional<QString> cursor, QString gazeboId, QString token) = 0;
    // GET .../recording-sessions/{sessionId}/summary: the summary object of that session as it
    // stands, or none.
    virtual QCoro::Task<std::optional<Json>> recordingSummary(QString gazeboId, QString sessionId,
                                                              QString token) = 0;
    // GET .../recording-sessions/{sessionId}/transcript.
    virtual QCoro::Task<GazeboRecordingExperience>
    recordingExperience(QString gazeboId, QString sessionId, QString token) = 0;
    // GET .../recording-sessions/{sessionId}/replay/playback: an https address still valid.
    virtual QCoro::Task<QUrl> recordingReplayUrl(QString gazeboId, QString sessionId,
                                                 QString token) = 0;
    // POST /v1/gazebos with the caller's body.
    virtual QCoro::Task<Gazebo> create(Json body, QString token) = 0;
    // PATCH /v1/gazebos/{gazeboId} with the caller's body.
    virtual QCoro::Task<Gazebo> update(QString gazeboId, Json body, QString token) = 0;
    // PUT /v1/chats/{chatId}/gazebo with the caller's body.
    virtual QCoro::Task<Gazebo> updateManagedGroup(QString chatId, Json body, QString token) = 0;
    // DELETE /v1/gazebos/{gazeboId} {"commandId"}; 204 accepted.
    virtual QCoro::Task<> deleteGazebo(QString commandId, QString gazeboId, QString token) = 0;
    // Warms the connection to the server (GET <base>/live), at most once per 30 s; concurrent
    // callers share the running request. A transport failure is swallowed.
    virtual QCoro::Task<> prewarm() = 0;
};

} // namespace quillora
