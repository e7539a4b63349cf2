/*
 * Holds one group's details and roster and keeps them current through page reads, member commands
 * and realtime events. load() starts a new generation, and a result that returns under an older
 * one is dropped; the roster epoch does the same for a further page once adopt() has replaced the
 * roster. Commands go through runCommand(), which marks the ids it touches busy and, on success,
 * patches the roster or asks for a reload. Reloads run one at a time and leave the phase alone.
 * Observers hear of changes through changed() until dispose().
 */
#include "features/chats/data/group_store.h"

#include "core/async/spawn.h"
#include "core/identity/random_client_id.h"
#include "features/chats/data/chat_event_scope.h"
#include "features/realtime/data/realtime_connection.h"
#include "features/users/domain/presence_status.h"

#include <QPointer>

#include <algorithm>

namespace quillora {

namespace {

const QString kChatNotFound = QStringLiteral("chat_not_found");

// Events after which the roster or the settings are read again.
bool asksForReload(const QString &type)
{
    // Presence is missing here because onEvent() patches it into the roster without a request.
    return type == u"member.added" || type == u"member.removed" || type == u"member.role_changed"
           || type == u"chat.updated" || type == u"member.membership_updated"
           || type == u"member.profile_updated";
}

QHash<QString, ChatMember> rosterOf(const std::vector<ChatMember> &members)
{
    QHash<QString, ChatMember> roster;
    for (const ChatMember &member : members)
        roster.insert(member.userId, member);
    return roster;
}

} // namespace

GroupStore::GroupStore(ChatsApi &api, QString chatId, QString currentUserId,
                       std::function<void()> onAccessLost, Revalidate revalidate,
                       RealtimeConnection &realtime, TokenProvider sessionToken,
                       CommandIds::Generator newCommandId, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_chatId(std::move(chatId)),
      m_currentUserId(std::move(currentUserId)),
      m_onAccessLost(std::move(onAccessLost)),
      m_revalidate(std::move(revalidate)),
      m_sessionToken(std::move(sessionToken)),
      m_newCommandId(newCommandId ? std::move(newCommandId)
                                  : CommandIds::Generator(&randomClientId))
{
    m_eventSubscription += connect(&realtime, &RealtimeConnection::events, this,
                                   &GroupStore::onEvent, Qt::DirectConnection);
}

GroupStore::~GroupStore() = default;

std::optional<QString> GroupStore::session() const
{
    return currentAccessToken(m_sessionToken);
}

const std::vector<ChatMember> &GroupStore::members() const
{
    // Sorted on demand and kept until m_sorted is reset. Whatever changes m_roster must reset it,
    // or the old list is returned; the reference is good only until that reset.
    if (!m_sorted) {
        std::vector<ChatMember> sorted(m_roster.cbegin(), m_roster.cend());
        // Equal rank and name: by user id, so the order does not depend on the hash.
        std::sort(sorted.begin(), sorted.end(), [](const ChatMember &a, const ChatMember &b) {
            const int order = ChatMember::compare(a, b);
            return order != 0 ? order < 0 : a.userId < b.userId;
        });
        m_sorted = std::move(sorted);
    }
    return *m_sorted;
}

// --- loading

QCoro::Task<std::optional<GroupStore::Snapshot>> GroupStore::readSnapshot(QString token,
                                                                            quint64 generation)
{
    QPointer self(this);
    const QString chatId = m_chatId;
    // The two reads go one after the other and are returned together, so a failure of the second
    // leaves the shown details and roster untouched.
    GroupChatDetails details = co_await m_api.groupDetails(chatId, token);
    // A newer load (or the end of the store) makes the rest of this read pointless.
    if (!alive(self) || !m_generation.isCurrent(generation))
        co_return std::nullopt;
    ChatMemberPage firstPage = co_await m_api.members(chatId, std::nullopt, token);
    co_return Snapshot{std::move(details), std::move(firstPage)};
}

void GroupStore::adopt(Snapshot snapshot)
{
    m_details = std::move(snapshot.details);
    // The roster shrinks back to the first page: after three loaded pages, loadMore() starts again
    // at page two.
    m_roster = rosterOf(snapshot.firstPage.items);
    // A fresh walk, or cursors seen while paging the old roster would count as repeats.
    m_rosterWalk = CursorWalk(kMaxRosterPages);
    m_nextCursor = m_rosterWalk.follow(snapshot.firstPage.nextCursor)
                       ? snapshot.firstPage.nextCursor
                       : std::nullopt;
    // Tells a loadMore() still waiting that its page belongs to the old roster.
    ++m_rosterEpoch;
    m_sorted.reset();
}

QCoro::Task<> GroupStore::load()
{
    const auto token = session();
    if (!token || m_disposed)
        co_return;
    // From here on, results of earlier loads and reloads are dropped when they arrive.
    const quint64 generation = m_generation.begin();
    m_phase = GroupPhase::loading;
    m_error.reset();
    notify();

    QPointer self(this);
    // alive() is tested first because m_generation may not be touched once the store is destroyed.
    const auto current = [&] { return alive(self) && m_generation.isCurrent(generation); };
    try {
        std::optional<Snapshot> snapshot = co_await readSnapshot(*token, generation);
        if (!snapshot || !current())
            co_return;
        adopt(std::move(*snapshot));
        m_phase = GroupPhase::ready;
    } catch (const ChatsSessionInvalidException &) {
        if (!current())
            co_return;
        // Stays loading, without an error text, while the sign-in is checked.
        if (m_revalidate)
            spawnCall(m_revalidate, "group: revalidation");
    } catch (const ChatsApiException &failure) {
        if (!current())
            co_return;
        // The phase stays loading and no error is set; the owner is told instead. That callback
        // may destroy the store, hence the check before notify().
        if (failure.code() == kChatNotFound) {
            if (m_onAccessLost)
                m_onAccessLost();
            if (!alive(self))
                co_return;
        } else {
            m_error = failure.message();
            m_phase = GroupPhase::failed;
        }
    }
    notify();
}

QCoro::Task<> GroupStore::loadMore()
{
    const auto token = session();
    if (!token || m_disposed || !m_nextCursor || m_loadingMore)
        co_return;
    m_loadingMore = true;
    notify();
    // Both are needed: load() moves the generation at once, before it has a roster, while a reload
    // moves only the epoch, when it adopts one.
    const quint64 epoch = m_rosterEpoch;
    const quint64 generation = m_generation.current();
    const QString cursor = *m_nextCursor;

    QPointer self(this);
    std::optional<ChatMemberPage> page;
    std::exception_ptr failure;
    // Every exception is caught so that m_loadingMore can be cleared first; left set, it would
    // block all later pages. A failure by itself leaves the cursor unchanged, so the same page can
    // be asked for again.
    try {
        page = co_await m_api.members(m_chatId, cursor, *token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive(self))
        co_return;
    // A load or reload that replaced the roster meanwhile makes this page stale.
    if (page && m_rosterEpoch == epoch && m_generation.isCurrent(generation)) {
        for (ChatMember &member : page->items) {
            // Copied before the move, as the key must not be read from a moved-from member. A
            // member already in the roster is replaced.
            const QString userId = member.userId;
            m_roster.insert(userId, std::move(member));
        }
        m_sorted.reset();
        m_nextCursor = m_rosterWalk.follow(page->nextCursor) ? page->nextCursor : std::nullopt;
    }
    m_loadingMore = false;
    notify();
    if (failure)
        std::rethrow_exception(failure);
}

// --- reloads: one running, one more queued behind it

void GroupStore::requestReload()
{
    if (m_disposed)
        return;
    if (m_reloadRunning) {
        // Five events during one reload lead to a single further run.
        m_reloadAgain = true;
        return;
    }
    m_reloadRunning = true;
    spawn(runReloads(), "group: reload");
}

QCoro::Task<> GroupStore::runReloads()
{
    QPointer self(this);
    do {
        co_await runReload();
        if (!alive(self))
            co_return;
    } while (std::exchange(m_reloadAgain, false));
    // Nothing is awaited between the last look at m_reloadAgain and this line, so no request can
    // slip in unseen.
    m_reloadRunning = false;
}

QCoro::Task<> GroupStore::runReload()
{
    const auto token = session();
    if (!token || m_disposed)
        co_return;
    // A reload keeps the phase and the error; a load started meanwhile wins over it.
    const quint64 generation = m_generation.current();
    QPointer self(this);
    const auto current = [&] { return alive(self) && m_generation.isCurrent(generation); };
    try {
        std::optional<Snapshot> snapshot = co_await readSnapshot(*token, generation);
        if (!snapshot || !current())
            co_return;
        adopt(std::move(*snapshot));
        notify();
    } catch (const ChatsApiException &failure) {
        if (!current())
            co_return;
        // Anything else leaves the shown data as it is.
        if (failure.code() == kChatNotFound && m_onAccessLost)
            m_onAccessLost();
    }
}

// --- commands

std::optional<QString> GroupStore::commandFailure(const ChatsApiException &failure)
{
    if (dynamic_cast<const ChatsSessionInvalidException *>(&failure) && m_revalidate)
        spawnCall(m_revalidate, "group: revalidation");
    return failure.message();
}

bool GroupStore::anyBusy(const QStringList &ids) const
{
    // One busy id refuses the whole command: adding a and b while b is being changed sends
    // nothing. An empty list is never busy.
    return std::any_of(ids.cbegin(), ids.cend(),
                       [this](const QString &id) { return m_busy.contains(id); });
}

void GroupStore::markBusy(const QStringList &ids, bool busy)
{
    for (const QString &id : ids) {
        if (busy)
            m_busy.insert(id);
        else
            m_busy.remove(id);
    }
}

namespace {

// A command's reply object is of no further use.
QCoro::Task<> sent(QCoro::Task<Json> command)
{
    co_await std::move(command);
}

QCoro::Task<std::optional<QString>> nothingSent()
{
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<QString>> GroupStore::runCommand(QStringList busyIds, bool saving,
                                                           Send send, Apply applied)
{
    // A refused start returns nullopt just as a success does. A save is blocked only by another
    // save, and a member command only by a shared id.
    const auto token = session();
    if (!token || m_disposed || (saving ? m_saving : anyBusy(busyIds)))
        co_return std::nullopt;
    m_saving = m_saving || saving;
    markBusy(busyIds, true);
    notify();
    const quint64 generation = m_generation.current();

    QPointer self(this);
    std::optional<QString> text;
    // The two callables are kept in this coroutine's frame, so their captures last through the
    // wait. applied() touches the store and runs only after the alive check.
    try {
        co_await send(*token);
        if (!alive(self))
            co_return std::nullopt;
        // After a newer load the roster may predate the command: read it again instead.
        if (m_generation.isCurrent(generation))
            applied();
        else
            requestReload();
    } catch (const ChatsApiException &failure) {
        if (!alive(self))
            co_return std::nullopt;
        text = commandFailure(failure);
    }
    if (saving)
        m_saving = false;
    // Cleared after applied(), so a patched roster and the idle ids go out in one notification.
    markBusy(busyIds, false);
    notify();
    co_return text;
}

QCoro::Task<std::optional<QString>> GroupStore::setRole(QString userId, QString role)
{
    return runCommand(
        {userId}, false,
        [this, userId, role](QString token) {
            return sent(m_api.setMemberRole(m_chatId, m_newCommandId(), userId, role, token));
        },
        [this, userId, role] {
            // The member may have left the roster during the wait, for example through a reload
            // that kept only the first page.
            const auto member = m_roster.find(userId);
            if (member == m_roster.end())
                return;
            ChatMember::Changes changes;
            changes.role = role;
            *member = member->copyWith(changes);
            m_sorted.reset();
        });
}

QCoro::Task<std::optional<QString>> GroupStore::removeMember(QString userId)
{
    return runCommand(
        {userId}, false,
        [this, userId](QString token) {
            return sent(m_api.removeMember(m_chatId, m_newCommandId(), userId, token));
        },
        [this, userId] {
            // The member may be on a page not loaded yet, where this removes nothing; the count in
            // the details drops all the same, 12 to 11, and never below 0.
            m_roster.remove(userId);
            m_sorted.reset();
            if (m_details)
                m_details = m_details->copyWith(std::max<qint64>(0, m_details->memberCount - 1));
        });
}

QCoro::Task<std::optional<QString>> GroupStore::transferOwnership(QString userId)
{
    return runCommand(
        {userId}, false,
        [this, userId](QString token) {
            // The token comes before the user id here, unlike in the other member calls; both are
            // strings, so a swap would still compile.
            return sent(m_api.transferOwnership(m_chatId, m_newCommandId(), token, userId));
        },
        [this] { requestReload(); });
}

QCoro::Task<std::optional<QString>> GroupStore::addMembers(QStringList userIds)
{
    if (userIds.isEmpty())
        return nothingSent();
    return runCommand(
        userIds, false,
        [this, userIds](QString token) {
            return sent(m_api.addMembers(m_chatId, m_newCommandId(), userIds, token));
        },
        [this] { requestReload(); });
}

QCoro::Task<std::optional<QString>> GroupStore::addBots(QStringList botIds)
{
    if (botIds.isEmpty())
        return nothingSent();
    return runCommand(
        botIds, false,
        [this, botIds](QString token) -> QCoro::Task<> {
            // One at a time, in order; the first refusal stops the rest.
            QPointer self(this);
            // For bots a, b and c with b refused, a is already added, c is not sent, and the
            // caller gets the text of b's failure. Each bot has its own command id.
            for (const QString &botId : botIds) {
                co_await m_api.addBot(m_chatId, botId, m_newCommandId(), token);
                if (!self || m_disposed)
                    co_return;
            }
        },
        [this] { requestReload(); });
}

QCoro::Task<std::optional<QString>> GroupStore::save(QString title, QString description,
                                                     std::optional<QString> avatarAttachmentId,
                                                     bool removeAvatar)
{
    return runCommand(
        {}, true,
        [this, title, description, avatarAttachmentId, removeAvatar](QString token) {
            // Two booleans stand side by side: removeAvatar, then whether the description is
            // empty. A swap would compile.
            return m_api.updateGroup(avatarAttachmentId, m_chatId, removeAvatar,
                                     description.isEmpty(), m_newCommandId(), description, token,
                                     title);
        },
        [this] { requestReload(); });
}

// --- events

void GroupStore::onEvent(const SocketEvent &event)
{
    if (m_disposed || !isEventOfChat(event, m_chatId))
        return;
    const QString &type = event.type();
    if (type == u"chat.member_presence.changed") {
        applyPresence(event.data());
        return;
    }
    if (!asksForReload(type))
        return;
    // The user's own removal ends access, so nothing is read again. An event without a readable
    // user id falls through to the reload, as does every removal when m_currentUserId is empty.
    if (type == u"member.removed" && !m_currentUserId.isEmpty()) {
        const Json *userId = findMember(event.data(), "userId");
        if (userId && userId->is_string() && toQString(userId->get<std::string>()) == m_currentUserId) {
            if (m_onAccessLost)
                m_onAccessLost();
            return;
        }
    }
    requestReload();
}

void GroupStore::applyPresence(const Json &data)
{
    const Json *userId = findMember(data, "userId");
    if (!userId || !userId->is_string())
        return;
    const auto member = m_roster.find(toQString(userId->get<std::string>()));
    if (member == m_roster.end())
        return;
    ChatMember::Changes changes;
    changes.presence = presenceStatusOf(data);
    // A missing or non-string lastSeenAt clears the stored time.
    const Json *lastSeen = findMember(data, "lastSeenAt");
    if (lastSeen && lastSeen->is_string())
        changes.lastSeenAt = presenceLastSeenAt(data); // an unreadable text keeps the old time
    else
        changes.clearLastSeenAt = true;
    *member = member->copyWith(changes);
    // The sorted list holds copies, so it must be rebuilt even when the order stays the same.
    m_sorted.reset();
    notify();
}

void GroupStore::dispose()
{
    // Later loads, reloads and commands return before they send, and notify() stays silent; the
    // object itself may live on.
    m_disposed = true;
    m_eventSubscription.clear();
}

void GroupStore::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_group_store.cpp"
