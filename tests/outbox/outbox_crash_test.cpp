// Writer processes are killed with SIGKILL at random moments, over and over, each on its own
// cache file; after every kill the file must hold a consistent outbox. A seeded generator picks
// each moment, never a timer: either the test kills the writer right after its k-th line (it
// prints one just before each write), or the writer kills itself after SQLite ran a chosen
// number of steps, which lands inside statements and transactions. Two writers run side by
// side so the kills take half the time on a machine with a core to spare.

#include "forked_child.h"
#include "outbox_test_support.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <random>

using namespace quillora;
using namespace quillora::test;

namespace {

constexpr int kLanes = 2;
constexpr int kKillsPerLane = 100;
// A hung writer fails the test, it does not hang it: the test gives up when no lane has
// finished a run for this long. A busy machine slows the runs but never stops them all.
constexpr int kStallLimitMs = 60'000;

// Where the files live: memory-backed when the machine has it. A killed process loses nothing
// that reached the operating system, so syncing to a disk adds time and no meaning here.
QString folderTemplate()
{
    const QDir memory(QStringLiteral("/dev/shm"));
    return (memory.exists() ? memory.path() : QDir::tempPath())
        + QStringLiteral("/quillora-outbox-crash-XXXXXX");
}

qint64 countOf(SqliteConnection &c, const QString &sql)
{
    return std::get<qint64>(c.scalar(sql));
}

// What a reopened file must hold. Opening the connection recovers the write-ahead log the
// killed writer left. Gives the first broken rule, or an empty text.
QString checkConsistency(const QString &path, QSet<QString> &resources,
                         QMap<QString, QString> &states)
{
    SqliteConnection c(path, SqliteConnection::Mode::ReadWrite);
    const SqlValue integrity = c.scalar("PRAGMA integrity_check");
    if (integrity != SqlValue(QStringLiteral("ok")))
        return QStringLiteral("integrity check failed");
    if (!c.query("PRAGMA foreign_key_check").empty())
        return QStringLiteral("a foreign key is broken");
    const struct {
        const char *rule;
        const char *violations;
    } rules[] = {
        {"an operation appears twice",
         "SELECT count(*) FROM (SELECT resource_id FROM durable_outbox_operations "
         "GROUP BY resource_id HAVING count(*) > 1)"},
        {"a chat's next ordinal is not above every ordinal it handed out",
         "SELECT count(*) FROM (SELECT account_subject AS s, workspace_id AS w, "
         "account_generation AS g, chat_id AS c, max(enqueue_ordinal) AS m "
         "FROM durable_outbox_operations WHERE chat_id IS NOT NULL GROUP BY 1, 2, 3, 4) "
         "LEFT JOIN outbox_chat_ordinals AS o ON o.account_subject = s "
         "AND o.workspace_id = w AND o.generation = g AND o.chat_id = c "
         "WHERE o.next_ordinal IS NULL OR o.next_ordinal <= m"},
        {"a dependency crosses partitions",
         "SELECT count(*) FROM durable_outbox_dependencies AS d "
         "JOIN durable_outbox_operations AS a ON a.operation_id = d.operation_id "
         "JOIN durable_outbox_operations AS b ON b.operation_id = d.depends_on_operation_id "
         "WHERE a.account_subject <> b.account_subject OR a.workspace_id <> b.workspace_id "
         "OR a.account_generation <> b.account_generation"},
        {"a message lost the dependency on its attachment",
         "SELECT count(*) FROM durable_outbox_operations AS m "
         "WHERE json_extract(m.payload, '$.attachmentOperation') IS NOT NULL "
         "AND NOT EXISTS (SELECT 1 FROM durable_outbox_dependencies AS d "
         "WHERE d.operation_id = m.operation_id "
         "AND d.depends_on_operation_id = json_extract(m.payload, '$.attachmentOperation'))"},
        {"a subject and workspace have no single latest partition",
         "SELECT count(*) FROM (SELECT sum(is_latest) AS latest FROM outbox_partitions "
         "GROUP BY account_subject, workspace_id) WHERE latest <> 1"},
    };
    for (const auto &rule : rules) {
        if (const qint64 count = countOf(c, QString::fromUtf8(rule.violations)))
            return QStringLiteral("%1 (%2 rows)").arg(QString::fromUtf8(rule.rule)).arg(count);
    }
    for (const auto &row :
         c.query("SELECT operation_id, resource_id, state FROM durable_outbox_operations")) {
        resources.insert(row.text("resource_id").value_or(QString()));
        states.insert(*row.text("operation_id"), *row.text("state"));
    }
    return QString();
}

// One writer's file and its runs: start the writer, kill it, check the file, again.
class Lane {
public:
    Lane(unsigned seed, int kills) : m_random(seed), m_killsLeft(kills)
    {
        m_child.onLines = [this](const QList<QByteArray> &lines) { read(lines); };
        m_child.onFinished = [this] { QTimer::singleShot(0, [this] { ended(); }); };
    }

    QString folder() const { return m_dir.path(); }
    bool isDone() const { return m_done; }
    const QString &failure() const { return m_failure; }
    int attachedRuns() const { return m_attachedRuns; }
    int runsChecked() const { return m_run; }
    qsizetype operationsSeen() const { return m_everSeen.size(); }

    // Starts the runs; `onDone` is called when the last one is checked (or one failed).
    void startRun(std::function<void()> onDone)
    {
        m_onDone = std::move(onDone);
        startRun();
    }

private:
    void startRun()
    {
        if (!m_dir.isValid())
            return finish(QStringLiteral("no folder"));
        // Half the kills come from the test: now and then while the writer opens the file and
        // attaches (six lines), mostly in its loop. The writer kills itself in the other half.
        const bool selfKill = m_random() % 2 == 0;
        m_lines = selfKill        ? 80
            : m_random() % 10 < 3 ? 1 + static_cast<int>(m_random() % 6)
                                  : 7 + static_cast<int>(m_random() % 20);
        const long countdown = selfKill ? 1 + static_cast<long>(m_random() % 1'500) : 0;
        m_seen = 0;
        m_enqueued.clear();
        m_attached = false;
        m_child.start({folder(), QString::number(m_random()), QString::number(m_run),
                       QString::number(countdown)});
    }

    void read(const QList<QByteArray> &lines)
    {
        for (const QByteArray &line : lines) {
            const QString text = QString::fromUtf8(line).trimmed();
            ++m_seen;
            if (text == "R")
                m_attached = true;
            else if (text.startsWith("E "))
                m_enqueued << text.mid(2);
            else if (text.startsWith("S "))
                m_sent.insert(text.mid(2));
            else if (text.startsWith("F "))
                m_failure = QStringLiteral("the writer failed: ") + text.mid(2);
        }
        if ((m_seen >= m_lines || !m_failure.isEmpty()) && m_child.isRunning())
            m_child.kill();
    }

    void ended()
    {
        if (m_done)
            return;
        if (!m_failure.isEmpty())
            return finish(m_failure);
        if (m_child.exitStatus() != QProcess::CrashExit)
            return finish(QStringLiteral("the writer ended without being killed"));
        m_attachedRuns += m_attached ? 1 : 0;
        if (const QString broken = check(); !broken.isEmpty())
            return finish(QStringLiteral("after run %1: %2").arg(m_run).arg(broken));
        ++m_run;
        if (--m_killsLeft == 0)
            return finish(QString());
        startRun();
    }

    QString check()
    {
        const QString path = QDir(folder()).filePath(CacheDatabase::kFileName);
        if (QDir(folder()).entryList().join(' ').contains(".broken-"))
            return QStringLiteral("the writer found the file damaged and quarantined it");
        if (!QFileInfo::exists(path))
            return QString(); // killed before the file was first made
        QSet<QString> resources;
        QMap<QString, QString> states;
        if (const QString broken = checkConsistency(path, resources, states); !broken.isEmpty())
            return broken;
        // Nothing that committed is lost: every reported enqueue and every operation found
        // after an earlier kill is still there, and every reported send is still sent.
        for (const QString &resource : std::as_const(m_enqueued)) {
            if (!resources.contains(resource))
                return QStringLiteral("an enqueued operation is gone");
        }
        for (const QString &resource : std::as_const(m_everSeen)) {
            if (!resources.contains(resource))
                return QStringLiteral("an operation seen after an earlier kill is gone");
        }
        for (const QString &operation : std::as_const(m_sent)) {
            if (states.value(operation) != "sent")
                return QStringLiteral("a sent operation is no longer sent");
        }
        m_everSeen.unite(resources);
        return QString();
    }

    void finish(const QString &failure)
    {
        m_failure = failure;
        m_done = true;
        m_child.kill();
        if (m_onDone)
            m_onDone();
    }

    QTemporaryDir m_dir{folderTemplate()};
    std::mt19937 m_random;
    int m_killsLeft;
    int m_run = 0;
    int m_lines = 0;
    int m_seen = 0;
    bool m_attached = false;
    bool m_done = false;
    int m_attachedRuns = 0;
    QString m_failure;
    std::function<void()> m_onDone;
    QStringList m_enqueued;
    QSet<QString> m_sent;
    QSet<QString> m_everSeen;
    // The writer program starts once per lane; every run is a fresh process forked from it.
    ForkedChild m_child{QStringLiteral(QUILLORA_OUTBOX_CRASH_CHILD)};
};

} // namespace

TEST(OutboxCrashTest, WritersKilledAtRandomMomentsNeverLeaveAnInconsistentOutbox)
{
    std::vector<std::unique_ptr<Lane>> lanes;
    for (int i = 0; i < kLanes; ++i)
        lanes.push_back(std::make_unique<Lane>(20260301 + i, kKillsPerLane));
    // Sleeps in the event loop between the writers' lines; a hung writer ends the wait.
    QEventLoop loop;
    auto allDone = [&] {
        return std::all_of(lanes.begin(), lanes.end(),
                           [](const auto &lane) { return lane->isDone(); });
    };
    for (auto &lane : lanes)
        lane->startRun([&] {
            if (allDone())
                loop.quit();
        });
    auto runsChecked = [&] {
        int runs = 0;
        for (const auto &lane : lanes)
            runs += lane->runsChecked();
        return runs;
    };
    int runsAtLastLook = -1;
    QTimer stallWatch;
    QObject::connect(&stallWatch, &QTimer::timeout, &loop, [&] {
        const int runs = runsChecked();
        if (runs == runsAtLastLook)
            loop.quit();
        runsAtLastLook = runs;
    });
    stallWatch.start(kStallLimitMs);
    loop.exec();
    ASSERT_TRUE(allDone()) << "the writers stopped making progress";

    FakeClock clock;
    for (auto &lane : lanes) {
        SCOPED_TRACE(lane->folder().toStdString());
        ASSERT_EQ(lane->failure().toStdString(), "");
        // The loop did real work: most runs attached and the file holds many operations.
        EXPECT_GT(lane->attachedRuns(), kKillsPerLane / 2);
        EXPECT_GT(lane->operationsSeen(), 2 * kKillsPerLane);
        // And the application opens the file as it is: migrated, writable, not quarantined.
        const QString folder = lane->folder();
        const CacheLocator locator = [folder](QString name) { return locateIn(folder, name); };
        auto cache = test::waitFor(CacheDatabase::open(locator, clock));
        ASSERT_TRUE(cache);
        test::waitFor(cache->close());
        EXPECT_FALSE(QDir(folder).entryList().join(' ').contains(".broken-"));
    }
}
