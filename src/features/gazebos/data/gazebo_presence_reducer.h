#pragma once
// Who is in which gazebo, outside any call. Presence is ordered by the revision the server
// gives every participant event and every snapshot: a snapshot replaces everything, an event
// wins only when it is newer than what is known of that participant. The local user's own
// joins and leaves are shown at once and carry no revision, so the next event or snapshot
// decides.
//
// Malformed participant events are reported and dropped; malformed snapshot entries are
// skipped silently. Every change of presence calls `notify`.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "core/util/ordered_map.h"
#include "features/gazebos/domain/gazebo_activity_hint.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillora {

class SocketEvent;

class GazeboPresenceReducer {
public:
    using Notify = std::function<void()>;
    using Report = std::function<void(const QString &line)>;

    GazeboPresenceReducer(Notify notify, Report report);

    // True when the event is one of the three participant types, whatever came of it.
    bool apply(const SocketEvent &event);
    // Replaces all presence; ignored for a negative revision or one below the held snapshot's
    // (an equal revision applies again).
    void replaceSnapshot(const OrderedMap<QString, std::vector<Json>> &gazebos, qint64 revision);
    // Forgets a gazebo's presence and its participants' revisions; does not notify.
    void removeGazebo(const QString &gazeboId);
    void markLocalParticipantJoined(const QString &gazeboId, const QString &userId,
                                    const std::optional<QString> &displayName, Instant now);
    void markLocalParticipantLeft(const QString &gazeboId, const QString &userId);
    // The gazebo's participants by joinedAt, earliest first; empty when none.
    QList<GazeboActivityHint> forGazebo(const QString &gazeboId) const;
    // Forgets everything, the snapshot too; does not notify.
    void clear();

    bool hasSnapshot() const { return m_hasSnapshot; }
    qint64 snapshotRevision() const { return m_snapshotRevision; }

    // A participant object as a hint for `userId`; none unless every rule holds.
    static std::optional<GazeboActivityHint> hintFrom(const Json &participant,
                                                      const QString &userId);

private:
    using Participants = OrderedMap<QString, GazeboActivityHint>;

    // Removes the user; true when a hint was there. Drops the gazebo's entry once empty.
    bool removeParticipant(const QString &gazeboId, const QString &userId);

    Notify m_notify;
    Report m_report;
    OrderedMap<QString, Participants> m_byGazebo;
    QHash<QString, qint64> m_revisionByParticipant; // "<gazeboId>/<userId>"
    qint64 m_snapshotRevision = 0;
    bool m_hasSnapshot = false;
};

} // namespace quillora
