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
#include <optional>

namespace quillora {

class CacheDatabase;
class Clock;
class SqliteDatabase;

// Why a start runs without the cache although the file is there: the disk is full or failing,
// the file is busy, or it accepts no writes. The file is kept with everything it holds (its
// unsent outbox among it) and is tried again at the next start.
struct CacheUnavailable {
    QString reason; // as the "cache.unavailable" event names it, or "write_refused"
    std::optional<int> sqliteCode;

    bool diskFull() const;
};

struct CacheOpening {
    std::shared_ptr<CacheDatabase> database; // null: run without a cache
    // Set when the person should hear that this start runs without the cache. None when the
    // cache opened, and for the quiet cases (no folder, a file of a newer build).
    std::optional<CacheUnavailable> unavailable;
};

class CacheDatabase {
public:
    static const QString kFileName; // "quillora-cache.db"

    ~CacheDatabase();
    CacheDatabase(const CacheDatabase &) = delete;
    CacheDatabase &operator=(const CacheDatabase &) = delete;

    // Locates the file with `locator` (databaseLocator in the product), checks, opens and
    // migrates it. A damaged file (corrupt, not a database, failing its integrity check, or
    // found damaged by a statement of an earlier run) or one that cannot be this build's cache
    // is moved aside and a fresh file built; a fault of the disk (full, failing, busy) keeps the
    // file and gives no cache for this start. Once a file is open, the unsent outbox of every
    // quarantined copy not yet carried (this start's, and those an earlier start could not
    // carry) is carried into it.
    static QCoro::Task<CacheOpening> openReporting(CacheLocator locator, Clock &clock);
    // The same, giving only the database (null: run without a cache).
    static QCoro::Task<std::shared_ptr<CacheDatabase>> open(CacheLocator locator, Clock &clock);

    // "<workspaceId>:<userId>".
    static QString accountKey(const QString &workspaceId, const QString &userId);

    const std::shared_ptr<SqliteDatabase> &database() const { return m_database; }

    // Whether a quarantined copy still holds unsent work this file does not have (its carry
    // failed at this start): files that work may need must not be swept.
    bool hasStrandedOutbox() const { return m_strandedOutbox; }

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
    // Carries every quarantined copy not yet carried into this file, oldest first.
    // `quarantinedNowName` names this start's copy, reported as the first carry of a
    // quarantine is.
    QCoro::Task<> carryStrandedOutboxes(QString path, std::optional<QString> quarantinedNowName);

    std::shared_ptr<SqliteDatabase> m_database;
    bool m_strandedOutbox = false;
    Clock &m_clock;
    std::shared_ptr<CacheGuard> m_guard;
};

} // namespace quillora
