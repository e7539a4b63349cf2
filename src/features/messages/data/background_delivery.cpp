/*
 * Compares each chat's newest position in the chat list with what was already handled, and brings
 * the chats that are ahead to a cached window and a delivery report. Control runs from start or
 * onChatsChanged through collect, which fills the queue, and drain, which keeps a single drainAll
 * going, to deliver and then report. m_settled and m_deferred keep a chat from being queued again
 * at the same position; stop empties both, so a later start goes by the delivered marker in the
 * cache. After an await, deliver and report check the object and the generation before they touch
 * a member.
 */
#include "features/messages/data/background_delivery.h"

#include "core/async/spawn.h"
#include "features/cache/data/timeline_cache.h"
#include "features/chats/data/chat_list_store.h"
#include "features/messages/data/messages_api.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcBackgroundDelivery, "quillora.messages.delivery")

namespace quillora {

BackgroundDelivery::BackgroundDelivery(ChatListStore &chats, MessagesApi &api,
                                       std::shared_ptr<TimelineCache> cache,
                                       TokenProvider sessionToken, UserIdProvider currentUserId,
                                       Clock &clock, QObject *parent)
    : QObject(parent),
      m_chats(chats),
      m_api(api),
      m_cache(std::move(cache)),
      m_sessionToken(std::move(sessionToken)),
      m_currentUserId(std::move(currentUserId)),
      m_clock(clock)
{
}

BackgroundDelivery::~BackgroundDelivery()
{
    m_running = false;
    ++m_generation;
}

void BackgroundDelivery::start()
{
    if (m_running)
        return;
    // The flag and the new generation must be set before collect runs below, which returns at once
    // unless it finds both.
    m_running = true;
    ++m_generation;
    m_subscriptions += connect(&m_chats, &ChatListStore::changed, this,
                               &BackgroundDelivery::onChatsChanged, Qt::DirectConnection);
    collect(m_generation);
}

QCoro::Task<> BackgroundDelivery::stop()
{
    if (!m_running)
        co_return;
    m_running = false;
    ++m_generation;
    m_subscriptions.clear();
    m_debounce.cancel();
    // Emptied before the wait, so a running drain finishes only the chat it is on and then finds
    // nothing left, unless start() has filled the queue again.
    m_queue.clear();
    m_queued.clear();
    m_settled.clear();
    m_deferred.clear();
    try {
        co_await waitForDrain();
    } catch (const std::exception &error) {
        qCWarning(lcBackgroundDelivery, "the last delivery drain failed: %s", error.what());
    }
}

void BackgroundDelivery::dispose()
{
    spawn(stop(), "stop background delivery");
}

std::optional<qint64> BackgroundDelivery::settledAt(const QString &chatId) const
{
    const auto found = m_settled.constFind(chatId);
    return found == m_settled.cend() ? std::nullopt : std::optional<qint64>(found.value());
}

std::optional<qint64> BackgroundDelivery::deferredAt(const QString &chatId) const
{
    const auto found = m_deferred.constFind(chatId);
    return found == m_deferred.cend() ? std::nullopt : std::optional<qint64>(found.value());
}

QCoro::Task<> BackgroundDelivery::waitForDrain()
{
    if (!m_drain.isValid() || m_drain.isCompleted())
        co_return;
    const SharedTask<> running = m_drain;
    co_await running;
}

void BackgroundDelivery::onChatsChanged()
{
    if (!m_running)
        return;
    // Captured now, so that a timer set before a stop and a new start does nothing when it fires:
    // those two calls have raised the generation by two.
    const quint64 generation = m_generation;
    m_debounce = m_clock.singleShot(kDebounce, this, [this, generation] {
        if (m_generation == generation)
            collect(generation);
    });
}

std::optional<qint64> BackgroundDelivery::claimOf(const QString &chatId) const
{
    if (!m_chats.contains(chatId))
        return std::nullopt;
    const ChatListItemPtr row = m_chats.byId(chatId);
    return row ? row->lastSequence : std::nullopt;
}

// A chat is wanted only when its claim lies beyond both records. With 42 settled, a claim of 42 is
// refused and 43 is accepted. A deferred 42 works the same way, so a chat whose window did not
// verify is fetched again only once its position has moved.
bool BackgroundDelivery::wants(const QString &chatId, std::optional<qint64> claim) const
{
    if (!claim || *claim == 0)
        return false;
    if (const auto settled = settledAt(chatId); settled && *settled >= *claim)
        return false;
    if (const auto deferred = deferredAt(chatId); deferred && *deferred >= *claim)
        return false;
    return true;
}

void BackgroundDelivery::collect(quint64 generation)
{
    if (generation != m_generation || !m_running)
        return;
    for (const ChatListItemPtr &item : m_chats.items()) {
        if (!m_queued.contains(item->id) && wants(item->id, item->lastSequence)) {
            m_queue.append(item->id);
            m_queued.insert(item->id);
        }
    }
    drain();
}

void BackgroundDelivery::drain()
{
    if (m_drain.isValid() && !m_drain.isCompleted())
        return; // the running drain takes what was queued meanwhile
    m_drain = SharedTask<>(drainAll(m_generation));
}

QCoro::Task<> BackgroundDelivery::drainAll(quint64 generation)
{
    QPointer<BackgroundDelivery> self(this);
    // A drain that outlives a stop and start goes on with the new generation's queue.
    while (self && m_running && !m_queue.isEmpty()) {
        generation = m_generation;
        const QString chatId = m_queue.takeFirst();
        // Removed before the delivery starts, so that a change arriving while this chat is being
        // delivered can queue it again.
        m_queued.remove(chatId);
        co_await deliver(chatId, generation);
    }
}

QCoro::Task<> BackgroundDelivery::deliver(QString chatId, quint64 generation)
{
    QPointer<BackgroundDelivery> self(this);
    // The pointer is tested first because m_generation must not be read once the object is gone.
    const auto current = [&] { return self && m_generation == generation; };
    const std::shared_ptr<TimelineCache> cache = m_cache;
    const std::optional<qint64> claim = claimOf(chatId);
    if (!claim || *claim == 0 || !cache)
        co_return;

    const std::optional<qint64> marker = co_await cache->deliveredMarker(chatId);
    if (!current())
        co_return;
    if (marker && *marker >= *claim) {
        m_settled.insert(chatId, *claim);
        co_return;
    }
    std::optional<CachedTimeline> window = co_await cache->read(chatId);
    if (!current())
        co_return;
    const qint64 position = window && window->sequence ? *window->sequence : 0;
    if (window && position >= *claim) {
        co_await report(chatId, std::move(*window), generation);
        co_return;
    }

    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    // Nothing is recorded without a token or after a failed request, so the chat stays wanted and
    // the next collection queues it again.
    if (!token)
        co_return;
    std::optional<MessagePage> page;
    try {
        page = co_await m_api.history({.chatId = chatId}, *token);
    } catch (const MessagesApiException &) {
    } catch (const TypeError &) {
    }
    if (!page || !current() || !m_chats.contains(chatId))
        co_return;
    // An empty page leaves nothing to report. Settling at the claim, say 9, keeps the chat from
    // being asked for again until the list shows 10.
    if (page->messages.isEmpty()) {
        m_settled.insert(chatId, *claim);
        m_deferred.remove(chatId);
        co_return;
    }
    co_await cache->remember(chatId, page->messages, page->chatCursor, m_clock.now(),
                             page->chatSequence);
    if (!current())
        co_return;
    // The chat may have left the list while its page was being written, so the entry just stored
    // is dropped again.
    if (!m_chats.contains(chatId)) {
        co_await cache->forget(chatId);
        co_return;
    }
    window = co_await cache->read(chatId);
    if (!current())
        co_return;
    // The page's own sequence is the stricter goal when the server has moved on. With a claim of
    // 12 and a page at 15, a window that reads back at 13 is not reported; the chat is deferred at
    // 12 and tried again from 13.
    const qint64 target = page->chatSequence.value_or(*claim);
    if (window && !window->messages.isEmpty() && window->sequence && *window->sequence >= target) {
        m_deferred.remove(chatId);
        co_await report(chatId, std::move(*window), generation);
        co_return;
    }
    // The window did not verify (the cache refused it): wait until the chat moves on.
    m_deferred.insert(chatId, *claim);
}

QCoro::Task<> BackgroundDelivery::report(QString chatId, CachedTimeline window, quint64 generation)
{
    if (!window.sequence)
        co_return;
    const qint64 position = *window.sequence;
    // Searched from the back, passing over messages without a sequence, because the server is told
    // a message's sequence and not the window's. A window at 20 may end in a message at 18, and
    // then 18 is sent.
    const auto last = std::find_if(window.messages.crbegin(), window.messages.crend(),
                                   [](const Message &message) { return message.sequence.has_value(); });
    if (last == window.messages.crend())
        co_return;
    const Message newest = *last;
    QPointer<BackgroundDelivery> self(this);
    const auto current = [&] { return self && m_generation == generation; };
    const std::shared_ptr<TimelineCache> cache = m_cache;

    const std::optional<QString> userId = m_currentUserId ? m_currentUserId() : std::nullopt;
    if (userId && newest.senderId == *userId) {
        co_await cache->rememberDelivered(chatId, position);
        if (current())
            m_settled.insert(chatId, position);
        co_return;
    }
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token)
        co_return;
    std::optional<qint64> delivered;
    std::optional<qint64> available;
    try {
        delivered = co_await m_api.markDelivered(chatId, *newest.sequence, *token);
    } catch (const MessagesReadAheadException &error) {
        available = error.availableSequence();
    } catch (const MessagesApiException &) {
        co_return;
    }
    if (!current())
        co_return;
    // On success the marker takes the higher of the server's answer and the window's position;
    // after a read-ahead refusal it takes only what the server has available. With a window at 20
    // and 15 available, the marker is 15 while m_settled gets 20: this run leaves the chat alone,
    // but after a restart a claim of 20 is tried again.
    co_await cache->rememberDelivered(chatId, delivered ? std::max(*delivered, position) : *available);
    if (current())
        m_settled.insert(chatId, position);
}

} // namespace quillora

#include "moc_background_delivery.cpp"
