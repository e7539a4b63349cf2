/*
 * Keeps two separate records over one realtime connection: who else is typing in each chat, and
 * where this client has announced its own typing. Server events add or remove typists, and a
 * single timer set for the earliest deadline removes those whose stop never came. Keystrokes pass
 * a throttle before a start command is sent, and a stop follows only an announced start. Losing
 * readiness empties both records, and changed is emitted only when the set of shown typists
 * changes.
 */
#include "features/typing/data/typing_store.h"

#include "core/json/json.h"
#include "features/realtime/data/realtime_connection.h"
#include "features/realtime/domain/socket_event.h"
#include "features/realtime/domain/socket_protocol.h"

namespace quillora {

TypingStore::TypingStore(RealtimeConnection &realtime, UserIdProvider currentUserId, Clock &clock,
                         QObject *parent)
    : QObject(parent), m_realtime(realtime), m_currentUserId(std::move(currentUserId)),
      m_clock(clock)
{
    // Direct connections run the handlers inside the emission, so the store is already up to date
    // when the signal returns.
    m_subscriptions += connect(&realtime, &RealtimeConnection::events, this,
                               &TypingStore::onEvent, Qt::DirectConnection);
    m_subscriptions += connect(&realtime, &RealtimeConnection::changed, this,
                               &TypingStore::onRealtimeStatus, Qt::DirectConnection);
    // Records the starting state, so that a later signal with the same readiness is not taken for
    // a reconnect.
    m_realtimeReady = realtime.status() == RealtimeStatus::Ready;
}

TypingStore::~TypingStore()
{
    dispose();
}

QStringList TypingStore::typistsIn(const QString &chatId) const
{
    QStringList users;
    if (const ChatTypists *typists = m_typists.find(chatId)) {
        for (const auto &entry : *typists)
            users.append(entry.first);
    }
    return users;
}

void TypingStore::onEvent(const SocketEvent &event)
{
    const QString &type = event.type();
    const bool started = type == QLatin1String("typing.started");
    if (!started && type != QLatin1String("typing.stopped"))
        return;
    // An absent or unreadable version is accepted; a readable one must be 1.
    if (const auto version = event.version(); version && *version != 1)
        return;

    std::optional<QString> chatId;
    // A missing scope type compares unequal and also leads to the "chatId" of the data. A chat
    // scope without an id has no such fallback, and the event is dropped.
    if (event.scopeType() == QLatin1String("chat"))
        chatId = event.scopeId();
    else
        chatId = event.dataText("chatId");
    // Read directly and not through dataText, which would turn a number into text; here a user id
    // that is not a string drops the event.
    const Json *user = findMember(event.data(), "userId");
    if (!chatId || chatId->isEmpty() || !user || !user->is_string())
        return;
    const QString userId = toQString(user->get_ref<const std::string &>());
    if (m_currentUserId && m_currentUserId() == userId)
        return; // the server echoes our own typing

    const Instant at = event.occurredAt().value_or(m_clock.now());
    if (const ChatTypists *typists = m_typists.find(*chatId)) {
        // Applies to starts and stops alike: with a start of 10:00:05 shown, a stop of 10:00:03 is
        // ignored. Equal times pass.
        if (const Typist *shown = typists->find(userId); shown && shown->at > at)
            return; // older than what is shown
    }
    if (started)
        startTypist(*chatId, userId, at, findMember(event.data(), "expiresAt"));
    else
        removeTypist(*chatId, userId);
}

Instant TypingStore::deadlineFrom(const Json *serverValue) const
{
    const Instant now = m_clock.now();
    const Instant fallback = now + kDefaultDeadline;
    if (!serverValue || !serverValue->is_string())
        return fallback;
    const auto deadline = parseIso8601(toQString(serverValue->get_ref<const std::string &>()));
    // The server's deadline counts only when it is later than now and at most kMaxDeadlineAhead
    // away. Otherwise a skewed clock could end the entry at once or keep it far too long.
    if (!deadline || *deadline <= now || *deadline > now + kMaxDeadlineAhead)
        return fallback;
    return *deadline;
}

void TypingStore::startTypist(const QString &chatId, const QString &userId, Instant at,
                              const Json *serverDeadline)
{
    const Instant deadline = deadlineFrom(serverDeadline);
    // A repeated start replaces the time and deadline of a typist already shown. The sweep must be
    // set again, but the visible list is unchanged, so nobody is notified.
    const bool added = m_typists[chatId].insert(userId, Typist{at, deadline});
    scheduleSweep();
    if (added)
        notify();
}

void TypingStore::removeTypist(const QString &chatId, const QString &userId)
{
    ChatTypists *typists = m_typists.find(chatId);
    if (!typists || !typists->remove(userId))
        return;
    // Chats without typists are dropped, which lets clear() take an empty map to mean that nobody
    // is shown.
    if (typists->isEmpty())
        m_typists.remove(chatId);
    scheduleSweep();
    notify();
}

void TypingStore::scheduleSweep()
{
    // One timer serves all chats. With deadlines at 12:00:03 and 12:00:05 it fires for the first,
    // and expire() then sets it for the second.
    m_sweep.cancel();
    std::optional<Instant> earliest;
    for (const auto &chat : m_typists) {
        for (const auto &entry : chat.second) {
            if (!earliest || entry.second.deadline < *earliest)
                earliest = entry.second.deadline;
        }
    }
    if (!earliest)
        return;
    // A deadline already reached gives a zero wait, never a negative one.
    const Duration wait = std::max(*earliest - m_clock.now(), Duration(0));
    m_sweep = m_clock.singleShot(wait, this, [this] { expire(); });
}

void TypingStore::expire()
{
    const Instant now = m_clock.now();
    bool removed = false;
    for (const QString &chatId : m_typists.keys()) {
        ChatTypists &typists = *m_typists.find(chatId);
        for (const QString &userId : typists.keys()) {
            // Inclusive, so a sweep that fires exactly at the deadline removes the entry instead
            // of scheduling another zero wait.
            if (typists.find(userId)->deadline <= now) {
                typists.remove(userId);
                removed = true;
            }
        }
        if (typists.isEmpty())
            m_typists.remove(chatId);
    }
    scheduleSweep();
    if (removed)
        notify();
}

void TypingStore::typingIn(const QString &chatId)
{
    if (m_realtime.status() != RealtimeStatus::Ready
        || !m_realtime.subscribedChats().contains(chatId))
        return;
    const Instant now = m_clock.now();
    // Keystrokes within kSendThrottle of the last sent start send nothing; one exactly that far
    // away announces again.
    if (const Instant *last = m_announcedAt.find(chatId); last && now - *last < kSendThrottle)
        return;
    if (m_realtime.send(SocketProtocol::typingStart(chatId))) {
        m_announcedAt.insert(chatId, now);
        m_announced.insert(chatId);
    }
    // Not sent: nothing is remembered, so the next keystroke tries again.
}

void TypingStore::stoppedTypingIn(const QString &chatId)
{
    // Without an announced start there is nothing to take back, so repeated calls send one stop at
    // most.
    if (!m_announced.remove(chatId))
        return;
    // Forgetting the time lifts the throttle, so typing resumed right after a stop is announced at
    // once.
    m_announcedAt.remove(chatId);
    if (m_realtime.status() == RealtimeStatus::Ready)
        m_realtime.send(SocketProtocol::typingStop(chatId));
}

void TypingStore::onRealtimeStatus()
{
    const bool ready = m_realtime.status() == RealtimeStatus::Ready;
    // Status changes that leave readiness as it was must not reset the throttle.
    if (ready == m_realtimeReady)
        return;
    m_realtimeReady = ready;
    // The first keystroke after a reconnect announces again.
    m_announcedAt.clear();
    m_announced.clear();
    // No stop events can arrive while disconnected, so the shown typists are removed at once.
    if (!ready)
        clear();
}

void TypingStore::clear()
{
    m_announcedAt.clear();
    m_announced.clear();
    m_sweep.cancel();
    if (m_typists.isEmpty())
        return;
    m_typists.clear();
    notify();
}

void TypingStore::dispose()
{
    if (m_disposed)
        return;
    // Set before the teardown, so notify() stays silent from here on. The typists are kept, and a
    // second call, such as the destructor's, returns early.
    m_disposed = true;
    m_sweep.cancel();
    m_subscriptions.clear();
}

void TypingStore::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_typing_store.cpp"
