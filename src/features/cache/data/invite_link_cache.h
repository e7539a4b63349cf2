#pragma once
// The link URL of each workspace invite the account remembered, by invite id. Failures reach
// the caller, which decides what to do with them.

#include "core/time/clock.h"
#include "core/util/ordered_map.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace quillora {

class SqliteDatabase;

class InviteLinkCache {
public:
    InviteLinkCache(std::shared_ptr<SqliteDatabase> database, QString accountKey, Clock &clock);

    const QString &accountKey() const { return m_accountKey; }

    // Invite id -> link URL, in the order the rows come.
    QCoro::Task<OrderedMap<QString, QString>> read();
    // Stores the link as written now, replacing an earlier one of the same invite.
    QCoro::Task<> write(QString inviteId, QString url);
    QCoro::Task<> forget(QString inviteId);

private:
    std::shared_ptr<SqliteDatabase> m_database;
    QString m_accountKey;
    Clock &m_clock;
};

} // namespace quillora
