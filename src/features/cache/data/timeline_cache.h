#pragma once
// Per chat of one account: a window of the newest messages as the server sent them, the
// window's position (history cursor, chat sequence, fetch time) and the chat's delivered
// marker. Everything references the chat's row of the cached chat list, so nothing is stored
// for a chat the list does not hold. A thread is not in the list: its window hangs on a row of
// its own, marked with its parent chat and written with the window, so it is kept while the
// parent is listed and goes with it.
//
// Writes never fail their callers (a failed write leaves the tables as they were); reads give
// none on any failure.

#include "core/time/clock.h"
#include "features/messages/domain/message.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace quillora {

class SqliteDatabase;

struct CachedTimeline {
    QList<Message> messages; // sorted by Message::compare
    std::optional<QString> cursor;
    std::optional<qint64> sequence;
    Instant fetchedAt; // the epoch when no position is stored
};

class TimelineCache {
public:
    static constexpr int kDefaultWindow = 100;
    static constexpr Duration kDefaultMaxAge = std::chrono::hours(24 * 30); // 2,592,000 s

    TimelineCache(std::shared_ptr<SqliteDatabase> database, QString accountKey, Clock &clock,
                  int window = kDefaultWindow, Duration maxAge = kDefaultMaxAge);

    const QString &accountKey() const { return m_accountKey; }
    // How many of a chat's newest messages are kept.
    int window() const { return m_window; }

    // The chat's window, oldest first; none when nothing usable is stored. A window older than
    // the age limit is deleted instead of returned.
    QCoro::Task<std::optional<CachedTimeline>> read(QString chatId);
    // Stores the server messages among `messages` (local copies, pending and failed ones are
    // skipped) and the position, then trims the window to the newest ones. For a thread,
    // `parentChatId` names its chat; nothing is stored when that chat is not listed.
    QCoro::Task<> remember(QString chatId, QList<Message> messages, std::optional<QString> cursor,
                           Instant fetchedAt, std::optional<qint64> sequence,
                           std::optional<QString> parentChatId = std::nullopt);
    // Raises the delivered marker to at least `sequence`.
    QCoro::Task<> rememberDelivered(QString chatId, qint64 sequence);
    QCoro::Task<std::optional<qint64>> deliveredMarker(QString chatId);
    // Deletes the chat's window, position and delivered marker (and a thread's own row).
    QCoro::Task<> forget(QString chatId);
    // Deletes every window of the account older than the age limit (markers stay).
    QCoro::Task<> expireStale();

private:
    std::shared_ptr<SqliteDatabase> m_database;
    QString m_accountKey;
    Clock &m_clock;
    int m_window;
    qint64 m_maxAgeMs;
};

} // namespace quillora
