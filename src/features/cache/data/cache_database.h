#pragma once
// The local cache: one SQLite file, `quillora-cache.db`, in the application-support folder,
// shared by all accounts, with one partition per account. Opening never fails outward: when the
// file cannot be used the application runs without a cache (`open` gives null).
//
// The table stores and the durable outbox run their statements on `database()` directly. The
// durable outbox's writes and the root's account attach run through `guard`, which an update
// shutdown seals before it waits for quiet.

#include "features/cache/data/cache_guard.h"
#include "features/cache/data/cache_locator.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace quillora {

class Clock;
class SqliteDatabase;

class CacheDatabase {
public:
    static const QString kFileName; // "quillora-cache.db"

    ~CacheDatabase();
    CacheDatabase(const CacheDatabase &) = delete;
    CacheDatabase &operator=(const CacheDatabase &) = delete;

    // Locates the file with `locator` (databaseLocator in the product), checks, opens and
    // migrates it; quarantines a damaged one and builds a fresh file, carrying the unsent
    // outbox across. Null: run without a cache.
    static QCoro::Task<std::shared_ptr<CacheDatabase>> open(CacheLocator locator, Clock &clock);

    // "<workspaceId>:<userId>".
    static QString accountKey(const QString &workspaceId, const QString &userId);

    const std::shared_ptr<SqliteDatabase> &database() const { return m_database; }

    // Records the account; an existing one only gets a new `updated_at`.
    QCoro::Task<> registerAccount(QString workspaceId, QString userId);
    // Deletes the account's row and, through the foreign keys, everything cached for it. The
    // durable outbox's own tables are left alone.
    QCoro::Task<> forgetAccount(QString accountKey);
    // Deletes the rows of every account of the user, in every workspace, and with them every
    // cached row of those accounts. Gives the account keys that went.
    QCoro::Task<QStringList> forgetUser(QString userId);

    // Runs `action(GuardScope)` as guarded work (see CacheGuard); fails with
    // CacheSealedException while sealed.
    template<typename Action>
    auto guard(Action action)
    {
        return m_guard->run(std::move(action));
    }
    // Runs `action` directly as part of the guarded work `scope` belongs to.
    template<typename Action>
    auto guard(const GuardScope &scope, Action action)
    {
        return m_guard->run(scope, std::move(action));
    }

    void seal() { m_guard->seal(); }
    void unseal() { m_guard->unseal(); }
    bool isSealed() const { return m_guard->isSealed(); }
    // True when no guarded work runs, within 2 s.
    QCoro::Task<bool> waitForQuiet() { return m_guard->waitForQuiet(); }

    QCoro::Task<> close();

private:
    CacheDatabase(std::shared_ptr<SqliteDatabase> database, Clock &clock);

    std::shared_ptr<SqliteDatabase> m_database;
    Clock &m_clock;
    std::shared_ptr<CacheGuard> m_guard;
};

} // namespace quillora
