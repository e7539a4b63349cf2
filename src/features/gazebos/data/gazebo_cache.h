#pragma once
// One account's gazebo list in the local cache, with the point in the gazebo change feed it
// reflects (cursor and sequence) and the ids of the feed events already applied. The tables
// belong to the cache schema; this is the only code that reads and writes them.
//
// Every write is one transaction: it commits whole or leaves the tables as they were and
// raises. The store orders its writes itself. The writes go straight to the connection, not
// through the cache's write guard, so a sealed cache does not refuse them.

#include "core/time/clock.h"
#include "features/gazebos/domain/gazebo.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quillora {

class SqliteDatabase;

struct CachedGazebos {
    QList<Gazebo> gazebos; // sorted by Gazebo::compare
    std::optional<QString> cursor;
    QSet<QString> seenEventIds;
    std::optional<qint64> sequence;
};

struct GazeboCacheChange {
    QList<Gazebo> upserted;
    QStringList removed; // gazebo ids
    QStringList eventIds;
    std::optional<QString> cursor;
    std::optional<qint64> sequence;
    bool saveCursor = false; // store cursor and sequence as given, none included
};

class GazeboCache {
public:
    // `accountKey` is "<workspaceId>:<userId>"; the clock stamps the stored feed position.
    GazeboCache(std::shared_ptr<SqliteDatabase> database, QString accountKey, Clock &clock);

    const QString &accountKey() const { return m_accountKey; }

    // The account's gazebos (rows that do not read as a gazebo are skipped), its feed position
    // and seen event ids; none when the account has neither gazebos nor a position, and on any
    // failure. Never raises.
    QCoro::Task<std::optional<CachedGazebos>> read();
    // Upserts, removes, records event ids and, with saveCursor, stores the position.
    QCoro::Task<> apply(GazeboCacheChange change);
    // Replaces everything of the account: the list, the event ids and, with saveBoundary, the
    // position (without it the account is left with no position at all).
    QCoro::Task<> replaceSnapshot(QList<Gazebo> gazebos, QStringList eventIds = {},
                                  std::optional<QString> cursor = std::nullopt,
                                  std::optional<qint64> sequence = std::nullopt,
                                  bool saveBoundary = false);

private:
    std::shared_ptr<SqliteDatabase> m_database;
    QString m_accountKey;
    Clock &m_clock;
};

} // namespace quillora
