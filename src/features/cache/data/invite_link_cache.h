#pragma once
// The link URL of each workspace invite the account remembered, by invite id, so that an invite
// made on this device can be copied and shared again later. A bearer link lets whoever holds it
// join the workspace: the URL itself lives in the secure store (the system's key store), one
// entry per invite; the cache's table keeps only which invites of the account have one and
// since when. Rows an older build wrote with the URL in the clear are moved into the secure
// store when read. Failures reach the caller, which decides what to do with them.

#include "core/time/clock.h"
#include "core/util/ordered_map.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace quillora {

class SecureStore;
class SqliteDatabase;

class InviteLinkCache {
public:
    // `secrets` must outlive the cache.
    InviteLinkCache(std::shared_ptr<SqliteDatabase> database, SecureStore &secrets,
                    QString accountKey, Clock &clock);

    const QString &accountKey() const { return m_accountKey; }

    // Invite id -> link URL, in the order the rows come; an invite whose URL the secure store
    // no longer holds is left out.
    QCoro::Task<OrderedMap<QString, QString>> read();
    // Stores the link as written now, replacing an earlier one of the same invite.
    QCoro::Task<> write(QString inviteId, QString url);
    QCoro::Task<> forget(QString inviteId);
    // Forgets every link of the account (the account is signed out).
    QCoro::Task<> forgetAll();

    // The secure store's key of an invite's link.
    static QString secretKey(const QString &accountKey, const QString &inviteId);

private:
    std::shared_ptr<SqliteDatabase> m_database;
    SecureStore &m_secrets;
    QString m_accountKey;
    Clock &m_clock;
};

} // namespace quillora
