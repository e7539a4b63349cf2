#pragma once
// The invite action of a call: shows the invite sheet as a bottom sheet over the workspace's
// people (loading the directory first when it never loaded or its last load failed), keeps the
// people of the call out of it while the call changes, resets the directory's search when the
// sheet closes, and sends the invitation to the person picked: "Приглашение отправлено" or
// "Не удалось отправить приглашение".
//
//     spawn(inviteToGazebo({overlays, directory, clock, invitations, callObject,
//                           [call] { return participantIds(call); }}, gazeboId));

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace quillora {

class Clock;
class GazeboInvitationController;
class Overlays;
class UserDirectoryStore;

struct GazeboInviteServices {
    Overlays &overlays;
    UserDirectoryStore &directory;
    Clock &clock;
    GazeboInvitationController &invitations;
    // Announces changes of the call with a `changed()` signal; may be null.
    QObject *call = nullptr;
    // The identities of everyone in the call, the person inviting included.
    std::function<QSet<QString>()> participantIds;
};

QUrl gazeboInviteSheetSource();

// The id of the person picked, or none when the sheet was dismissed.
QCoro::Task<std::optional<QString>> pickGazeboInvitee(GazeboInviteServices services);
// Picks and sends; true when an invitation went out.
QCoro::Task<bool> inviteToGazebo(GazeboInviteServices services, QString gazeboId);

} // namespace quillora
