/*
 * Turns parsed JSON replies into domain records, or raises GazebosApiException when a reply breaks
 * its expected shape. Each reader checks the envelope itself and leaves the records inside to
 * their fromJson, run through one wrapper that translates the domain's parse failures. Two helpers
 * raise the incomplete-reply text: one bare, the other with the broken rule in the details. The
 * functions share no state, and the current time comes in as an argument where expiry matters.
 */
#include "features/gazebos/data/gazebos_api_replies.h"

#include "features/gazebos/data/gazebos_api_exception.h"
#include "features/gazebos/domain/gazebo_reading.h"
#include "features/gazebos/domain/gazebo_reply_shape_exception.h"

namespace quillora::gazebo_replies {

namespace {

using namespace gazebo_reading;

// Being noreturn, this and refused() can end a failed check, and the code after it may dereference
// the checked pointers.
[[noreturn]] void incomplete()
{
    throw GazebosApiException(gazebo_texts::kIncompleteReply);
}

[[noreturn]] void refused(const QString &refusal)
{
    throw GazebosApiException(gazebo_texts::kIncompleteReply, std::nullopt, refusal);
}

// Runs a reader: its shape complaint is an incomplete reply without details, the refusal of a
// record inside it one with the refusal's text.
template<typename Read>
auto reading(Read read)
{
    // Only these two exception types are translated; anything else the reader throws passes
    // through unchanged.
    try {
        return read();
    } catch (const GazeboReplyShapeException &) {
        incomplete();
    } catch (const FormatException &refusal) {
        refused(refusal.message());
    }
}

// The returned reference points into reply, so it is valid only as long as reply is.
const Json &objectMember(const Json &reply, std::string_view key)
{
    const Json *member = findMember(reply, key);
    if (!member || !member->is_object())
        refused(QStringLiteral("object expected"));
    return *member;
}

// "absent, null or a string"
bool isOptionalText(const Json *value)
{
    return !value || value->is_null() || value->is_string();
}

} // namespace

QList<Gazebo> readList(const Json &reply)
{
    const Json *gazebos = findMember(reply, "gazebos");
    if (!gazebos || !gazebos->is_array())
        incomplete();
    QList<Gazebo> list;
    list.reserve(qsizetype(gazebos->size()));
    // One bad element fails the whole list; no partial list is returned.
    for (const Json &element : *gazebos) {
        if (!element.is_object())
            refused(QStringLiteral("object expected"));
        list.append(reading([&] { return Gazebo::fromJson(element); }));
    }
    return list;
}

GazeboSyncPage readSyncPage(const Json &reply)
{
    return reading([&] { return GazeboSyncPage::fromJson(reply); });
}

GazeboPresenceSnapshot readPresence(const Json &reply)
{
    return reading([&] { return GazeboPresenceSnapshot::fromJson(reply); });
}

GazeboTicket readTicket(const Json &reply)
{
    return reading([&] { return GazeboTicket::fromJson(reply); });
}

GazeboInvitationCreated readInvitationCreated(const Json &reply)
{
    const Json &invitation = objectMember(reply, "invitation");
    return GazeboInvitationCreated{reading([&] { return GazeboInvitation::fromJson(invitation); })};
}

GazeboActiveRecordingState readActiveRecording(const Json &reply)
{
    const Json *sessions = findMember(reply, "sessions");
    const Json *hasMore = findMember(reply, "hasMore");
    // hasMore is checked for its type only: its value is not used, so a recording on a later page
    // goes unnoticed.
    if (!sessions || !sessions->is_array() || !hasMore || !hasMore->is_boolean()
        || !isOptionalText(findMember(reply, "nextCursor")))
        refused(QStringLiteral("recording sessions"));
    // Unlike readRecordingSessions, entries that are malformed or do not match are skipped, not
    // refused. The first match in reply order wins: "grace" with "partial", an id and a start time
    // counts as running, while "active" with any availability outside the three listed does not.
    for (const Json &session : *sessions) {
        if (!session.is_object())
            continue;
        const auto status = text(findMember(session, "status"));
        const auto availability = text(findMember(session, "availability"));
        const auto id = text(findMember(session, "id"));
        const auto startedAt = anyTime(findMember(session, "startedAt"));
        const bool running = status && (*status == u"active" || *status == u"grace");
        const bool playable = availability
            && (*availability == u"pending" || *availability == u"ready"
                || *availability == u"partial");
        if (running && playable && id && !id->isEmpty() && startedAt)
            return GazeboActiveRecordingState{true, *id, *startedAt};
    }
    return GazeboActiveRecordingState::inactive();
}

GazeboRecordingSessionPage readRecordingSessions(const Json &reply)
{
    const Json *sessions = findMember(reply, "sessions");
    const Json *hasMore = findMember(reply, "hasMore");
    const Json *nextCursor = findMember(reply, "nextCursor");
    if (!sessions || !sessions->is_array() || !hasMore || !hasMore->is_boolean()
        || !isOptionalText(nextCursor))
        incomplete();
    GazeboRecordingSessionPage page;
    page.hasMore = hasMore->get<bool>();
    page.nextCursor = text(nextCursor);
    // A page that promises more must carry a non-empty cursor, or the caller could not ask for the
    // next one. With hasMore false a missing cursor is fine.
    if (page.hasMore && (!page.nextCursor || page.nextCursor->isEmpty()))
        incomplete();
    for (const Json &session : *sessions) {
        if (!session.is_object())
            refused(QStringLiteral("object expected"));
        page.sessions.append(
            reading([&] { return GazeboRecordingSessionSummary::fromJson(session); }));
    }
    return page;
}

std::optional<Json> readRecordingSummary(const Json &reply, const QString &sessionId)
{
    const Json *summary = findMember(reply, "summary");
    // An absent or null summary is a normal answer, not a failure.
    if (!summary || summary->is_null())
        return std::nullopt;
    // The summary must name the requested session; one with another sessionId, or without any, is
    // raised as an invalid summary instead of being shown under the wrong recording.
    if (summary->is_object() && text(findMember(*summary, "sessionId")) == sessionId)
        return *summary;
    throw GazebosApiException(gazebo_texts::kInvalidSummary);
}

GazeboRecordingExperience readRecordingExperience(const Json &reply)
{
    const Json &transcript = objectMember(reply, "transcript");
    return reading([&] { return GazeboRecordingExperience::fromJson(transcript); });
}

QUrl readReplayUrl(const Json &reply, Instant now)
{
    const Json *playback = findMember(reply, "playback");
    if (!playback || !playback->is_object())
        incomplete();
    const auto address = text(findMember(*playback, "url"));
    const auto expiresAt = anyTime(findMember(*playback, "expiresAt"));
    // An address expiring exactly at now already counts as expired.
    if (!address || !expiresAt || *expiresAt <= now)
        incomplete();
    // StrictMode makes a malformed address invalid, where the default tolerant mode would try to
    // repair it.
    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
        incomplete();
    return url;
}

Gazebo readCommandGazebo(const Json &reply)
{
    const Json &gazebo = objectMember(reply, "gazebo");
    return reading([&] { return Gazebo::fromJson(gazebo); });
}

} // namespace quillora::gazebo_replies
