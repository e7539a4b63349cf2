// A client that the kill test stops with SIGKILL at random moments. It opens the cache in the
// given folder, resumes the account's outbox partition and runs the message outbox runtime
// against the test's fake server, as the application does. In "send" mode it enqueues text
// messages in a seeded random rhythm and wakes the pump after each, until it is killed; in
// "drain" mode it enqueues nothing, pumps until the chat has nothing pending, reports and ends.
// Time runs on a fake clock that starts ten minutes after the previous run (so a killed run's
// leases have lapsed, and no finished operation is old enough to be purged) and moves one second every 20 ms of real time, which drives the runtime's
// wake, the lease renewals and the retry waits.
//
// It reports on stdout, one line each:
//   R             attached; the runtime runs
//   E <resource>  a message with this id was enqueued (committed)
//   C <resource>  the server accepted this message (the commit)
//   D             drained: nothing pending (drain mode), then it exits 0
//   F <what>      an unexpected failure (the test fails)
//
// Usage: message_outbox_kill_child <folder> <server> <token> <seed> <run> <send|drain>
//        message_outbox_kill_child --fork-server   (the test: one run per line of its input)

#include "core/identity/uuid_v7_generator.h"
#include "core/net/qt_http_client.h"
#include "fake_clock.h"
#include "fork_server.h"
#include "features/cache/data/cache_database.h"
#include "features/messages/data/message_outbox_runtime.h"
#include "features/messages/data/message_outbox_transport.h"
#include "features/messages/data/messages_api.h"
#include "features/outbox/data/durable_outbox_store.h"
#include "features/outbox/data/outbox_transport_router.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <random>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

const QString kChat = QStringLiteral("c1");

void report(const char *tag, const QString &value = {})
{
    std::printf("%s%s%s\n", tag, value.isEmpty() ? "" : " ", value.toUtf8().constData());
    std::fflush(stdout);
}

QCoro::Task<CacheLocation> locateIn(QString folder, QString name)
{
    co_return CacheLocation{QDir(folder).filePath(name)};
}

struct Options {
    QString folder;
    QString server;
    QString token;
    unsigned seed = 0;
    int run = 0;
    bool drainOnly = false;
};

// The clock lives in main, not in the run's coroutine: the run can end inside one of the
// clock's own callbacks (a due wait resumes the last step, which returns), and a clock that
// died with the run would then be used while it is still advancing.
QCoro::Task<int> run(Options options, FakeClock &clock)
{
    const CacheLocator locator = [folder = options.folder](QString name) {
        return locateIn(folder, name);
    };

    auto cache = co_await CacheDatabase::open(locator, clock);
    if (!cache) {
        report("F", QStringLiteral("no cache"));
        co_return 2;
    }
    DurableOutboxStore store(*cache, clock);
    const OutboxPartition partition = co_await store.resume(
        QStringLiteral("s1"), QStringLiteral("u1"), QStringLiteral("w1"));

    QtHttpClient http;
    MessagesApi api(QUrl(options.server), http, clock);
    const std::optional<QString> token = options.token;
    MessageOutboxTransport transport(api, [token] { return token; });
    OutboxTransportRouter router(transport);
    MessageOutboxRuntime runtime([] { report("F", QStringLiteral("session invalid")); }, partition,
                                 router, store, transport,
                                 QStringLiteral("app-outbox-worker-%1").arg(options.run), clock,
                                 secureOutboxJitter());
    QObject::connect(&runtime, &MessageOutboxRuntime::commits,
                     [](const MessageOutboxCommit &commit) { report("C", commit.message.id); });
    report("R");

    std::mt19937 random(options.seed);
    for (int i = 0;; ++i) {
        if (options.drainOnly) {
            if ((co_await runtime.pendingForChat(kChat)).isEmpty()) {
                co_await runtime.dispose();
                report("D");
                co_return 0;
            }
        } else {
            const QString id = newUuidV7();
            const auto payload = MessageOutboxPayload::ofText(
                QStringLiteral("run %1 message %2").arg(options.run).arg(i));
            co_await runtime.enqueue(kChat, id, clock.now(), payload);
            report("E", id);
            runtime.wake();
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(
            options.drainOnly ? 20 : std::uniform_int_distribution<int>(0, 8)(random)));
    }
}

QCoro::Task<> runThenQuit(Options options, FakeClock &clock)
{
    int code = 3;
    try {
        code = co_await run(options, clock);
    } catch (const std::exception &error) {
        report("F", QString::fromUtf8(error.what()));
    }
    QCoreApplication::exit(code);
}

// One run, from the start: the program's main, or a worker of the fork server.
int runOnce(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7) {
        std::fprintf(stderr, "usage: message_outbox_kill_child <folder> <server> <token> <seed> "
                             "<run> <send|drain>\n");
        return 64;
    }
    const Options options{args[1], args[2], args[3], args[4].toUInt(), args[5].toInt(),
                          args[6] == QLatin1String("drain")};
    FakeClock clock(Instant::fromMillis(1'767'225'600'000)
                    + std::chrono::minutes(10 * options.run));
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&clock] { clock.advance(1s); });
    ticker.start(20);
    QTimer::singleShot(0, &app, [options, &clock] { runThenQuit(options, clock); });
    return app.exec();
}

} // namespace

// Started with `--fork-server` by the test, which then asks for every run (fork_server.h).
int main(int argc, char **argv)
{
    return quillora::test::runOrServeForks(argc, argv, runOnce);
}
