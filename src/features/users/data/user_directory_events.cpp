// The user directory's side of realtime: presence and profile events, the connection's status,
// and how persons read from the server take over what events said before.

#include "core/async/spawn.h"
#include "core/json/json.h"
#include "features/realtime/data/realtime_connection.h"
#include "features/realtime/domain/socket_event.h"
#include "features/users/data/user_directory_store.h"

namespace quillora {

namespace {

// An absent or unreadable envelope version is accepted; a readable one must be 1.
bool isSupportedVersion(const SocketEvent &event)
{
    const auto version = event.version();
    return !version || *version == 1;
}

// The data's "userId" when it is a non-empty text.
std::optional<QString> eventUserId(const SocketEvent &event)
{
    const Json *user = findMember(event.data(), "userId");
    if (!user || !user->is_string() || user->get_ref<const std::string &>().empty())
        return std::nullopt;
    return toQString(user->get_ref<const std::string &>());
}

// A text member of the data that may be absent or null (none) but of no other type.
bool readOptionalText(const Json &data, std::string_view key, std::optional<QString> &out)
{
    const Json *value = findMember(data, key);
    if (!value || value->is_null()) {
        out.reset();
        return true;
    }
    if (!value->is_string())
        return false;
    out = toQString(value->get_ref<const std::string &>());
    return true;
}

} // namespace

const WorkspaceUser *UserDirectoryStore::findListed(const QString &id) const
{
    if (const WorkspaceUser *person = m_roster.users.find(id))
        return person;
    return m_results.users.find(id);
}

const WorkspaceUser *UserDirectoryStore::findKnown(const QString &id) const
{
    if (const WorkspaceUser *person = findListed(id))
        return person;
    return m_fetched.find(id);
}

void UserDirectoryStore::replace(const QString &id, const WorkspaceUser &person)
{
    for (UserMap *map : {&m_roster.users, &m_results.users, &m_fetched}) {
        if (WorkspaceUser *held = map->find(id))
            *held = person;
    }
}

void UserDirectoryStore::adopt(const std::vector<WorkspaceUser> &persons)
{
    // A record read from the server is fresher than any presence event applied before it.
    for (const WorkspaceUser &person : persons) {
        m_stale.remove(person.id);
        m_confirmedAt.remove(person.id);
        if (const auto pending = m_pendingPresence.take(person.id)) {
            replace(person.id, person.withPresence(pending->status, pending->lastSeenAt));
            m_confirmedAt.insert(person.id, pending->occurredAt);
        }
    }
}

void UserDirectoryStore::onEvent(const SocketEvent &event)
{
    if (m_disposed)
        return;
    if (event.type() == QLatin1String("workspace.user.profile_changed"))
        onProfileChanged(event);
    else if (event.type() == QLatin1String("presence.changed"))
        onPresenceChanged(event);
}

bool UserDirectoryStore::isNewEvent(const SocketEvent &event) const
{
    if (!isSupportedVersion(event))
        return false;
    const auto eventId = event.id();
    return !eventId || !m_seenEventIds.contains(*eventId);
}

void UserDirectoryStore::remember(const SocketEvent &event)
{
    if (const auto eventId = event.id())
        m_seenEventIds.insert(*eventId);
}

void UserDirectoryStore::onPresenceChanged(const SocketEvent &event)
{
    if (!isNewEvent(event))
        return;
    const auto userId = eventUserId(event);
    if (!userId)
        return;
    const Json &data = event.data();
    const PresenceStatus status = presenceStatusOf(data);
    const Instant occurredAt = event.occurredAt().value_or(m_clock.now());
    const auto lastSeenAt = presenceLastSeenAt(data);
    remember(event);
    applyPresence(*userId, status, occurredAt, lastSeenAt);
}

void UserDirectoryStore::applyPresence(const QString &userId, PresenceStatus status,
                                       Instant occurredAt, std::optional<Instant> lastSeenAt)
{
    if (const WorkspaceUser *known = findListed(userId)) {
        if (const auto confirmed = m_confirmedAt.constFind(userId);
            confirmed != m_confirmedAt.constEnd() && *confirmed > occurredAt)
            return; // older than what is shown
        m_confirmedAt.insert(userId, occurredAt);
        const bool wasStale = m_stale.remove(userId);
        if (known->presence != status || lastSeenAt) {
            replace(userId, known->withPresence(status, lastSeenAt));
            notify();
        } else if (wasStale) {
            notify();
        }
        return;
    }
    // Not known yet: kept until the person arrives in a page or a single fetch.
    if (const PendingPresence *pending = m_pendingPresence.find(userId);
        pending && pending->occurredAt > occurredAt)
        return;
    m_pendingPresence.insert(userId, PendingPresence{status, occurredAt, lastSeenAt});
    while (m_pendingPresence.size() > kPendingPresenceLimit)
        m_pendingPresence.remove(m_pendingPresence.begin()->first);
}

void UserDirectoryStore::onProfileChanged(const SocketEvent &event)
{
    if (!isNewEvent(event))
        return;
    const auto userId = eventUserId(event);
    const Json &data = event.data();
    const Json *version = findMember(data, "version");
    if (!userId || !version || !version->is_number_integer())
        return;
    // Both keys are taken as they are: a missing one clears the field. A value of another
    // type makes the event malformed.
    std::optional<QString> avatarUrl;
    std::optional<QString> displayName;
    if (!readOptionalText(data, "avatarUrl", avatarUrl)
        || !readOptionalText(data, "displayName", displayName))
        return;
    remember(event);
    const WorkspaceUser *known = findKnown(*userId);
    if (!known)
        return;
    const qint64 profileVersion = version->get<qint64>();
    if (known->profileVersion >= profileVersion)
        return;
    replace(*userId, known->withProfile(avatarUrl, displayName, profileVersion));
    notify();
}

void UserDirectoryStore::onRealtimeStatus()
{
    const bool ready = m_realtime->status() == RealtimeStatus::Ready;
    if (ready && !m_wasReady && m_phase == UserDirectoryPhase::ready) {
        spawn(refreshPresence(), "user directory presence refresh");
    } else if (!ready && m_wasReady) {
        for (const UserMap *map : {&m_roster.users, &m_results.users}) {
            for (const auto &entry : *map)
                m_stale.insert(entry.first);
        }
        notify();
    }
    m_wasReady = ready;
}

} // namespace quillora
