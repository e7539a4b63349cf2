/*
 * Keeps an in-memory map from gazebo to its participants, fed by full snapshots, single
 * participant events and the local user's own joins and leaves. An event passes a type check, a
 * revision check against the snapshot, a shape check and a revision check against its participant
 * before it may change the map. The snapshot's revision is the floor for everyone, and the
 * per-participant revisions are held on top of it until the next snapshot clears them. Readers get
 * sorted copies, so later changes do not reach a list already handed out.
 */
#include "features/gazebos/data/gazebo_presence_reducer.h"

#include "core/json/json.h"
#include "features/realtime/domain/socket_event.h"

#include <algorithm>

namespace quillora {

namespace {

// Both limits count UTF-16 code units, as QString::size() does: 200 passes, 201 rejects the whole
// participant.
constexpr qsizetype kMaxDisplayName = 200;
constexpr qsizetype kMaxParticipantSid = 200;

// Null means that the type is no presence event, which apply turns into false so that the caller
// can treat the event as something else.
const char *shortName(const QString &type)
{
    if (type == u"gazebo.participant.joined")
        return "participant_joined";
    if (type == u"gazebo.participant.updated")
        return "participant_updated";
    if (type == u"gazebo.participant.left")
        return "participant_left";
    return nullptr;
}

std::optional<QString> stringOf(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return toQString(value->get_ref<const std::string &>());
}

std::optional<QString> nonEmptyString(const Json *value)
{
    auto text = stringOf(value);
    return text && !text->isEmpty() ? text : std::nullopt;
}

// The known source names of a list of texts; none when it is no such list.
std::optional<QSet<QString>> knownSources(const Json *value)
{
    static const QSet<QString> kKnown{QStringLiteral("microphone"), QStringLiteral("camera"),
                                      QStringLiteral("screen_share"),
                                      QStringLiteral("screen_share_audio")};
    if (!value || !value->is_array())
        return std::nullopt;
    QSet<QString> sources;
    // One element that is no string rejects the whole list, while an unknown name is just left
    // out: ["camera", "x"] gives {camera}, ["camera", 1] gives none.
    for (const Json &element : *value) {
        const auto name = stringOf(&element);
        if (!name)
            return std::nullopt;
        if (kKnown.contains(*name))
            sources.insert(*name);
    }
    return sources;
}

QString participantKey(const QString &gazeboId, const QString &userId)
{
    // removeGazebo finds a gazebo's entries by the part up to and including the slash, so both
    // must build it alike.
    return gazeboId + QLatin1Char('/') + userId;
}

} // namespace

GazeboPresenceReducer::GazeboPresenceReducer(Notify notify, Report report)
    : m_notify(std::move(notify)), m_report(std::move(report))
{
}

std::optional<GazeboActivityHint> GazeboPresenceReducer::hintFrom(const Json &participant,
                                                                  const QString &userId)
{
    if (!participant.is_object())
        return std::nullopt;
    const auto joinedAtText = stringOf(findMember(participant, "joinedAt"));
    const auto joinedAt = joinedAtText ? parseIso8601(*joinedAtText) : std::nullopt;
    const auto published = knownSources(findMember(participant, "publishedSources"));
    const auto muted = knownSources(findMember(participant, "mutedSources"));
    if (!joinedAt || !published || !muted)
        return std::nullopt;
    // A missing userId compares as an empty optional, which equals no QString, so it is rejected
    // together with a different id.
    if (stringOf(findMember(participant, "userId")) != userId)
        return std::nullopt;
    // A source can be muted only if it is published: {microphone} published with {camera} muted
    // gives none. Unknown names were dropped from both sets before, so they cannot fail this
    // check.
    for (const QString &source : *muted) {
        if (!published->contains(source))
            return std::nullopt;
    }
    std::optional<QString> displayName;
    // An absent or null name is accepted and leaves displayName empty; a value of another type or
    // an overlong one rejects the participant.
    if (const Json *name = findMember(participant, "displayName"); name && !name->is_null()) {
        displayName = stringOf(name);
        if (!displayName || displayName->size() > kMaxDisplayName)
            return std::nullopt;
    }
    // The sid is required and checked but is not part of the hint.
    const auto sid = stringOf(findMember(participant, "participantSid"));
    if (!sid || sid->isEmpty() || sid->size() > kMaxParticipantSid)
        return std::nullopt;
    return GazeboActivityHint{userId, displayName, *joinedAt, *muted};
}

bool GazeboPresenceReducer::apply(const SocketEvent &event)
{
    const char *name = shortName(event.type());
    if (!name)
        return false;
    const std::optional<qint64> revision = event.revision();
    // Once a snapshot is held, an event needs a revision above it: with a snapshot at 10, revision
    // 10 and an event without revision are both dropped unreported. Before the first snapshot,
    // events without a revision may pass.
    if (m_hasSnapshot && (!revision || *revision <= m_snapshotRevision))
        return true;

    const auto reportMalformed = [&] {
        m_report(QStringLiteral("event=presence outcome=ignored eventType=%1 reason=malformed")
                     .arg(QLatin1String(name)));
    };
    const Json &data = event.data();
    const auto gazeboId = nonEmptyString(findMember(data, "gazeboId"));
    const auto userId = nonEmptyString(findMember(data, "userId"));
    if (event.version() != 1 || !gazeboId || !userId || !event.occurredAt()) {
        reportMalformed();
        return true;
    }

    const QString key = participantKey(*gazeboId, *userId);
    if (revision) {
        // The participant's own last revision counts if there is one, otherwise the snapshot's,
        // which is 0 before any snapshot. After a snapshot at 10 and an applied event at 12, an
        // event at 11 is dropped for this participant but still applies to others.
        const qint64 known = m_revisionByParticipant.value(key, m_snapshotRevision);
        if (*revision <= known)
            return true;
    }

    if (event.type() == u"gazebo.participant.left") {
        const bool removed = removeParticipant(*gazeboId, *userId);
        // Recorded even when nobody was removed, so that a join with revision 14 arriving after a
        // leave with 15 cannot bring the participant back.
        if (revision)
            m_revisionByParticipant.insert(key, *revision);
        if (removed)
            m_notify();
        return true;
    }

    const Json *participant = findMember(data, "participant");
    const auto hint = participant ? hintFrom(*participant, *userId) : std::nullopt;
    // The revision is not recorded for a malformed participant, so a well-formed event with the
    // same revision can still apply.
    if (!hint) {
        reportMalformed();
        return true;
    }
    m_byGazebo[*gazeboId].insert(*userId, *hint);
    if (revision)
        m_revisionByParticipant.insert(key, *revision);
    m_notify();
    return true;
}

void GazeboPresenceReducer::replaceSnapshot(const OrderedMap<QString, std::vector<Json>> &gazebos,
                                            qint64 revision)
{
    if (revision < 0 || (m_hasSnapshot && revision < m_snapshotRevision))
        return;
    // Built aside and moved in at the end, so the held presence stays whole until the new one is
    // complete.
    OrderedMap<QString, Participants> presence;
    for (const auto &[gazeboId, participants] : gazebos) {
        if (gazeboId.isEmpty())
            continue;
        for (const Json &participant : participants) {
            const auto userId = nonEmptyString(findMember(participant, "userId"));
            if (!userId)
                continue;
            // The gazebo's entry is created only for a valid hint, so a gazebo without valid
            // participants gets no empty entry.
            if (auto hint = hintFrom(participant, *userId))
                presence[gazeboId].insert(*userId, std::move(*hint));
        }
    }
    m_byGazebo = std::move(presence);
    // The snapshot is the new floor for everyone, even for a participant whose last event was
    // newer: after a snapshot at 10, an event at 12 that was applied before can apply again.
    m_revisionByParticipant.clear();
    m_snapshotRevision = revision;
    m_hasSnapshot = true;
    m_notify();
}

void GazeboPresenceReducer::removeGazebo(const QString &gazeboId)
{
    m_byGazebo.remove(gazeboId);
    // The closing slash keeps "g1" from also matching the entries of "g10".
    const QString prefix = gazeboId + QLatin1Char('/');
    m_revisionByParticipant.removeIf([&prefix](QHash<QString, qint64>::iterator entry) {
        return entry.key().startsWith(prefix);
    });
}

void GazeboPresenceReducer::markLocalParticipantJoined(const QString &gazeboId,
                                                       const QString &userId,
                                                       const std::optional<QString> &displayName,
                                                       Instant now)
{
    if (gazeboId.isEmpty() || userId.isEmpty())
        return;
    // The caller's time stands in for the server's joinedAt, and nothing counts as muted. No
    // revision is recorded, so the checks in apply stay as they were.
    m_byGazebo[gazeboId].insert(userId, GazeboActivityHint{userId, displayName, now, {}});
    m_notify();
}

void GazeboPresenceReducer::markLocalParticipantLeft(const QString &gazeboId,
                                                     const QString &userId)
{
    if (gazeboId.isEmpty() || userId.isEmpty())
        return;
    if (removeParticipant(gazeboId, userId))
        m_notify();
}

bool GazeboPresenceReducer::removeParticipant(const QString &gazeboId, const QString &userId)
{
    Participants *participants = m_byGazebo.find(gazeboId);
    if (!participants || !participants->remove(userId))
        return false;
    // Removing the entry ends the life of what `participants` points to, so it must not be used
    // after this.
    if (participants->isEmpty())
        m_byGazebo.remove(gazeboId);
    return true;
}

QList<GazeboActivityHint> GazeboPresenceReducer::forGazebo(const QString &gazeboId) const
{
    QList<GazeboActivityHint> hints;
    if (const Participants *participants = m_byGazebo.find(gazeboId)) {
        for (const auto &entry : *participants)
            hints.append(entry.second);
    }
    // Participants with the same joinedAt keep the order of the map, so the list does not jump
    // between calls.
    std::stable_sort(hints.begin(), hints.end(),
                     [](const GazeboActivityHint &a, const GazeboActivityHint &b) {
                         return a.joinedAt < b.joinedAt;
                     });
    return hints;
}

void GazeboPresenceReducer::clear()
{
    m_byGazebo.clear();
    m_revisionByParticipant.clear();
    // Back to the starting state, in which apply accepts events without a revision again.
    m_snapshotRevision = 0;
    m_hasSnapshot = false;
}

} // namespace quillora
