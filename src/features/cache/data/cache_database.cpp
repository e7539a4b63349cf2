#include "features/cache/data/cache_database.h"

#include "core/diagnostics/diagnostic_record.h"
#include "core/storage/sqlite_database.h"
#include "features/cache/data/cache_events.h"
#include "features/cache/data/cache_fault.h"
#include "features/cache/data/cache_log.h"
#include "features/cache/data/cache_quarantine.h"
#include "features/cache/data/cache_schema.h"
#include "features/cache/data/outbox_carry.h"

#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <stdexcept>

namespace quillora {

namespace {

// The file was written by a newer build: leave it alone and run without a cache.
class NewerCacheVersion : public std::runtime_error {
public:
    NewerCacheVersion(int onDisk, int supported)
        : std::runtime_error(QStringLiteral("schema %1 is newer than supported schema %2")
                                 .arg(onDisk)
                                 .arg(supported)
                                 .toStdString())
    {
    }
};

// The file opened but lacks tables the cache cannot work without.
class UnusableCache : public std::runtime_error {
public:
    explicit UnusableCache(const QStringList &missing)
        : std::runtime_error(
              (QStringLiteral("cache is missing ") + missing.join(QStringLiteral(", "))).toStdString())
    {
    }
};

QCoro::Task<> closeQuietly(std::shared_ptr<SqliteDatabase> database)
{
    try {
        co_await database->close();
    } catch (const std::exception &error) {
        qCWarning(lcCache).noquote() << "closing the database failed:" << error.what();
    }
}

// Reads `user_version` through a read-only connection of its own, never creating a missing
// file. Any failure counts as "not newer".
QCoro::Task<bool> hasNewerSchema(QString path)
{
    std::shared_ptr<SqliteDatabase> probe;
    int version = 0;
    try {
        if (!co_await fileExists(path))
            co_return false;
        probe = co_await SqliteDatabase::open(path, SqliteDatabase::Mode::ReadOnly);
        auto readVersion = [](SqliteConnection &c) { return c.userVersion(); };
        version = co_await probe->run(readVersion);
    } catch (const std::exception &) {
        version = 0;
    }
    if (probe)
        co_await closeQuietly(probe);
    co_return version > kCacheSchemaVersion;
}

// Opens the file (creating it when missing) and migrates it to the current version.
QCoro::Task<std::shared_ptr<SqliteDatabase>> openAt(QString path)
{
    auto database = co_await SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWriteCreate);
    std::exception_ptr failure;
    auto migrate = [](SqliteConnection &c) {
        const int version = c.userVersion();
        if (version > kCacheSchemaVersion)
            throw NewerCacheVersion(version, kCacheSchemaVersion);
        if (version < kCacheSchemaVersion)
            migrateCache(c, version, kCacheSchemaVersion);
    };
    try {
        co_await database->run(migrate);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await closeQuietly(database);
        std::rethrow_exception(failure);
    }
    co_return database;
}

QCoro::Task<> requireTables(std::shared_ptr<SqliteDatabase> database)
{
    auto findMissing = [](SqliteConnection &c) {
        QSet<QString> present;
        for (const auto &row : c.query(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'table'"))) {
            if (const auto name = row.text(QStringLiteral("name")))
                present.insert(*name);
        }
        QStringList missing;
        for (const QString &name : requiredCacheTables()) {
            if (!present.contains(name))
                missing << name;
        }
        return missing;
    };
    const QStringList missing = co_await database->run(findMissing);
    if (!missing.isEmpty()) {
        co_await closeQuietly(database);
        throw UnusableCache(missing);
    }
}

// Reads the whole file's structure; a damaged page fails it.
QCoro::Task<> requireIntact(std::shared_ptr<SqliteDatabase> database)
{
    auto check = [](SqliteConnection &c) {
        QStringList findings;
        for (const auto &row : c.query(QStringLiteral("PRAGMA quick_check"))) {
            const auto *finding = row.size() > 0 ? std::get_if<QString>(&row.at(0)) : nullptr;
            findings << (finding ? finding->left(200) : QStringLiteral("?"));
        }
        return findings;
    };
    const QStringList findings = co_await database->run(check);
    if (findings != QStringList{QStringLiteral("ok")})
        throw CacheDamagedException(findings.join(QStringLiteral("; ")));
}

// Ends the write probe's transaction on purpose, so nothing it wrote persists.
struct ProbeDone {};

// Gives none when the write succeeded, else the SQLite code of the refusal (0 when there was
// none). Damage is not a refusal: it passes on, and the file is moved aside.
template<typename Write>
std::optional<int> refusal(Write write)
{
    try {
        write();
    } catch (const SqliteException &error) {
        if (isDamageCode(error.code()))
            throw;
        return error.code();
    } catch (...) {
        return 0;
    }
    return std::nullopt;
}

// Writes a row in a transaction that is then rolled back on purpose.
QCoro::Task<std::optional<int>> refusesWrites(std::shared_ptr<SqliteDatabase> database)
{
    auto probe = [](SqliteConnection &c) {
        return refusal([&] {
            try {
                c.transaction([&] {
                    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS _write_probe (x INTEGER)"));
                    c.execute(QStringLiteral("INSERT INTO _write_probe (x) VALUES (1)"));
                    throw ProbeDone{};
                });
            } catch (const ProbeDone &) {
            }
        });
    };
    co_return co_await database->run(probe);
}

// Commits a write that changes nothing (the version stored again): a transaction rolled back
// before its commit never reaches the disk in write-ahead-log mode, so only a commit finds a
// full disk.
QCoro::Task<std::optional<int>> refusesCommits(std::shared_ptr<SqliteDatabase> database)
{
    auto probe = [](SqliteConnection &c) {
        return refusal([&] { c.transaction([&] { c.setUserVersion(c.userVersion()); }); });
    };
    co_return co_await database->run(probe);
}

CacheOpening unavailable(QString reason, std::optional<int> sqliteCode)
{
    return CacheOpening{nullptr, CacheUnavailable{std::move(reason), sqliteCode}};
}

} // namespace

const QString CacheDatabase::kFileName = QStringLiteral("quillora-cache.db");

CacheDatabase::CacheDatabase(std::shared_ptr<SqliteDatabase> database, Clock &clock)
    : m_database(std::move(database)), m_clock(clock), m_guard(CacheGuard::create(clock))
{
    // Damage found while running is not mended under the running stores: the next start moves
    // the file aside, with its outbox carried across.
    m_database->setDamageListener([path = m_database->path()] {
        qCWarning(lcCache) << "a statement found the cache file damaged; it is moved aside at the "
                              "next start";
        detail::markDamagedNow(path);
    });
}

CacheDatabase::~CacheDatabase() = default;

QString CacheDatabase::accountKey(const QString &workspaceId, const QString &userId)
{
    return workspaceId + QLatin1Char(':') + userId;
}

bool CacheUnavailable::diskFull() const
{
    return sqliteCode && (*sqliteCode & 0xff) == SQLITE_FULL;
}

QCoro::Task<std::shared_ptr<CacheDatabase>> CacheDatabase::open(CacheLocator locator,
                                                                Clock &clock)
{
    const CacheOpening opening = co_await openReporting(std::move(locator), clock);
    std::shared_ptr<CacheDatabase> database = opening.database;
    co_return database;
}

QCoro::Task<CacheOpening> CacheDatabase::openReporting(CacheLocator locator, Clock &clock)
{
    QString path;
    try {
        const CacheLocation location = co_await locator(kFileName);
        path = location.path;
    } catch (const std::exception &error) {
        qCWarning(lcCache).noquote() << "no cache folder:" << error.what();
        co_return CacheOpening{};
    }
    if (co_await hasNewerSchema(path))
        co_return CacheOpening{};

    // A run whose statements found the file damaged left a marker: move the file aside now.
    std::optional<CacheFault> fault;
    std::optional<int> faultCode;
    if (co_await fileExists(damageMarkerPath(path)))
        fault = CacheFault::Damage;

    std::shared_ptr<SqliteDatabase> database;
    bool newer = false;
    if (!fault) {
        try {
            database = co_await openAt(path);
            co_await requireTables(database);
            co_await requireIntact(database);
            std::optional<int> refused = co_await refusesWrites(database);
            if (!refused) {
                // The probe's rollback makes SQLite read the schema again, and a damaged header
                // it let pass the first time can fail every later statement: read it once more
                // here, where a failure still moves the file aside.
                co_await requireTables(database);
                refused = co_await refusesCommits(database);
            }
            if (refused) {
                co_await closeQuietly(std::exchange(database, nullptr));
                co_await recordCacheWriteRefused(clock);
                co_return unavailable(QStringLiteral("write_refused"),
                                      *refused ? refused : std::nullopt);
            }
            std::shared_ptr<CacheDatabase> cache(new CacheDatabase(database, clock));
            co_await cache->carryStrandedOutboxes(path, std::nullopt);
            co_return CacheOpening{cache, std::nullopt};
        } catch (const NewerCacheVersion &) {
            newer = true;
        } catch (const std::exception &error) {
            qCWarning(lcCache).noquote() << "the cache file is unusable:" << error.what();
            fault = classifyCacheFailure(std::current_exception());
            faultCode = sqliteCodeOf(error);
        }
    }
    if (database && !database->isClosed())
        co_await closeQuietly(std::exchange(database, nullptr));
    if (newer)
        co_return CacheOpening{};
    if (fault == CacheFault::Disk) {
        // The file may be whole and hold unsent work: keep it, and try again next start.
        const QString reason = diskFaultReason(faultCode);
        co_await recordCacheUnavailable(reason, faultCode, clock);
        co_return unavailable(reason, faultCode);
    }

    // Recovery: move the file aside, build a fresh one, carry the unsent outbox across.
    const bool present = co_await fileExists(path);
    const std::optional<QString> kept = co_await quarantineDatabase(path, clock.now());
    std::optional<QString> keptName;
    if (kept)
        keptName = QFileInfo(*kept).fileName();
    co_await recordCacheQuarantined(keptName, clock);
    if (present && !kept) {
        // Never deleted: it may hold unsent work. Moving it is tried again next start.
        co_await recordCacheUnavailable(QStringLiteral("not_moved"), std::nullopt, clock);
        co_return unavailable(QStringLiteral("not_moved"), std::nullopt);
    }
    co_await removeDamageMarker(path);
    std::optional<CacheFault> freshFault;
    std::optional<int> freshCode;
    try {
        auto fresh = co_await openAt(path);
        std::shared_ptr<CacheDatabase> cache(new CacheDatabase(fresh, clock));
        co_await cache->carryStrandedOutboxes(path, keptName);
        co_return CacheOpening{cache, std::nullopt};
    } catch (const std::exception &error) {
        // The copy keeps its outbox; the next start that can build the file carries it.
        qCWarning(lcCache).noquote() << "a fresh cache file cannot be built:" << error.what();
        freshFault = classifyCacheFailure(std::current_exception());
        freshCode = sqliteCodeOf(error);
    }
    if (freshFault == CacheFault::Disk) {
        const QString reason = diskFaultReason(freshCode);
        co_await recordCacheUnavailable(reason, freshCode, clock);
        co_return unavailable(reason, freshCode);
    }
    co_return CacheOpening{};
}

QCoro::Task<> CacheDatabase::carryStrandedOutboxes(QString path,
                                                   std::optional<QString> quarantinedNowName)
{
    const QStringList copies = co_await unsalvagedQuarantineCopies(path);
    bool stranded = false;
    for (const QString &copy : copies) {
        const QString name = QFileInfo(copy).fileName();
        const OutboxCarryResult carried =
            co_await carryOutboxAcross(copy, m_database, m_clock.now().millis());
        if (carried.complete)
            co_await markQuarantineSalvaged(copy);
        else
            stranded = true;
        co_await recordOutboxCarried(
            carried, m_clock,
            name == quarantinedNowName ? std::nullopt : std::optional<QString>(name));
    }
    m_strandedOutbox = stranded;
}

QCoro::Task<> CacheDatabase::registerAccount(QString workspaceId, QString userId)
{
    const QString key = accountKey(workspaceId, userId);
    const qint64 now = m_clock.now().millis();
    auto database = m_database;
    co_await database->run([key, workspaceId, userId, now](SqliteConnection &c) {
        c.execute(QStringLiteral(
                      "INSERT INTO accounts (account_key, workspace_id, user_id, updated_at) "
                      "VALUES (?, ?, ?, ?) "
                      "ON CONFLICT (account_key) DO UPDATE SET updated_at = excluded.updated_at"),
                  {key, workspaceId, userId, now});
    });
}

QCoro::Task<> CacheDatabase::forgetAccount(QString accountKey)
{
    auto database = m_database;
    co_await database->run([accountKey](SqliteConnection &c) {
        c.execute(QStringLiteral("DELETE FROM accounts WHERE account_key = ?"), {accountKey});
    });
}

QCoro::Task<QStringList> CacheDatabase::forgetUser(QString userId)
{
    auto database = m_database;
    const QStringList keys = co_await database->run([userId](SqliteConnection &c) {
        QStringList gone;
        for (const SqlRow &row : c.query(
                 QStringLiteral("SELECT account_key FROM accounts WHERE user_id = ?"), {userId}))
            gone.append(row.text(QStringLiteral("account_key")).value_or(QString()));
        c.execute(QStringLiteral("DELETE FROM accounts WHERE user_id = ?"), {userId});
        return gone;
    });
    co_return keys;
}

QCoro::Task<> CacheDatabase::close()
{
    auto database = m_database;
    co_await database->close();
}

} // namespace quillora
