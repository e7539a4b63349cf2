// The durable outbox on a real cache file, with its statements on the SQLite worker:
//   - enqueue, claim and complete 10,000 operations (operations per second), as a stream with
//     a short backlog and as a burst claimed from a backlog of 10,000; argument 0 puts the file
//     in the temporary folder (every commit waits for the disk), 1 in memory-backed storage
//     (what the statements and the worker cost);
//   - one claim next to 1,000 and 100,000 finished rows (memory-backed), through the store
//     (wall time) and as the claim's statements alone (the worker's CPU time), to show that a
//     claim does not grow with the rows a partition keeps.

#include "core/identity/uuid_v7_generator.h"
#include "core/storage/sqlite_database.h"
#include "core/time/clock.h"
#include "features/cache/data/cache_database.h"
#include "features/outbox/data/durable_outbox_store.h"
#include "features/outbox/data/outbox_claims.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <map>

using namespace quillora;

namespace {

constexpr int kOperations = 10'000;
constexpr int kChats = 100;
const QString kOwner = QStringLiteral("bench-worker");

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QCoro::Task<CacheLocation> locateIn(QString folder, QString name)
{
    co_return CacheLocation{QDir(folder).filePath(name)};
}

QString folderTemplate(bool memory)
{
    const QString base = memory && QDir(QStringLiteral("/dev/shm")).exists()
        ? QStringLiteral("/dev/shm")
        : QDir::tempPath();
    return base + QStringLiteral("/quillora-outbox-bench-XXXXXX");
}

// One cache file in a temporary folder with a store over it.
struct Outbox {
    QTemporaryDir dir;
    std::shared_ptr<CacheDatabase> cache;
    SystemClock clock;
    std::unique_ptr<DurableOutboxStore> store;
    int nextSubject = 0;

    explicit Outbox(bool memory) : dir(folderTemplate(memory))
    {
        const QString folder = dir.path();
        const CacheLocator locator = [folder](QString name) { return locateIn(folder, name); };
        cache = QCoro::waitFor(CacheDatabase::open(locator, clock));
        if (!cache)
            std::abort();
        store = std::make_unique<DurableOutboxStore>(*cache, clock);
    }
    ~Outbox() { QCoro::waitFor(cache->close()); }

    // A partition of its own for each measurement.
    OutboxPartition freshPartition()
    {
        const QString subject = QStringLiteral("subject-%1").arg(nextSubject++);
        return QCoro::waitFor(store->resume(subject, QStringLiteral("u1"), QStringLiteral("w1")));
    }

    DurableOutboxOperation enqueue(const OutboxPartition &partition, int i)
    {
        return QCoro::waitFor(
            store->enqueue(QStringLiteral("fp"), OutboxKind::Message, partition,
                           QStringLiteral("{\"text\":\"message %1\"}").arg(i), newUuidV7(),
                           {.chatId = QStringLiteral("chat-%1").arg(i % kChats)}));
    }

    int claimAndComplete(const OutboxPartition &partition)
    {
        const auto claimed =
            QCoro::waitFor(store->claim(0, 4, clock.now(), kOwner, partition));
        for (const auto &op : claimed) {
            QCoro::waitFor(store->transition(partition, op.operationId, OutboxState::Sent,
                                             {.expectedLeaseOwner = kOwner}));
        }
        return static_cast<int>(claimed.size());
    }
};

// Enqueues an operation and, every fourth one, claims and completes what is due: the backlog
// stays short, as when the network keeps up.
void BM_EnqueueClaimComplete10000(benchmark::State &state)
{
    Outbox outbox(state.range(0) == 1);
    for (auto _ : state) {
        const auto partition = outbox.freshPartition();
        int completed = 0;
        for (int i = 0; i < kOperations; ++i) {
            outbox.enqueue(partition, i);
            if (i % 4 == 3)
                completed += outbox.claimAndComplete(partition);
        }
        while (completed < kOperations) {
            const int more = outbox.claimAndComplete(partition);
            if (more == 0) {
                state.SkipWithError("operations left unclaimed");
                break;
            }
            completed += more;
        }
    }
    state.counters["operations/s"] = benchmark::Counter(
        double(kOperations) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EnqueueClaimComplete10000)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// Enqueues 10,000 operations, then claims and completes them all: a backlog after an outage.
void BM_EnqueueThenDrain10000(benchmark::State &state)
{
    Outbox outbox(state.range(0) == 1);
    double enqueueSeconds = 0;
    double drainSeconds = 0;
    for (auto _ : state) {
        const auto partition = outbox.freshPartition();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kOperations; ++i)
            outbox.enqueue(partition, i);
        const auto enqueued = std::chrono::steady_clock::now();
        int completed = 0;
        while (completed < kOperations) {
            const int more = outbox.claimAndComplete(partition);
            if (more == 0) {
                state.SkipWithError("operations left unclaimed");
                break;
            }
            completed += more;
        }
        const auto drained = std::chrono::steady_clock::now();
        enqueueSeconds += std::chrono::duration<double>(enqueued - start).count();
        drainSeconds += std::chrono::duration<double>(drained - enqueued).count();
    }
    const double total = double(kOperations) * double(state.iterations());
    state.counters["enqueued/s"] = total / enqueueSeconds;
    state.counters["claimed+completed/s"] = total / drainSeconds;
}
BENCHMARK(BM_EnqueueThenDrain10000)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// A partition that kept `finished` rows (nine sent messages to one consumed attachment, over
// 100 chats) and has 20 waiting messages in 20 chats of their own.
struct FinishedRows {
    Outbox outbox{true};
    OutboxPartition partition;

    explicit FinishedRows(int finished)
    {
        partition = outbox.freshPartition();
        auto fill = [partition = partition, finished](SqliteConnection &c) {
            c.transaction([&] {
                auto insert = c.prepare(QStringLiteral(
                    "INSERT INTO durable_outbox_operations (operation_id, kind, resource_id, "
                    "account_subject, workspace_id, account_generation, chat_id, enqueue_ordinal, "
                    "payload, payload_version, fingerprint, fingerprint_version, state, attempt, "
                    "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '{}', 1, 'fp', 1, ?, "
                    "1, ?, ?)"));
                for (int i = 0; i < finished; ++i) {
                    const bool attachment = i % 10 == 9;
                    const QString id = QStringLiteral("finished-%1").arg(i);
                    insert.reset();
                    insert.bindAll(
                        {id, QString(attachment ? "attachment" : "message"), id,
                         partition.accountSubject, partition.workspaceId, partition.generation,
                         attachment ? SqlValue(SqlNull{})
                                    : SqlValue(QStringLiteral("old-%1").arg(i % kChats)),
                         attachment ? SqlValue(SqlNull{}) : SqlValue(qint64(i + 1)),
                         QString(attachment ? "consumed" : "sent"), qint64(i), qint64(i)});
                    while (insert.step()) { }
                }
            });
            // Both sizes start alike: statistics gathered, the write-ahead log folded back into
            // the file.
            c.exec(QStringLiteral("ANALYZE"));
            c.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        };
        QCoro::waitFor(outbox.cache->database()->run(std::move(fill)));
        for (int i = 0; i < 20; ++i) {
            QCoro::waitFor(outbox.store->enqueue(QStringLiteral("fp"), OutboxKind::Message,
                                                 partition, QStringLiteral("{}"), newUuidV7(),
                                                 {.chatId = QStringLiteral("live-%1").arg(i)}));
        }
    }

    // Puts the claimed operation back, so every claim finds the same rows.
    void putBack(const QList<DurableOutboxOperation> &claimed)
    {
        for (const auto &op : claimed) {
            QCoro::waitFor(outbox.store->transition(
                partition, op.operationId, OutboxState::RetryWait, {.expectedLeaseOwner = kOwner}));
        }
    }
};

// Made on first use and ended in main, while the application object still exists.
std::map<int, std::unique_ptr<FinishedRows>> sharedRows;

FinishedRows &finishedRows(int finished)
{
    auto &slot = sharedRows[finished];
    if (!slot)
        slot = std::make_unique<FinishedRows>(finished);
    return *slot;
}

// Claims one operation `timedClaim` times over and puts it back each time; `timedClaim` answers
// the claimed operations and how long the measured part took.
template<typename TimedClaim>
void claimRepeatedly(benchmark::State &state, TimedClaim timedClaim)
{
    auto &rows = finishedRows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto [claimed, seconds] = timedClaim(rows);
        state.SetIterationTime(seconds);
        if (claimed.size() != 1)
            state.SkipWithError("nothing claimed");
        rows.putBack(claimed);
    }
}

// One claim through the store: guard, worker, transaction and the event loop round trip.
void BM_ClaimBesideFinishedRows(benchmark::State &state)
{
    claimRepeatedly(state, [](FinishedRows &rows) {
        const auto start = std::chrono::steady_clock::now();
        const auto claimed = QCoro::waitFor(
            rows.outbox.store->claim(0, 1, rows.outbox.clock.now(), kOwner, rows.partition));
        return std::make_pair(
            claimed,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    });
}
BENCHMARK(BM_ClaimBesideFinishedRows)
    ->Arg(1'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The claim's statements alone, inside their transaction on the worker, measured in the
// worker thread's own CPU time: no round trip, no commit, and no time lost to other processes
// of a busy machine.
void BM_ClaimStatementsBesideFinishedRows(benchmark::State &state)
{
    claimRepeatedly(state, [](FinishedRows &rows) {
        const OutboxClaimRequest request{0, 1, rows.outbox.clock.now().millis(), kOwner,
                                         rows.partition};
        auto claim = [request](SqliteConnection &c) {
            double seconds = 0;
            auto claimed = c.transaction([&] {
                const double start = threadCpuSeconds();
                auto operations = claimOutboxOperations(c, request);
                seconds = threadCpuSeconds() - start;
                return operations;
            });
            return std::make_pair(claimed, seconds);
        };
        return QCoro::waitFor(rows.outbox.cache->database()->run(claim));
    });
}
BENCHMARK(BM_ClaimStatementsBesideFinishedRows)
    ->Arg(1'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedRows.clear();
    return 0;
}
