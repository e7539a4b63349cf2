/*
 * Writes diagnostic records through the real log code, then reads the file back and compares it
 * byte for byte. The log folder is a global setting, so the fixture points it at a temporary
 * folder before a test and clears it afterwards. A fake clock fixes the timestamp, which lets the
 * expected lines be plain literals. Writes complete asynchronously, so a test waits for the
 * returned task before it reads the file. The closing test is separate and covers extracting
 * SQLite codes from exceptions.
 */
#include "core/async/spawn.h"
#include "core/diagnostics/diagnostic_log.h"
#include "core/diagnostics/diagnostic_record.h"
#include "core/storage/sqlite_exception.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// A file that cannot be opened reads as empty, so a missing log shows up as a failed comparison in
// the caller.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it; a failed open leaves this helper but does not stop
// the calling test.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

class DiagnosticsLog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        useDirectory(m_dir.path());
    }
    // Clears the provider while m_dir still exists, so no later test inherits this test's folder.
    void TearDown() override { setDiagnosticDirectory({}); }

    static void useDirectory(const QString &path)
    {
        // The path is captured by value because the provider is called later, after the caller's
        // string may be gone.
        setDiagnosticDirectory([path] { return path; });
    }
    QString logPath() const { return m_dir.filePath(QLatin1String(kDiagnosticLogName)); }

    test::TempDir m_dir;
    // 2026-01-01T00:00:00.006007Z
    FakeClock m_clock{Instant::fromMicros(1'767'225'600'006'007)};
};

} // namespace

TEST_F(DiagnosticsLog, RecordsAreOneLineEachInCallOrder)
{
    struct Case {
        const char *event;
        DiagnosticFacts facts;
        const char *expected;
    };
    // Covers what a fact's value turns into. The run "\r\n" and the run of tab, no-break space and
    // space each collapse to one space, which keeps a record on one line. An invalid QVariant, a
    // null pointer and an empty optional drop the whole fact, while a null QString keeps its key
    // as "note=".
    const Case cases[] = {
        {"update.shutdown_refused", {}, "update.shutdown_refused"},
        {"outbox.write_refused",
         {{"error", QStringLiteral("disk\r\nfull\t\u00a0 now")}, {"sqlite", QVariant()}},
         "outbox.write_refused error=disk full now"},
        {"cache.outbox_carried",
         {{"moved", 3}, {"left", QVariant::fromValue(nullptr)}, {"complete", true},
          {"ratio", 0.25}, {"note", QString()}, {"sqlite", factValue(std::optional<int>(5))},
          {"reason", factValue(std::optional<QString>())}},
         "cache.outbox_carried moved=3 complete=true ratio=0.25 note= sqlite=5"},
    };

    // All but the last are fire-and-forget; the last one completes after them.
    for (std::size_t i = 0; i + 1 < std::size(cases); ++i)
        spawn(DiagnosticRecord::write(cases[i].event, cases[i].facts, m_clock));
    // Index 2 has to remain the last case: the loop above stops one short of the end, so a new
    // case must move this index too.
    auto last = DiagnosticRecord::write(cases[2].event, cases[2].facts, m_clock);
    EXPECT_FALSE(last.isReady()); // the disk work happens off this thread
    test::waitFor(std::move(last));

    QByteArray expected;
    for (const auto &c : cases)
        expected += QByteArray("2026-01-01T00:00:00.006007Z ") + c.expected + '\n';
    EXPECT_EQ(readFile(logPath()), expected);
}

TEST_F(DiagnosticsLog, RotatesBeforeAppendingOnceTheLogReachesTheLimit)
{
    struct Case {
        qint64 size;
        bool rotates;
    };
    // The size before the append decides. At 204,799 bytes the 58-byte line is still added,
    // leaving 204,857 bytes; at 204,800 (200 × 1024) the file is moved aside first.
    for (const Case c : {Case{204'799, false}, Case{204'800, true}}) {
        SCOPED_TRACE(c.size);
        const QByteArray existing(c.size, 'x');
        writeFile(logPath(), existing);
        writeFile(logPath() + ".1", "older generation\n");

        test::waitFor(DiagnosticRecord::write("cache.write_refused", {{"schema", 10}}, m_clock));

        const QByteArray line = "2026-01-01T00:00:00.006007Z cache.write_refused schema=10\n";
        if (c.rotates) {
            EXPECT_EQ(readFile(logPath()), line);
            // The full log replaces the previous ".1" file, so just one older generation is kept.
            EXPECT_EQ(readFile(logPath() + ".1"), existing);
        } else {
            EXPECT_EQ(readFile(logPath()), existing + line);
            EXPECT_EQ(readFile(logPath() + ".1"), "older generation\n");
        }
    }
}

TEST_F(DiagnosticsLog, CreatesMissingFoldersAndSwallowsEveryFailure)
{
    const QString nested = m_dir.filePath("a/b/c");
    useDirectory(nested);
    // appendDiagnostic adds the newline but no timestamp, unlike DiagnosticRecord::write.
    test::waitFor(appendDiagnostic("first"));
    EXPECT_EQ(readFile(QDir(nested).filePath(QLatin1String(kDiagnosticLogName))), "first\n");

    writeFile(m_dir.filePath("plain-file"), "not a folder");
    // In order: a folder beneath a regular file, the log file itself used as a folder, an empty
    // path, and a provider that throws.
    const DiagnosticDirectoryProvider unusable[] = {
        [this] { return m_dir.filePath("plain-file/logs"); }, // cannot be created
        [this] { return m_dir.filePath("a/b/c/" + QLatin1String(kDiagnosticLogName)); },
        [] { return QString(); },
        []() -> QString { throw std::runtime_error("no application-support folder"); },
    };
    for (const auto &provider : unusable) {
        setDiagnosticDirectory(provider);
        // The wait sits inside the check, so an exception carried by the task counts as well as
        // one thrown by the call.
        EXPECT_NO_THROW(test::waitFor(DiagnosticRecord::write("update.step_failed",
                                                              {{"step", "cache"}}, m_clock)));
    }
    EXPECT_FALSE(QFile::exists(m_dir.filePath("plain-file/logs")));
    // Still one line: the failed writes did not fall back to the folder used before.
    EXPECT_EQ(readFile(QDir(nested).filePath(QLatin1String(kDiagnosticLogName))), "first\n");

    setDiagnosticDirectory({});
    EXPECT_EQ(diagnosticDirectory(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

TEST(SqliteCodeOf, OnlyForSqliteFailures)
{
    const SqliteException busy(5, "database is locked");
    const std::runtime_error other("boom");
    EXPECT_EQ(sqliteCodeOf(busy), 5);
    EXPECT_EQ(sqliteCodeOf(other), std::nullopt);
    // The exception_ptr overload also has to cope with a thrown non-exception such as 42 and with
    // a null pointer; both give no code.
    EXPECT_EQ(sqliteCodeOf(std::make_exception_ptr(SqliteException(2067, "UNIQUE"))), 2067);
    EXPECT_EQ(sqliteCodeOf(std::make_exception_ptr(other)), std::nullopt);
    EXPECT_EQ(sqliteCodeOf(std::make_exception_ptr(42)), std::nullopt);
    EXPECT_EQ(sqliteCodeOf(std::exception_ptr()), std::nullopt);
}
