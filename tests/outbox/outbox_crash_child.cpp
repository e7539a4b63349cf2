// A writer that the crash test kills with SIGKILL at random moments. It opens the cache in the
// given folder, runs the account attach's outbox steps (identity migration, resume), and then
// enqueues, claims, completes, fails, cancels, retries and moves operations in a seeded random
// loop until it is killed. It reports on stdout, one line each:
//   O             about to open the cache
//   W             a write is about to start (the test kills soon after some of these)
//   R             attached; the loop starts
//   E <resource>  an operation with this resource id was enqueued (committed)
//   S <operation> this operation was recorded as sent (committed)
//   F <what>      an unexpected failure (the test fails)
// A message that carries an attachment names the attachment's operation in its payload
// ("attachmentOperation"), so the test can tell that the two were written together.
//
// With a countdown above 0 the writer also kills itself with SIGKILL once SQLite has run that
// many times 16 virtual-machine steps after the cache opened, which lands inside statements and
// transactions as often as between them.
//
// Usage: outbox_crash_child <folder> <seed> <run> <countdown>
//        outbox_crash_child --fork-server   (the test: one run per line of its input)

#include "core/identity/uuid_v7_generator.h"
#include "core/storage/sqlite_database.h"
#include "fake_clock.h"
#include "fork_server.h"
#include "core/util/errors.h"
#include "features/cache/data/cache_database.h"
#include "features/outbox/data/durable_outbox_store.h"
#include "features/outbox/data/outbox_identity_migration.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <random>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

const QString kOwner = QStringLiteral("crash-worker");
const QString kUser = QStringLiteral("u1");

void report(const char *tag, const QString &value = {})
{
    std::printf("%s%s%s\n", tag, value.isEmpty() ? "" : " ", value.toUtf8().constData());
    std::fflush(stdout);
}

std::atomic<long> stepsLeft{0};

int countDownToKill(void *)
{
    if (stepsLeft.fetch_sub(1) == 1)
        std::raise(SIGKILL);
    return 0;
}

QCoro::Task<CacheLocation> locateIn(QString folder, QString name)
{
    co_return CacheLocation{QDir(folder).filePath(name)};
}

struct Writer {
    DurableOutboxStore &store;
    FakeClock &clock;
    std::mt19937 random;
    OutboxPartition partitions[2];
    QStringList known;

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    OutboxPartition &anyPartition() { return partitions[below(2)]; }

    QCoro::Task<DurableOutboxOperation> enqueue(OutboxPartition partition, OutboxKind kind,
                                                std::optional<QString> chatId,
                                                QStringList dependencies = {})
    {
        const QString resource = newUuidV7();
        const QString payload = dependencies.isEmpty()
            ? QStringLiteral("{\"text\":\"x\"}")
            : QStringLiteral("{\"text\":\"x\",\"attachmentOperation\":\"%1\"}")
                  .arg(dependencies.front());
        report("W");
        const OutboxEnqueueOptions options{.chatId = chatId, .dependencies = dependencies};
        auto op = co_await store.enqueue(QStringLiteral("fp"), kind, partition, payload, resource,
                                         options);
        report("E", resource);
        known << op.operationId;
        co_return op;
    }

    QCoro::Task<> finish(const OutboxPartition &partition, const DurableOutboxOperation &op)
    {
        const int outcome = below(10);
        const Instant now = clock.now();
        if (outcome == 0)
            co_return; // still running when the run ends: its lease lapses
        report("W");
        const OutboxTransitionOptions byOwner{.expectedLeaseOwner = kOwner};
        if (outcome <= 2) {
            const OutboxTransitionOptions retry{.expectedLeaseOwner = kOwner,
                                                .failureCode = QString("transport_error"),
                                                .failureMessage = QString("down"),
                                                .failureRetryable = true,
                                                .nextAttemptAt = now + 1s};
            co_await store.transition(partition, op.operationId, OutboxState::RetryWait, retry);
            co_return;
        }
        if (outcome == 3) {
            const OutboxTransitionOptions failure{.expectedLeaseOwner = kOwner,
                                                  .failureCode = QString("rejected"),
                                                  .failureRetryable = below(2) == 0};
            co_await store.transition(partition, op.operationId, OutboxState::PermanentFailure,
                                      failure);
            co_return;
        }
        if (op.kind == OutboxKind::Message) {
            co_await store.transition(partition, op.operationId, OutboxState::Sent, byOwner);
            report("S", op.operationId);
            // The message carried its attachment: the upload is consumed.
            for (const QString &dependency :
                 co_await store.dependencies(partition, op.operationId)) {
                report("W");
                const OutboxTransitionOptions none;
                co_await store.transition(partition, dependency, OutboxState::Consumed, none);
            }
            co_return;
        }
        const OutboxTransitionOptions held{
            .expectedLeaseOwner = kOwner, .leaseExpiresAt = now + 30s, .leaseOwner = kOwner};
        auto uploading = held;
        uploading.progress = 0.0;
        co_await store.transition(partition, op.operationId, OutboxState::Uploading, uploading);
        co_await store.updateProgress(partition, op.operationId, kOwner, now + 30s, now, 0.5);
        co_await store.transition(partition, op.operationId, OutboxState::Completing, held);
        co_await store.transition(partition, op.operationId, OutboxState::Processing, held);
        co_await store.updateResult(partition, op.operationId, QStringLiteral("{\"id\":\"a\"}"),
                                    kOwner, now);
        co_await store.transition(partition, op.operationId, OutboxState::Ready, byOwner);
    }

    // An operation this run enqueued or claimed, if any.
    std::optional<QString> pick()
    {
        if (known.isEmpty())
            return std::nullopt;
        return known[below(static_cast<int>(known.size()))];
    }

    QCoro::Task<> step()
    {
        const int action = below(100);
        const OutboxPartition partition = anyPartition();
        if (action < 35) {
            // Text messages; chats m0..m2 move between the workspaces.
            const bool moving = below(2) == 0;
            co_await enqueue(partition, OutboxKind::Message,
                             QStringLiteral("%1%2").arg(moving ? "m" : "a").arg(below(3)));
        } else if (action < 45) {
            const auto file = co_await enqueue(partition, OutboxKind::Attachment, std::nullopt);
            const QStringList dependencies{file.operationId};
            co_await enqueue(partition, OutboxKind::Message, QStringLiteral("a%1").arg(below(3)),
                             dependencies);
        } else if (action < 75) {
            report("W");
            const auto claimed = co_await store.claim(2, 4, clock.now(), kOwner, partition);
            for (const auto &op : claimed) {
                known << op.operationId;
                co_await finish(partition, op);
            }
        } else if (action < 81) {
            if (const auto id = pick()) {
                report("W");
                co_await store.cancel(partition, *id);
            }
        } else if (action < 87) {
            const int from = below(2);
            report("W");
            co_await store.moveChat(QStringLiteral("m%1").arg(below(3)), partitions[from],
                                    partitions[1 - from].workspaceId);
        } else if (action < 93) {
            if (const auto id = pick()) {
                report("W");
                co_await store.retry(partition, *id);
            }
        } else {
            clock.advance(31s);
            report("W");
            co_await store.recoverExpiredLeases(partition, clock.now());
        }
        clock.advance(100ms);
    }
};

QCoro::Task<int> run(QString folder, unsigned seed, int runIndex, long countdown)
{
    const CacheLocator locator = [folder](QString name) { return locateIn(folder, name); };
    // Each run starts an hour after the last one, so leases of a killed run have lapsed.
    FakeClock clock(Instant::fromMillis(1'767'225'600'000) + std::chrono::hours(runIndex));
    report("O");
    auto cache = co_await CacheDatabase::open(locator, clock);
    if (!cache) {
        report("F", QStringLiteral("no cache"));
        co_return 2;
    }
    if (countdown > 0) {
        stepsLeft = countdown;
        auto arm = [](SqliteConnection &c) {
            sqlite3_progress_handler(c.handle(), 16, countDownToKill, nullptr);
        };
        co_await cache->database()->run(arm);
    }
    // The account's subject text changes every fourth run; the identity migration then carries
    // the partitions of both workspaces over (and is killed while doing so now and then).
    const QString subject = runIndex / 4 % 2 == 0 ? QStringLiteral("s1") : QStringLiteral("s2");
    DurableOutboxStore store(*cache, clock);
    OutboxIdentityMigration migration(*cache);
    Writer writer{store, clock, std::mt19937(seed), {}};
    for (int i = 0; i < 2; ++i) {
        const QString workspace = i == 0 ? QStringLiteral("w1") : QStringLiteral("w2");
        report("W");
        co_await migration.run(subject, kUser, workspace);
        report("W");
        writer.partitions[i] = co_await store.resume(subject, kUser, workspace);
    }
    report("R");
    for (;;) {
        try {
            co_await writer.step();
        } catch (const OutboxLeaseLostException &) {
        } catch (const OutboxFencedException &) {
        } catch (const StateError &) {
            // retry or cancel of an operation in a state that refuses it
        } catch (const std::exception &error) {
            report("F", QString::fromUtf8(error.what()));
            co_return 3;
        }
    }
}

QCoro::Task<> runThenQuit(QString folder, unsigned seed, int runIndex, long countdown)
{
    const int code = co_await run(folder, seed, runIndex, countdown);
    QCoreApplication::exit(code);
}

// One run, from the start: the program's main, or a worker of the fork server.
int runOnce(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: outbox_crash_child <folder> <seed> <run> <countdown>\n");
        return 64;
    }
    const QString folder = args[1];
    const unsigned seed = args[2].toUInt();
    const int runIndex = args[3].toInt();
    const long countdown = args[4].toLong();
    QTimer::singleShot(0, &app, [folder, seed, runIndex, countdown] {
        runThenQuit(folder, seed, runIndex, countdown);
    });
    return app.exec();
}

} // namespace

// Started with `--fork-server` by the test, which then asks for every run (fork_server.h).
int main(int argc, char **argv)
{
    return quillora::test::runOrServeForks(argc, argv, runOnce);
}
