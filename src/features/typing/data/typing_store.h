#pragma once
// Who is typing in which chat, from the server's "typing.started" and "typing.stopped" events,
// and the signed-in user's own typing commands, throttled.
//
// A typist is shown from its "typing.started" until its "typing.stopped", its deadline (the
// server's "expiresAt" when it lies at most 30 s ahead, else 8 s), the connection leaving
// `ready`, or clear(). `changed` is emitted when a typist is added or removed, not when a
// deadline moves.

#include "core/async/subscriptions.h"
#include "core/json/json_fwd.h"
#include "core/time/clock.h"
#include "core/util/ordered_map.h"
#include "core/util/ordered_set.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillora {

class RealtimeConnection;
class SocketEvent;

class TypingStore : public QObject {
    Q_OBJECT
public:
    using UserIdProvider = std::function<std::optional<QString>()>;

    static constexpr Duration kDefaultDeadline = std::chrono::seconds(8);
    static constexpr Duration kMaxDeadlineAhead = std::chrono::seconds(30);
    static constexpr Duration kSendThrottle = std::chrono::seconds(3);

    // Subscribes to the connection's events and status at once.
    TypingStore(RealtimeConnection &realtime, UserIdProvider currentUserId,
                Clock &clock, QObject *parent = nullptr);
    ~TypingStore() override;

    // The users typing in `chatId`, in the order they started; empty when nobody types.
    QStringList typistsIn(const QString &chatId) const;

    // The signed-in user typed in `chatId`: sends typing.start at most once per 3 s, and only
    // in a chat the server confirmed on a ready connection.
    void typingIn(const QString &chatId);
    // The signed-in user stopped typing (or sent): typing.stop, when typing.start went out.
    void stoppedTypingIn(const QString &chatId);

    // Forgets every typist and announcement (session end, workspace change).
    void clear();
    void dispose();

signals:
    void changed();

private:
    struct Typist {
        Instant at;       // when the event that last started this typist happened
        Instant deadline; // dropped after this
    };
    using ChatTypists = OrderedMap<QString, Typist>;

    void onEvent(const SocketEvent &event);
    void onRealtimeStatus();
    Instant deadlineFrom(const Json *serverValue) const;
    void startTypist(const QString &chatId, const QString &userId, Instant at,
                     const Json *serverDeadline);
    void removeTypist(const QString &chatId, const QString &userId);
    void scheduleSweep();
    void expire();
    void notify();

    RealtimeConnection &m_realtime;
    UserIdProvider m_currentUserId;
    Clock &m_clock;
    OrderedMap<QString, ChatTypists> m_typists;
    Subscriptions m_subscriptions;
    Timer m_sweep;
    bool m_realtimeReady = false;
    bool m_disposed = false;
    OrderedMap<QString, Instant> m_announcedAt;
    OrderedSet<QString> m_announced;
};

} // namespace quillora
