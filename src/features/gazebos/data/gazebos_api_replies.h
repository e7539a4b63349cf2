#pragma once
// The reply rules of each gazebo endpoint, applied to a reply object that passed the common
// steps. A reply that breaks a rule never yields a partial record: it raises "Сервер вернул
// неполный ответ", with the refusing reader's text as details when a record inside was refused
// and without details when the reply's own shape is wrong.

#include "core/json/json.h"
#include "core/time/instant.h"
#include "features/gazebos/domain/gazebo.h"
#include "features/gazebos/domain/gazebo_invitation.h"
#include "features/gazebos/domain/gazebo_presence_snapshot.h"
#include "features/gazebos/domain/gazebo_recording_experience.h"
#include "features/gazebos/domain/gazebo_recording_session.h"
#include "features/gazebos/domain/gazebo_sync_page.h"
#include "features/gazebos/domain/gazebo_ticket.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillora::gazebo_replies {

QList<Gazebo> readList(const Json &reply);
GazeboSyncPage readSyncPage(const Json &reply);
GazeboPresenceSnapshot readPresence(const Json &reply);
GazeboTicket readTicket(const Json &reply);
GazeboInvitationCreated readInvitationCreated(const Json &reply);
GazeboActiveRecordingState readActiveRecording(const Json &reply);
GazeboRecordingSessionPage readRecordingSessions(const Json &reply);
// Raises "Invalid summary response" for anything but a null summary or that session's one.
std::optional<Json> readRecordingSummary(const Json &reply, const QString &sessionId);
GazeboRecordingExperience readRecordingExperience(const Json &reply);
// The playback address when it is https and expires after `now`.
QUrl readReplayUrl(const Json &reply, Instant now);
// The "gazebo" of a command reply.
Gazebo readCommandGazebo(const Json &reply);

} // namespace quillora::gazebo_replies
