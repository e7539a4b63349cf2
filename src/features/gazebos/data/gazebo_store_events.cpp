// The live half of the gazebo store: the handler of the realtime stream, the ordering gate of
// list events with its buffer, the list-event reducer that recovery pages reuse, recording
// states, summary updates and the buffer of participant events.

#include "features/gazebos/data/gazebo_cache.h"
#include "features/gazebos/data/gazebo_failures.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/domain/decimal_integer.h"

#include <algorithm>

namespace quillora {

namespace {

const QString kUpserted = QStringLiteral("gazebo.list_item.upserted");
const QString kRemoved = QStringLiteral("gazebo.list_item.removed");

bool isParticipantType(const QString &type)
{
    return type == u"gazebo.participant.joined" || type == u"gazebo.participant.updated"
        || type == u"gazebo.participant.left";
}

bool isLegacyType(const QString &type)
{
    return type == u"gazebo.created" || type == u"gazebo.updated" || type == u"gazebo.deleted"
        || type == u"gazebo.access_revoked";
}

// The short name of an event type in diagnostic lines.
QString eventName(const QString &type)
{
    static const std::pair<const char *, const char *> kNames[] = {
        {"gazebo.created", "legacy_created"},
        {"gazebo.updated", "legacy_updated"},
        {"gazebo.deleted", "legacy_deleted"},
        {"gazebo.access_revoked", "legacy_access_revoked"},
        {"gazebo.list_item.upserted", "list_item_upserted"},
        {"gazebo.list_item.removed", "list_item_removed"},
        {"gazebo.participant.joined", "participant_joined"},
        {"gazebo.participant.updated", "participant_updated"},
        {"gazebo.participant.left", "participant_left"},
    };
    for (const auto &[full, name] : kNames) {
        if (type == QLatin1String(full))
            return QString::fromLatin1(name);
    }
    return QStringLiteral("unknown");
}

std::optional<QString> stringMember(const Json &object, std::string_view key)
{
    const Json *value = findMember(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return toQString(value->get_ref<const std::string &>());
}

std::optional<QString> nonEmptyMember(const Json &object, std::string_view key)
{
    auto value = stringMember(object, key);
    return value && !value->isEmpty() ? value : std::nullopt;
}

const Json *scopeOf(const SocketEvent &event)
{
    const Json *scope = findMember(event.envelope(), "scope");
    return scope && scope->is_object() ? scope : nullptr;
}

// A recording state revision compared as a whole number; 0 when it is not one.
DecimalInteger revisionOf(const QString &text)
{
    return DecimalInteger::fromText(text).value_or(DecimalInteger());
}

} // namespace

void GazeboStore::onEvent(const SocketEvent &event)
{
    if (m_disposed)
        return;
    const quint64 generation = m_fence.current();
    try {
        handleEvent(event, generation);
    } catch (const std::exception &) {
        report(QStringLiteral("event=realtime outcome=ignored type=")
               + gazebo_failures::typeName(std::current_exception()));
    }
}

void GazeboStore::handleEvent(const SocketEvent &event, quint64 generation)
{
    const QString &type = event.type();
    if (type == u"sync.required") {
        setRecoveryState(GazeboRecoveryState::degraded);
        requestRecovery(QStringLiteral("sync required"));
        return;
    }
    if (type == u"recording.summary.updated") {
        onSummaryEvent(event);
        return;
    }
    if (!type.startsWith(QLatin1String("gazebo.")))
        return;
    if (m_presenceRecovering && isParticipantType(type)) {
        bufferPresenceEvent(event);
        return;
    }
    if (m_activity.apply(event))
        return;
    if (applyRecordingState(event))
        return;
    if (isLegacyType(type)) {
        report(QStringLiteral("event=realtime outcome=ignored eventType=") + eventName(type));
        return;
    }
    if (type != kUpserted && type != kRemoved) {
        reduce(event); // reports the unknown type
        return;
    }
    if (!canonicalScopeMatches(event)) {
        report(QStringLiteral("event=realtime outcome=ignored eventType=%1 reason=account_scope")
                   .arg(eventName(type)));
        return;
    }
    if (!readyFor(event))
        return;
    const std::optional<Change> change = reduce(event);
    m_lastSequence = event.sequence();
    if (!change)
        return;
    if (type == kRemoved) {
        if (const auto gazeboId = nonEmptyMember(event.data(), "gazeboId"))
            emitForcedExit(*gazeboId);
    }
    enqueueWrite(
        [change = *change](GazeboCache &cache) {
            return cache.apply(GazeboCacheChange{.upserted = change.upserted,
                                                 .removed = change.removed,
                                                 .eventIds = change.eventIds});
        },
        generation);
    notify();
}

void GazeboStore::onSummaryEvent(const SocketEvent &event)
{
    const Json &data = event.data();
    const auto gazeboId = nonEmptyMember(data, "gazeboId");
    const auto sessionId = nonEmptyMember(data, "sessionId");
    const Json *scope = scopeOf(event);
    if (event.version() != 1 || !gazeboId || !sessionId || !scope
        || stringMember(*scope, "type") != u"gazebo" || stringMember(*scope, "id") != *gazeboId)
        return;
    emit summaryUpdate(GazeboSummaryRef{*gazeboId, *sessionId});
}

bool GazeboStore::readyFor(const SocketEvent &event)
{
    if (m_recoveryState != GazeboRecoveryState::live) {
        bufferEvent(event);
        return false;
    }
    const std::optional<qint64> sequence = event.sequence();
    if (!sequence) {
        report(QStringLiteral("event=reducer outcome=ignored eventType=%1 reason=missing_sequence")
                   .arg(eventName(event.type())));
        return false;
    }
    if (m_lastSequence && *sequence <= *m_lastSequence + 1)
        return *sequence == *m_lastSequence + 1; // an old event is dropped silently
    report(QStringLiteral("Gazebo event gap; recovering"));
    bufferEvent(event);
    setRecoveryState(GazeboRecoveryState::degraded);
    requestRecovery(QStringLiteral("event gap"));
    return false;
}

void GazeboStore::bufferEvent(const SocketEvent &event)
{
    QString key;
    if (const auto id = event.id()) {
        key = *id;
    } else {
        const auto sequence = event.sequence();
        key = event.type() + QLatin1Char('/')
            + (sequence ? QString::number(*sequence) : QStringLiteral("none"));
    }
    m_eventBuffer.remove(key); // a repeated key moves to the end
    m_eventBuffer.insert(key, event);
    if (m_eventBuffer.size() > std::size_t(kBufferLimit)) {
        m_resetRequired = true;
        ++m_overflowVersion;
        m_eventBuffer.clear();
        report(QStringLiteral("event=buffer_overflow outcome=reset_required"));
    }
}

void GazeboStore::drainBuffer()
{
    std::vector<SocketEvent> events = m_eventBuffer.values();
    std::stable_sort(events.begin(), events.end(), [](const SocketEvent &a, const SocketEvent &b) {
        return a.sequence().value_or(0) < b.sequence().value_or(0);
    });
    m_eventBuffer.clear();
    for (const SocketEvent &event : events)
        onEvent(event);
}

bool GazeboStore::canonicalScopeMatches(const SocketEvent &event) const
{
    const Json *scope = scopeOf(event);
    if (!scope || stringMember(*scope, "type") != u"account")
        return false;
    const auto accountId = nonEmptyMember(*scope, "id");
    const auto workspaceId = nonEmptyMember(*scope, "workspaceId");
    if (!accountId || !workspaceId)
        return false;
    // Without a known account and workspace nothing can be checked, so nothing is applied;
    // the store only runs while signed in.
    const auto ownAccount = m_accountId ? m_accountId() : std::nullopt;
    const auto ownWorkspace = m_workspaceId ? m_workspaceId() : std::nullopt;
    return ownAccount && ownWorkspace && *accountId == *ownAccount
        && *workspaceId == *ownWorkspace;
}

std::optional<GazeboStore::Change> GazeboStore::reduce(const SocketEvent &event)
{
    const QString &type = event.type();
    if (type != kUpserted && type != kRemoved) {
        report(QStringLiteral("event=reducer outcome=ignored eventType=unknown"));
        return std::nullopt;
    }
    const QString ignored =
        QStringLiteral("event=reducer outcome=ignored eventType=") + eventName(type);
    if (const auto version = event.version(); version != 1) {
        report(ignored + QStringLiteral(" reason=version version=")
               + (version ? QString::number(*version) : QStringLiteral("null")));
        return std::nullopt;
    }
    if (!canonicalScopeMatches(event)) {
        report(ignored + QStringLiteral(" reason=account_scope"));
        return std::nullopt;
    }
    const auto id = event.id();
    if (!id || id->isEmpty()) {
        report(ignored + QStringLiteral(" reason=missing_id"));
        return std::nullopt;
    }
    if (m_seenEventIds.contains(*id))
        return std::nullopt;

    Change change;
    try {
        const Json &data = event.data();
        if (type == kUpserted) {
            const Json *object = findMember(data, "gazebo");
            if (!object)
                throw FormatException("event upsert payload");
            if (!object->is_object())
                throw FormatException("event gazebo");
            Gazebo gazebo = Gazebo::fromJson(*object, reporter());
            if (const Gazebo *held = m_gazebos.find(gazebo.id)) {
                // A recording state newer than the list item's stays.
                if (revisionOf(held->recordingStateRevision)
                    >= revisionOf(gazebo.recordingStateRevision))
                    gazebo = gazebo.withRecordingState(held->activeRecordingSession,
                                                       held->recordingStateRevision);
            }
            if (gazebo.kind == GazeboKind::persistent) {
                m_gazebos.insert(gazebo.id, gazebo);
                change.upserted.append(gazebo);
            } else {
                m_gazebos.remove(gazebo.id);
                change.removed.append(gazebo.id);
            }
        } else {
            if (!findMember(data, "gazeboId") || !findMember(data, "removedAt"))
                throw FormatException("event removed payload");
            const auto gazeboId = nonEmptyMember(data, "gazeboId");
            if (!gazeboId)
                throw FormatException("event gazeboId");
            const auto removedAt = stringMember(data, "removedAt");
            if (!removedAt || !parseIso8601(*removedAt))
                throw FormatException("event removedAt");
            m_gazebos.remove(*gazeboId);
            m_activity.removeGazebo(*gazeboId);
            change.removed.append(*gazeboId);
        }
    } catch (const std::exception &) {
        report(ignored + QStringLiteral(" type=")
               + gazebo_failures::typeName(std::current_exception()));
        return std::nullopt;
    }
    m_seenEventIds.insert(*id);
    change.eventIds.append(*id);
    return change;
}

bool GazeboStore::applyRecordingState(const SocketEvent &event)
{
    if (event.type() != u"gazebo.recording_state.updated")
        return false;
    const QString malformed =
        QStringLiteral("event=realtime outcome=ignored eventType=recording_state reason=malformed");
    const Json &data = event.data();
    const Json *scope = scopeOf(event);
    const auto gazeboId = nonEmptyMember(data, "gazeboId");
    const Json *session = findMember(data, "activeRecordingSession");
    if (event.version() != 1 || !scope || stringMember(*scope, "type") != u"gazebo" || !gazeboId
        || stringMember(*scope, "id") != *gazeboId || !session) {
        report(malformed);
        return true;
    }
    const Gazebo *held = m_gazebos.find(*gazeboId);
    if (!held)
        return true;
    if (!session->is_null() && !session->is_object()) {
        report(malformed);
        return true;
    }
    try {
        std::optional<ActiveRecordingSession> parsed;
        if (session->is_object())
            parsed = ActiveRecordingSession::fromJson(*session);
        const std::optional<qint64> revision = event.revision();
        if (revision && *revision >= 0
            && revisionOf(held->recordingStateRevision) < DecimalInteger(*revision)) {
            m_gazebos.insert(*gazeboId,
                             held->withRecordingState(parsed, QString::number(*revision)));
            notify();
        }
    } catch (const std::exception &) {
        report(QStringLiteral("event=realtime outcome=ignored eventType=recording_state type=")
               + gazebo_failures::typeName(std::current_exception()));
    }
    return true;
}

void GazeboStore::bufferPresenceEvent(const SocketEvent &event)
{
    QString key;
    if (const auto revision = event.revision()) {
        key = QString::number(*revision);
    } else {
        key = event.id().value_or(event.type()) + QLatin1Char('/')
            + QString::number(m_presenceBuffer.size());
    }
    m_presenceBuffer.insert(key, event); // a present key keeps its place
    while (m_presenceBuffer.size() > std::size_t(kBufferLimit)) {
        const QString oldest = m_presenceBuffer.begin()->first;
        m_presenceBuffer.remove(oldest);
    }
}

void GazeboStore::drainPresenceBuffer()
{
    std::vector<SocketEvent> events = m_presenceBuffer.values();
    std::stable_sort(events.begin(), events.end(), [](const SocketEvent &a, const SocketEvent &b) {
        return a.revision().value_or(-1) < b.revision().value_or(-1);
    });
    m_presenceBuffer.clear();
    for (const SocketEvent &event : events)
        m_activity.apply(event);
}

} // namespace quillora
