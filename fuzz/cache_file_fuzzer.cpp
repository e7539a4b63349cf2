// The cache file: whatever bytes lie in the cache's place, opening it through the real open path
// never crashes or hangs; a cache that opens is at the current layout with every table it needs,
// and a file moved aside leaves a fresh, usable cache behind.
//
// Input: the first byte picks how the file is made. Even: the remaining bytes are the file. Odd:
// a real cache file of an older, the current or a newer layout version (second byte), with
// accounts and outbox rows, changed by the remaining bytes (four-byte groups: a three-byte
// offset and a byte XORed in there); bit 1 also cuts the file at the last offset. Random bytes
// are rarely a database, so the second form is what reaches migration, quarantine and carry.

#include "core/diagnostics/diagnostic_log.h"
#include "core/storage/sqlite_connection.h"
#include "core/storage/sqlite_database.h"
#include "core/time/clock.h"
#include "features/cache/data/cache_database.h"
#include "features/cache/data/cache_schema.h"
#include "event_loop.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

using namespace quillora;

namespace {

// A clock stopped at one instant (quarantine names stay the same from run to run); its timers
// run in real time.
class StoppedClock final : public Clock {
public:
    Instant now() const override { return Instant::fromMillis(1'772'352'309'042); }
    Timer singleShot(Duration delay, QObject *context, std::function<void()> callback) override
    {
        return m_timers.singleShot(delay, context, std::move(callback));
    }
    Timer periodic(Duration period, QObject *context, std::function<void()> callback) override
    {
        return m_timers.periodic(period, context, std::move(callback));
    }

private:
    SystemClock m_timers;
};

QTemporaryDir *workFolder()
{
    static QTemporaryDir folder; // under TMPDIR; scripts/fuzz points it at memory
    return &folder;
}

QString databasePath()
{
    return QDir(workFolder()->path()).filePath(CacheDatabase::kFileName);
}

void emptyWorkFolder()
{
    QDir folder(workFolder()->path());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(name);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    fuzz::check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the work file");
    fuzz::check(file.write(bytes) == bytes.size(), "cannot write the work file");
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tryExecute(SqliteConnection &c, const char *sql)
{
    try {
        c.execute(QString::fromUtf8(sql));
    } catch (const std::exception &) {
        // The table is not part of this layout version.
    }
}

// A cache file of layout `version` (above the current one: a newer build's file) with an
// account, a legacy outbox row and an unsent durable operation where the layout has them.
QByteArray buildTemplate(int version)
{
    emptyWorkFolder();
    const QString path = databasePath();
    auto database = test::waitFor(SqliteDatabase::open(path));
    test::waitFor(database->run([version](SqliteConnection &c) {
        c.exec(QStringLiteral("PRAGMA page_size = 1024"));
        migrateCache(c, 0, std::min(version, kCacheSchemaVersion));
        if (version > kCacheSchemaVersion)
            c.setUserVersion(version);
        tryExecute(c, "INSERT INTO accounts VALUES ('w1:u1', 'w1', 'u1', 5)");
        tryExecute(c, "INSERT INTO outbox (account_key, client_id, chat_id, payload, created_at) "
                      "VALUES ('w1:u1', 'k1', 'c1', '{\"text\":\"hi\"}', 7)");
        tryExecute(c, "INSERT INTO durable_outbox_operations (operation_id, kind, resource_id, "
                      "account_subject, workspace_id, account_generation, chat_id, "
                      "enqueue_ordinal, payload, payload_version, fingerprint, "
                      "fingerprint_version, state, created_at, updated_at) VALUES ('o1', "
                      "'message', 'o1', 's1', 'w1', 1, 'c1', 1, '{}', 1, 'f', 1, 'queued', 1, 1)");
        c.query(QStringLiteral("PRAGMA journal_mode = DELETE"));
    }));
    test::waitFor(database->close());
    QByteArray bytes = readFile(path);
    emptyWorkFolder();
    return bytes;
}

const QByteArray &templateFor(int version)
{
    static std::map<int, QByteArray> built;
    auto found = built.find(version);
    if (found == built.end())
        found = built.emplace(version, buildTemplate(version)).first;
    return found->second;
}

QByteArray fileFrom(const std::uint8_t *data, std::size_t size)
{
    const std::uint8_t mode = data[0];
    if (!(mode & 1) || size < 2)
        return fuzz::bytesOf(data + 1, size - 1);
    QByteArray file = templateFor(data[1] % (kCacheSchemaVersion + 2));
    qsizetype last = file.size();
    for (std::size_t i = 2; i + 4 <= size && !file.isEmpty(); i += 4) {
        last = ((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]) % file.size();
        file[last] = static_cast<char>(file[last] ^ data[i + 3]);
    }
    if (mode & 2)
        file.truncate(last);
    return file;
}

void checkUsable(CacheDatabase &cache)
{
    const QStringList required = requiredCacheTables();
    const auto [version, missing] = test::waitFor(cache.database()->run([required](SqliteConnection &c) {
        int absent = 0;
        for (const QString &table : required) {
            const SqlValue found = c.scalar(
                QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                {table});
            if (std::get<qint64>(found) == 0)
                ++absent;
        }
        return std::pair{c.userVersion(), absent};
    }));
    fuzz::check(version == kCacheSchemaVersion, "an opened cache is not at the current layout");
    fuzz::check(missing == 0, "an opened cache lacks a table it needs");
}

// A free function, not a capturing lambda: the coroutine must not refer to a closure that is
// gone when it resumes.
QCoro::Task<CacheLocation> locateInWorkFolder(QString name)
{
    co_return CacheLocation{QDir(workFolder()->path()).filePath(name)};
}

bool hasQuarantinedCopy()
{
    return !QDir(workFolder()->path())
                .entryList({CacheDatabase::kFileName + QStringLiteral(".broken-*")}, QDir::Files)
                .isEmpty();
}

// The diagnostics log of the cache's events goes to the work folder, not the user's.
void prepareOnce()
{
    static const bool prepared = [] {
        fuzz::check(workFolder()->isValid(), "no temporary folder");
        const QString logs = QDir(workFolder()->path()).filePath(QStringLiteral("logs"));
        QDir().mkpath(logs);
        setDiagnosticDirectory([logs] { return logs; });
        return true;
    }();
    (void)prepared;
}

void openOnce(const QByteArray &file)
{
    emptyWorkFolder();
    writeFile(databasePath(), file);
    static StoppedClock clock;
    // A failure that escapes open, or a hang (waitFor gives up after 20 s), is a finding.
    const std::shared_ptr<CacheDatabase> cache =
        test::waitFor(CacheDatabase::open(locateInWorkFolder, clock), 20'000);
    if (cache) {
        checkUsable(*cache);
        test::waitFor(cache->close());
    } else {
        fuzz::check(!hasQuarantinedCopy(), "a file was moved aside but no fresh cache was built");
    }
    QFile::remove(QDir(workFolder()->path()).filePath(QStringLiteral("logs/quillora-diagnostics.log")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    prepareOnce();
    try {
        openOnce(fileFrom(data, size));
    } catch (const std::exception &error) {
        fuzz::fail("opening the cache failed outward or hung", error.what());
    }
    return 0;
}
