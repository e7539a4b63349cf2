// The timeline's state, its queries, opening from the cache and the history pages.

#include "features/messages/data/timeline_store.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/cache/data/timeline_cache.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/domain/reaction_catalogue.h"
#include "features/realtime/data/realtime_connection.h"

#include <QMetaObject>
#include <QPointer>

namespace quillora {

namespace {

const QString kSessionExpired = QStringLiteral("Сессия истекла");

// Hands the window to the cache without holding the store: the cache lives as long as the
// write needs it.
QCoro::Task<> rememberWindow(std::shared_ptr<TimelineCache> cache, QString chatId,
                             QList<Message> messages, std::optional<QString> cursor,
                             Instant fetchedAt, std::optional<qint64> sequence,
                             std::optional<QString> parentChatId)
{
    co_await cache->remember(std::move(chatId), std::move(messages), std::move(cursor),
                             fetchedAt, sequence, std::move(parentChatId));
}

// A value of the wrong JSON type inside a reply is read like any reply that lacks what it
// needs.
MessagesApiException unreadableReply(const TypeError &error)
{
    return messagesIncompleteReply(error.message());
}

} // namespace

TimelineStore::TimelineStore(MessagesApi &api, RealtimeConnection &realtime, Clock &clock,
                             TimelineStoreInputs inputs, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_realtime(realtime),
      m_clock(clock),
      m_chatId(std::move(inputs.chatId)),
      m_parentChatId(std::move(inputs.parentChatId)),
      m_cache(std::move(inputs.cache)),
      m_currentUserId(std::move(inputs.currentUserId)),
      m_sessionToken(std::move(inputs.sessionToken)),
      m_nameOf(std::move(inputs.nameOf)),
      m_onSessionInvalid(std::move(inputs.onSessionInvalid)),
      m_chatList(inputs.chatList),
      m_sounds(inputs.sounds),
      m_reactionCatalogue(inputs.reactionCatalogue),
      m_durableOutbox(std::move(inputs.durableOutbox)),
      m_attachedDurableOutbox(std::move(inputs.attachedDurableOutbox)),
      m_outbox(std::move(inputs.outbox))
{
    if (!m_reactionCatalogue) {
        m_ownCatalogue = std::make_unique<ReactionCatalogue>();
        m_reactionCatalogue = m_ownCatalogue.get();
    }
    if (m_durableOutbox)
        listenToDurableOutbox();
    m_subscriptions += connect(&m_realtime, &RealtimeConnection::events, this,
                               &TimelineStore::onEvent, Qt::DirectConnection);
    m_subscriptions += connect(&m_realtime, &RealtimeConnection::changed, this,
                               &TimelineStore::onRealtimeStatus, Qt::DirectConnection);
    m_realtimeReady = m_realtime.status() == RealtimeStatus::Ready;
}

TimelineStore::~TimelineStore()
{
    dispose();
}

void TimelineStore::dispose()
{
    if (m_disposed)
        return;
    // A window write asked for before the end still goes to the cache.
    if (m_diskWriteQueued)
        writeWindowToDisk();
    m_disposed = true;
    m_subscriptions.clear();
    m_gapReloadTimer.cancel();
}

std::optional<QString> TimelineStore::sessionToken() const
{
    // A disposed store may outlive the session that handed it this getter.
    return m_sessionToken && !m_disposed ? m_sessionToken() : std::nullopt;
}

QString TimelineStore::currentUserId() const
{
    return m_currentUserId ? m_currentUserId() : QString();
}

// --- queries

qint64 TimelineStore::lastVisibleSequence() const
{
    const Message *newest =
        m_messages.newest([](const Message &message) { return message.sequence.has_value(); });
    return newest ? *newest->sequence : 0;
}

bool TimelineStore::holds(const QString &id) const
{
    if (m_messages.contains(id))
        return true;
    // A server copy of a send made with a client id is held under the server's id.
    const auto serverId = m_serverIdByClientId.constFind(id);
    if (serverId == m_serverIdByClientId.cend())
        return false;
    const Message *held = m_messages.find(serverId.value());
    return held && held->clientId == id;
}

bool TimelineStore::isMine(const Message &message) const
{
    return message.senderId == currentUserId();
}

bool TimelineStore::isGuestAuthor(const Message &message) const
{
    return message.sender && message.sender->guest && !m_knownMembers.contains(message.senderId);
}

bool TimelineStore::knowsAsGuest(const QString &userId) const
{
    bool known = false;
    m_messages.forEach([&](const Message &message) {
        known = known || (message.senderId == userId && isGuestAuthor(message));
    });
    return known;
}

std::optional<QString> TimelineStore::senderNameOf(const QString &userId) const
{
    const Message *named = m_messages.newest([&](const Message &message) {
        return message.senderId == userId && message.sender
            && !trimUnicode(message.sender->displayName).isEmpty();
    });
    if (!named)
        return std::nullopt;
    return named->sender->displayName;
}

void TimelineStore::rearmFirstShowings()
{
    for (const Message &message : m_messages.ordered()) {
        if (!message.isDeleted() && message.delivery != MessageDelivery::Pending)
            addFreshArrival(message.id);
    }
}

bool TimelineStore::takeFreshArrival(const QString &id)
{
    return m_freshArrivals.remove(id);
}

QCoro::Task<std::optional<LinkPreviewMetadata>> TimelineStore::previewLink(QUrl uri)
{
    const auto token = sessionToken();
    if (!token || m_disposed)
        co_return std::nullopt;
    co_return co_await m_api.previewLink(std::move(uri), *token);
}

void TimelineStore::addFreshArrival(const QString &id)
{
    m_freshArrivals.insert(id);
}

// --- shared steps

void TimelineStore::notify()
{
    if (m_disposed)
        return;
    reportDelivered();
    if (m_messages.hasTouched())
        emit messagesTouched(m_messages.takeTouched());
    emit changed();
}

void TimelineStore::rememberOnDisk()
{
    // Writes are gathered per turn of the event loop: a burst of events ends in one write of the
    // window as it stands after the burst, not one write per event.
    if (!m_cache || m_disposed || m_diskWriteQueued)
        return;
    m_diskWriteQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { writeWindowToDisk(); }, Qt::QueuedConnection);
}

void TimelineStore::writeWindowToDisk()
{
    if (!m_diskWriteQueued || !m_cache)
        return;
    m_diskWriteQueued = false;
    // The cache keeps the newest server messages of its window. Rows it holds stay until newer
    // ones push them out, so handing it the messages that changed since the last write, where
    // they fall inside the window, leaves the same window as handing it every held message.
    const QSet<QString> changed = m_messages.takeUnsaved();
    const auto cacheable = [](const Message &message) {
        return message.source() && message.delivery == MessageDelivery::Stored;
    };
    const std::size_t window = static_cast<std::size_t>(std::max(0, m_cache->window()));
    std::optional<TimelineOrderKey> oldestKept;
    std::size_t kept = 0;
    const TimelineOrder &order = m_messages.order();
    for (std::size_t i = order.size(); i-- > 0 && kept < window;) {
        const Message *message = m_messages.find(order.at(i).id);
        if (message && cacheable(*message)) {
            ++kept;
            oldestKept = order.at(i).key;
        }
    }
    QList<Message> messages;
    for (const QString &id : changed) {
        const Message *message = m_messages.find(id);
        if (message && cacheable(*message) && oldestKept
            && !(TimelineOrderKey::of(*message) < *oldestKept))
            messages.append(*message);
    }
    spawn(rememberWindow(m_cache, m_chatId, std::move(messages), m_syncCursor, m_clock.now(),
                         m_sequence, m_parentChatId),
          "remember the timeline window");
}

void TimelineStore::fail(const QString &text)
{
    if (m_messages.isEmpty())
        m_phase = TimelinePhase::Failed;
    m_error = text;
    notify();
}

bool TimelineStore::holdsStoredMessage() const
{
    return m_messages.newest([](const Message &message) {
        return message.delivery == MessageDelivery::Stored;
    }) != nullptr;
}

void TimelineStore::keepOnlyOwnUnsent()
{
    m_messages.retain(
        [](const Message &message) { return message.delivery != MessageDelivery::Stored; });
    m_serverIdByClientId.clear();
}

// --- opening

QCoro::Task<> TimelineStore::hydrate()
{
    QPointer<TimelineStore> self(this);
    std::exception_ptr failure;
    try {
        co_await hydrateTimeline();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        co_await restoreOutbox();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> TimelineStore::hydrateTimeline()
{
    if (!m_cache || m_disposed || !m_messages.isEmpty())
        co_return;
    QPointer<TimelineStore> self(this);
    // The read runs on the database worker, so a load started in the same turn decides whether
    // it is the first one before anything cached is held.
    auto cache = m_cache;
    auto cached = co_await cache->read(m_chatId);
    if (!cached || !self || m_disposed || !m_messages.isEmpty())
        co_return;
    for (Message &message : cached->messages) {
        if (message.clientId)
            m_serverIdByClientId.insert(*message.clientId, message.id);
        if (!message.isDeleted() && message.delivery != MessageDelivery::Pending)
            addFreshArrival(message.id);
        m_messages.put(std::move(message));
    }
    m_syncCursor = cached->cursor;
    m_sequence = cached->sequence;
    m_phase = TimelinePhase::Ready;
    notify();
}

// --- the newest page

QCoro::Task<> TimelineStore::load()
{
    if (m_loadInFlight.isValid()) {
        m_reloadRequested = true;
        const SharedTask<> running = m_loadInFlight;
        co_await running;
        co_return;
    }
    const SharedTask<> running(loadThenRepeat());
    // A load that ended at once (no session) leaves nothing in flight.
    if (!running.isCompleted())
        m_loadInFlight = running;
    co_await running;
}

QCoro::Task<> TimelineStore::loadThenRepeat()
{
    QPointer<TimelineStore> self(this);
    std::exception_ptr failure;
    try {
        co_await loadNewestPage();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_loadInFlight = SharedTask<>();
        if (m_reloadRequested && !m_disposed) {
            m_reloadRequested = false;
            spawn(load(), "reload the newest timeline page");
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> TimelineStore::loadNewestPage()
{
    const auto token = sessionToken();
    if (!token || m_disposed)
        co_return;
    m_error.reset();
    if (m_messages.isEmpty())
        m_phase = TimelinePhase::Loading;
    notify();
    // Whether this page opens the window is decided now, before the wait: a cached window that
    // arrives meanwhile does not make it a refresh. Own unsent copies do not count: after a hard
    // reset they are all that is held, and the next page must open the window again.
    const bool firstLoad = !holdsStoredMessage();
    m_loadingHistory = true;

    QPointer<TimelineStore> self(this);
    std::exception_ptr passOn;
    try {
        const MessagePage page = co_await m_api.history({.chatId = m_chatId}, *token);
        if (!self || m_disposed)
            co_return;
        takeNewestPage(page, firstLoad);
    } catch (const MessagesSessionInvalidException &) {
        if (self && !m_disposed) {
            fail(kSessionExpired);
            if (m_onSessionInvalid)
                m_onSessionInvalid();
        }
    } catch (const MessagesApiException &error) {
        if (self && !m_disposed)
            fail(error.message());
    } catch (const TypeError &error) {
        if (self && !m_disposed)
            fail(unreadableReply(error).message());
    } catch (...) {
        passOn = std::current_exception();
    }
    if (self && !m_disposed) {
        m_loadingHistory = false;
        const bool gap = drainBuffer();
        // Without a sync cursor the next try of a gap this page did not close is held back.
        if (!gap)
            m_gapReloads.closed();
        else if (!m_syncCursor)
            m_gapReloads.stillOpen(m_clock.now());
        notify();
        if (gap && !busy() && !m_disposed)
            spawn(recover(), "recover the timeline");
    }
    if (passOn)
        std::rethrow_exception(passOn);
}

void TimelineStore::takeNewestPage(const MessagePage &page, bool firstLoad)
{
    // A refresh whose page begins past the next expected sequence left a hole between the held
    // window and the page: the page opens a new window instead (own unsent copies stay).
    bool reopens = false;
    if (!firstLoad && m_sequence) {
        std::optional<qint64> oldest;
        for (const Message &message : page.messages) {
            if (message.sequence && (!oldest || *message.sequence < *oldest))
                oldest = message.sequence;
        }
        reopens = oldest && *oldest > *m_sequence + 1;
    }
    if (reopens) {
        keepOnlyOwnUnsent();
        // Pin changes in the hole were missed as well.
        spawn(loadPins(), "load the pinned messages");
    }
    adopt(page.messages);
    if (firstLoad || reopens)
        m_olderCursor = page.olderCursor;
    if (page.chatSequence && *page.chatSequence >= m_sequence.value_or(-1)) {
        m_sequence = page.chatSequence;
        if (page.chatCursor)
            m_syncCursor = page.chatCursor;
    }
    adoptPeerReceipt(page.peerReceipt);
    m_unsequenced = !page.chatSequence;
    m_phase = TimelinePhase::Ready;
    rememberOnDisk();
    notify();
}

// --- older pages and pages around a message

QCoro::Task<> TimelineStore::loadOlder()
{
    const auto token = sessionToken();
    if (!m_olderCursor || m_loadingOlder || !token || m_disposed)
        co_return;
    const QString cursor = *m_olderCursor;
    m_loadingOlder = true;
    notify();

    QPointer<TimelineStore> self(this);
    std::exception_ptr passOn;
    try {
        const MessagePage page = co_await m_api.history({.chatId = m_chatId, .cursor = cursor}, *token);
        if (!self || m_disposed)
            co_return;
        adopt(page.messages);
        m_olderCursor = page.olderCursor;
    } catch (const MessagesSessionInvalidException &) {
        if (self && !m_disposed && m_onSessionInvalid)
            m_onSessionInvalid();
    } catch (const MessagesApiException &error) {
        if (self && !m_disposed)
            m_error = error.message();
    } catch (const TypeError &error) {
        if (self && !m_disposed)
            m_error = unreadableReply(error).message();
    } catch (...) {
        passOn = std::current_exception();
    }
    if (self && !m_disposed) {
        m_loadingOlder = false;
        notify();
    }
    if (passOn)
        std::rethrow_exception(passOn);
}

QCoro::Task<bool> TimelineStore::loadAround(QString messageId)
{
    const auto token = sessionToken();
    if (!token || m_disposed)
        co_return false;
    if (m_messages.contains(messageId))
        co_return true;

    QPointer<TimelineStore> self(this);
    try {
        const MessagePage page = co_await m_api.history({.chatId = m_chatId, .around = messageId}, *token);
        if (!self || m_disposed)
            co_return false;
        adopt(page.messages);
        notify();
        co_return m_messages.contains(messageId);
    } catch (const MessagesSessionInvalidException &) {
        if (self && !m_disposed && m_onSessionInvalid)
            m_onSessionInvalid();
    } catch (const MessagesApiException &) {
    } catch (const TypeError &) {
    }
    co_return false;
}

} // namespace quillora

#include "moc_timeline_store.cpp"
