#pragma once
// Tells the server that new messages reached this device without the person opening their chat.
// Whenever the chat list shows a chat whose newest position lies beyond what was settled, it
// makes sure the chat's newest messages are in the timeline cache and then reports the newest
// sequenced message of the cached window as delivered. When that message is the person's own it
// only records the position locally.
//
// The composition root makes one per attached account, right after the account's cache stores,
// and starts it at once; it is stopped when the session ends or leaves its workspace, by the
// update shutdown and when the root is disposed. Chats are delivered one after another, each
// step awaited; a generation raised by every start and stop replaces cancellation: work begun
// before it changed records nothing further.

#include "core/async/shared_task.h"
#include "core/async/subscriptions.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class ChatListStore;
class MessagesApi;
class TimelineCache;
struct CachedTimeline;

class BackgroundDelivery : public QObject {
    Q_OBJECT
public:
    // Changes of the chat list within this time lead to one collection.
    static constexpr Duration kDebounce = std::chrono::seconds(1);

    using TokenProvider = std::function<std::optional<QString>()>;
    using UserIdProvider = std::function<std::optional<QString>()>;

    // Stopped until start(). Every argument outlives the instance.
    BackgroundDelivery(ChatListStore &chats, MessagesApi &api, std::shared_ptr<TimelineCache> cache,
                       TokenProvider sessionToken, UserIdProvider currentUserId, Clock &clock,
                       QObject *parent = nullptr);
    ~BackgroundDelivery() override;

    // Follows the chat list and collects at once; nothing when running.
    void start();
    // Forgets every queued chat and every recorded position, and waits for the running drain.
    QCoro::Task<> stop();
    // stop() without waiting.
    void dispose();

    bool isRunning() const { return m_running; }
    // The position up to which a chat needs nothing more; none when not recorded.
    std::optional<qint64> settledAt(const QString &chatId) const;
    // The position at which the chat's cache did not verify; none when not recorded.
    std::optional<qint64> deferredAt(const QString &chatId) const;
    qsizetype queued() const { return m_queue.size(); }
    // Awaits the running drain; at once when none runs.
    QCoro::Task<> waitForDrain();

private:
    void onChatsChanged();
    void collect(quint64 generation);
    bool wants(const QString &chatId, std::optional<qint64> claim) const;
    void drain();
    QCoro::Task<> drainAll(quint64 generation);
    QCoro::Task<> deliver(QString chatId, quint64 generation);
    QCoro::Task<> report(QString chatId, CachedTimeline window, quint64 generation);
    std::optional<qint64> claimOf(const QString &chatId) const;

    ChatListStore &m_chats;
    MessagesApi &m_api;
    std::shared_ptr<TimelineCache> m_cache;
    TokenProvider m_sessionToken;
    UserIdProvider m_currentUserId;
    Clock &m_clock;

    bool m_running = false;
    quint64 m_generation = 0;
    QList<QString> m_queue;
    QSet<QString> m_queued;
    QHash<QString, qint64> m_settled;
    QHash<QString, qint64> m_deferred;
    Timer m_debounce;
    SharedTask<> m_drain;
    Subscriptions m_subscriptions;
};

} // namespace quillora
