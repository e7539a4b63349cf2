#include "features/cache/data/cache_database.h"

#include "core/storage/sqlite_database.h"
#include "features/cache/data/cache_events.h"
#include "features/cache/data/cache_log.h"
#include "features/cache/data/cache_quarantine.h"
#include "features/cache/data/cache_schema.h"
#include "features/cache/data/outbox_carry.h"

#include <QFileInfo>
#include <QSet>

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

// Ends the write probe's transaction on purpose, so nothing it wrote persists.
struct ProbeDone {};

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

// Writes a row in a transaction that is then rolled back on purpose.
QCoro::Task<bool> acceptsWrites(std::shared_ptr<SqliteDatabase> database)
{
    auto probe = [](SqliteConnection &c) {
        try {
            c.transaction([&] {
                c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS _write_probe (x INTEGER)"));
                c.execute(QStringLiteral("INSERT INTO _write_probe (x) VALUES (1)"));
                throw ProbeDone{};
            });
        } catch (const ProbeDone &) {
            return true;
        } catch (...) {
            return false;
        }
        return false;
    };
    co_return co_await database->run(probe);
}

} // namespace

const QString CacheDatabase::kFileName = QStringLiteral("quillora-cache.db");

CacheDatabase::CacheDatabase(std::shared_ptr<SqliteDatabase> database, Clock &clock)
    : m_database(std::move(database)), m_clock(clock), m_guard(CacheGuard::create(clock))
{
}

CacheDatabase::~CacheDatabase() = default;

QString CacheDatabase::accountKey(const QString &workspaceId, const QString &userId)
{
    return workspaceId + QLatin1Char(':') + userId;
}

QCoro::Task<std::shared_ptr<CacheDatabase>> CacheDatabase::open(CacheLocator locator,
                                                                Clock &clock)
{
    QString path;
    try {
        const CacheLocation location = co_await locator(kFileName);
        path = location.path;
    } catch (const std::exception &error) {
        qCWarning(lcCache).noquote() << "no cache folder:" << error.what();
        co_return std::shared_ptr<CacheDatabase>();
    }
    if (co_await hasNewerSchema(path))
        co_return std::shared_ptr<CacheDatabase>();

    bool newer = false;
    try {
        auto database = co_await openAt(path);
        co_await requireTables(database);
        if (co_await acceptsWrites(database)) {
            // The probe's rollback makes SQLite read the schema again, and a damaged header it
            // let pass the first time can fail every later statement: read it once more here,
            // where a failure still moves the file aside.
            co_await requireTables(database);
            co_return std::shared_ptr<CacheDatabase>(new CacheDatabase(database, clock));
        }
        co_await closeQuietly(database);
        co_await recordCacheWriteRefused(clock);
        co_return std::shared_ptr<CacheDatabase>();
    } catch (const NewerCacheVersion &) {
        newer = true;
    } catch (const std::exception &error) {
        qCWarning(lcCache).noquote() << "the cache file is unusable:" << error.what();
    }
    if (newer)
        co_return std::shared_ptr<CacheDatabase>();

    // Recovery: move the file aside, build a fresh one, carry the unsent outbox across.
    try {
        const std::optional<QString> kept = co_await quarantineDatabase(path, clock.now());
        std::optional<QString> keptName;
        if (kept)
            keptName = QFileInfo(*kept).fileName();
        co_await recordCacheQuarantined(keptName, clock);
        if (!kept)
            co_await deleteDatabaseFiles(path);
        auto fresh = co_await openAt(path);
        if (kept) {
            const OutboxCarryResult carried = co_await carryOutboxAcross(*kept, fresh);
            if (carried.complete)
                co_await markQuarantineSalvaged(*kept);
            co_await recordOutboxCarried(carried, clock);
        }
        co_return std::shared_ptr<CacheDatabase>(new CacheDatabase(fresh, clock));
    } catch (const std::exception &error) {
        qCWarning(lcCache).noquote() << "a fresh cache file cannot be built:" << error.what();
    }
    co_return std::shared_ptr<CacheDatabase>();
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
