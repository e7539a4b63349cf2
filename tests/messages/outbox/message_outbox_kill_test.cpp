// A client running the real message outbox runtime against the loopback fake server is killed
// with SIGKILL at random moments, over and over, on the same cache file; a last run drains what
// is left. Afterwards the server must hold every enqueued message exactly once: a send that
// reached the server before the kill is repeated with the same client-chosen id, which the
// server answers with the message it already has. A seeded generator picks each moment: right
// after the client's k-th report line (an enqueue or a commit), or after a delay of real time
// that also lands while it opens the cache and attaches.

#include "cache/cache_test_support.h"
#include "fake_server.h"
#include "fake_server_messages.h"
#include "forked_child.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <random>

using namespace quillora;
using namespace quillora::test;

namespace {

constexpr int kKills = 200;
// A hung client fails the test, it does not hang it. A client is hung when it reports nothing
// for this long: a message stuck in the queue stops the commits once the others are out. The
// last run's whole backlog (about 700 messages after 200 killed runs) takes longer than this
// under ASan, so the limit is on silence, not on the run.
constexpr int kQuietLimitMs = 20'000;
// A bound on any one run, even one that keeps reporting: the draining run took 28 to 45 s under
// ASan on a loaded machine, so this leaves a margin of five and more and still ends inside the
// test's CTest time limit.
constexpr int kRunLimitMs = 240'000;

// Memory-backed when the machine has it: a killed process loses nothing that reached the
// operating system, so a disk adds time and no meaning.
QString folderTemplate()
{
    const QDir memory(QStringLiteral("/dev/shm"));
    return (memory.exists() ? memory.path() : QDir::tempPath())
        + QStringLiteral("/quillora-outbox-kill-XXXXXX");
}

// One run of the client and what it reported.
struct ClientRun {
    QStringList enqueued;
    int commits = 0;
    bool drained = false;
    QString failure;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = 0;
    // What the client wrote to its error stream: a sanitizer's report when it ends badly.
    std::string errors;
};

// Starts a run of the client and waits until it ended: killed after `killAfterLines` report
// lines, or after `killAfterMs` of real time; neither for the draining run. A client that goes
// quiet for `kQuietLimitMs`, or runs past `kRunLimitMs`, is stopped and reported as hung.
ClientRun runClient(ForkedChild &child, const QStringList &arguments, int killAfterLines,
                    int killAfterMs)
{
    ClientRun run;
    int lines = 0;
    bool finished = false;
    QElapsedTimer quiet; // since the last report line
    quiet.start();
    child.onLines = [&](const QList<QByteArray> &received) {
        for (const QByteArray &bytes : received) {
            const QString line = QString::fromUtf8(bytes).trimmed();
            ++lines;
            quiet.restart();
            if (line.startsWith(QLatin1String("E ")))
                run.enqueued << line.mid(2);
            else if (line.startsWith(QLatin1String("C ")))
                ++run.commits;
            else if (line == QLatin1String("D"))
                run.drained = true;
            else if (line.startsWith(QLatin1String("F ")))
                run.failure = line.mid(2);
        }
        if (killAfterLines > 0 && lines >= killAfterLines && child.isRunning())
            child.kill();
    };
    child.onFinished = [&] { finished = true; };
    QTimer killer;
    killer.setSingleShot(true);
    QObject::connect(&killer, &QTimer::timeout, [&] {
        if (child.isRunning())
            child.kill();
    });
    child.start(arguments);
    if (killAfterMs > 0)
        killer.start(killAfterMs);
    runUntil([&] { return finished || quiet.elapsed() > kQuietLimitMs; }, kRunLimitMs);
    if (!finished) {
        child.kill();
        child.waitForFinished();
        run.failure = QStringLiteral("the client hung");
    }
    child.onLines = nullptr;
    child.onFinished = nullptr;
    run.exitStatus = child.exitStatus();
    run.exitCode = child.exitCode();
    run.errors = child.errors().toStdString();
    return run;
}

} // namespace

TEST(MessageOutboxKillTest, KilledClientsDeliverEveryMessageExactlyOnce)
{
    FakeWorkspaceServer server;
    FakeClock serverClock;
    FakeMessagesState &state = installMessagesRoutes(server, serverClock);
    const QString token = state.issueSession(QStringLiteral("u1"), QStringLiteral("Ann"));
    state.addChat(QStringLiteral("c1"), {QStringLiteral("u1"), QStringLiteral("u2")});
    QTemporaryDir folder(folderTemplate());
    ASSERT_TRUE(folder.isValid());

    // The client program starts once; every run is a fresh process forked from it.
    ForkedChild child(QStringLiteral(QUILLORA_MESSAGE_OUTBOX_KILL_CHILD));
    std::mt19937 random(20261214);
    auto arguments = [&](int index, const char *mode) {
        return QStringList{folder.path(),          server.baseUrl().toString(), token,
                           QString::number(random()), QString::number(index),
                           QString::fromLatin1(mode)};
    };
    QSet<QString> reported;
    int commits = 0;
    for (int index = 0; index < kKills; ++index) {
        // Mostly after a report line; now and then by the clock, which also hits the start.
        const bool byTime = random() % 10 < 3;
        const int lines = byTime ? 0 : 1 + static_cast<int>(random() % 40);
        const int ms = byTime ? 1 + static_cast<int>(random() % 300) : 0;
        const ClientRun run = runClient(child, arguments(index, "send"), lines, ms);
        ASSERT_EQ(run.failure.toStdString(), "") << "run " << index << "\n" << run.errors;
        ASSERT_EQ(run.exitStatus, QProcess::CrashExit) << "run " << index << " was not killed";
        for (const QString &id : run.enqueued)
            reported.insert(id);
        commits += run.commits;
    }
    const ClientRun last = runClient(child, arguments(kKills, "drain"), 0, 0);
    ASSERT_EQ(last.failure.toStdString(), "") << last.errors;
    ASSERT_TRUE(last.drained) << last.errors;
    ASSERT_EQ(last.exitStatus, QProcess::NormalExit) << last.errors;
    ASSERT_EQ(last.exitCode, 0) << last.errors;

    // What the client's outbox holds: every message it ever wrote, each sent.
    SqliteConnection c(QDir(folder.path()).filePath(CacheDatabase::kFileName),
                       SqliteConnection::Mode::ReadWrite);
    QSet<QString> written;
    for (const auto &row : c.query(QStringLiteral(
             "SELECT resource_id, state FROM durable_outbox_operations WHERE kind = 'message'"))) {
        written.insert(row.text("resource_id").value_or(QString()));
        EXPECT_EQ(row.text("state"), QStringLiteral("sent"));
    }
    // What the server stored: each of them once, nothing else.
    QList<QString> storedIds;
    for (const FakeMessage &message : state.chat(QStringLiteral("c1"))->messages)
        storedIds << message.id;
    const QSet<QString> stored(storedIds.begin(), storedIds.end());
    EXPECT_EQ(storedIds.size(), stored.size()) << "a message was stored twice";
    EXPECT_EQ(QSet<QString>(stored).subtract(written).size(), 0) << "stored but never written";
    EXPECT_EQ(QSet<QString>(written).subtract(stored).size(), 0) << "written but never stored";
    EXPECT_EQ(QSet<QString>(reported).subtract(stored).size(), 0) << "enqueued but missing";
    // The runs did real work: many sends, many of them cut short.
    EXPECT_GT(stored.size(), 2 * kKills);
    EXPECT_GT(commits + last.commits, kKills);
    EXPECT_GT(server.requestCount(QStringLiteral("/v1/chats/c1/messages"), "POST"),
              static_cast<int>(stored.size()))
        << "no send was ever repeated";
}
