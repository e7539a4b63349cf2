#pragma once
// The account's most recently used GIFs (at most 24), as the GIF store encoded them. Failures
// reach the caller, which decides what to do with them.

#include "core/json/json_fwd.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace quillora {

class SqliteDatabase;

class RecentGifsCache {
public:
    static constexpr int kLimit = 24;

    RecentGifsCache(std::shared_ptr<SqliteDatabase> database, QString accountKey, Clock &clock);

    const QString &accountKey() const { return m_accountKey; }

    // The items, most recently used first; rows that are not a JSON object are skipped.
    QCoro::Task<QList<Json>> read();
    // Stores `item` (an object) as used now and keeps only the 24 most recent of the account.
    QCoro::Task<> remember(QString assetId, Json item);

private:
    std::shared_ptr<SqliteDatabase> m_database;
    QString m_accountKey;
    Clock &m_clock;
};

} // namespace quillora
