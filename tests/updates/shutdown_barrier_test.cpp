/*
 * Tests that the update shutdown stops the services in a fixed order and closes the cache, or
 * gives up and leaves the application working when a guarded write outlasts two seconds. The
 * services only record their names, so a test reads the order of the steps from one list, and a
 * write ends only when the test moves the fake clock. Refusals and failed steps are read back from
 * the events in the cache folder. The last test puts the barrier behind the updater channel, where
 * its result decides whether the host is confirmed.
 */
#include "cache/cache_test_support.h"
#include "core/async/spawn.h"
#include "features/updates/data/update_shutdown.h"
#include "updater_host.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

// The services of the update shutdown, each recording that it ran and failing on request.
class ShutdownServices {
public:
    // In the order in which the steps began. A step is added before it throws, so a failing one is
    // listed too.
    QStringList ran;
    QString failing; // the name of the service that fails, if any

    // The callables keep a pointer to this object, so it must outlive the barrier built from them.
    // They read `failing` when they run, not when they are made here.
    UpdateShutdownServices all()
    {
        UpdateShutdownServices services;
        services.stopRealtime = step(QStringLiteral("realtime"));
        services.stopDelivery = step(QStringLiteral("delivery"));
        // Yields the finaliser as a second callable, which the barrier runs later as
        // "attachment-files". If this one throws, that later step has nothing to run.
        services.prepareAttachments = [this]() -> QCoro::Task<AttachmentFinaliser> {
            ran << QStringLiteral("attachments");
            if (failing == QLatin1String("attachments"))
                throw std::runtime_error("uploads did not stop");
            co_return step(QStringLiteral("attachment-files"));
        };
        services.disposeOutbox = step(QStringLiteral("outbox"));
        return services;
    }

private:
    std::function<QCoro::Task<>()> step(QString name)
    {
        // The captures live in the callable and not in the coroutine frame, so the callable must
        // stay alive while its task runs.
        return [this, name]() -> QCoro::Task<> {
            ran << name;
            if (failing == name)
                throw std::runtime_error("stop failed");
            co_return;
        };
    }
};

// Gives each test its own folder, open cache and services. The member order matters: the cache is
// opened from the folder and the clock, so both are declared before it.
class ShutdownBarrierTest : public ::testing::Test {
protected:
    test::CacheFolder folder;
    FakeClock clock;
    std::shared_ptr<CacheDatabase> cache = test::waitFor(CacheDatabase::open(folder.locator(), clock));
    ShutdownServices services;

    // A fatal failure in SetUp() keeps the test body from running, so the tests use the cache
    // without a null check.
    void SetUp() override { ASSERT_TRUE(cache); }

    // A guarded cache write that takes `duration` on the fake clock.
    void startWrite(Duration duration, bool *done = nullptr)
    {
        // `done` is written after the sleep, so the flag must live until the write ends.
        auto write = [this, duration, done](GuardScope) -> QCoro::Task<> {
            co_await clock.sleep(duration);
            if (done)
                *done = true;
        };
        // Not awaited: the write stays in progress while the test goes on.
        spawn(cache->guard(std::move(write)), "test write");
    }

    // Tells an open cache from a sealed one by trying a write. Only CacheSealedException counts as
    // a refusal; another exception gets through and fails the test.
    bool guardedWriteSucceeds()
    {
        auto write = [](GuardScope) -> QCoro::Task<int> { co_return 1; };
        try {
            return test::waitFor(cache->guard(std::move(write))) == 1;
        } catch (const CacheSealedException &) {
            return false;
        }
    }
};

// Runs the barrier; `result` is set when it has ended.
struct BarrierRun {
    // Starts the barrier without waiting, so that a test can look at the state halfway. The
    // coroutine writes to this object and uses the barrier by reference, so both must outlive the
    // run.
    explicit BarrierRun(ShutdownBarrier &barrier)
    {
        spawnCall([this, &barrier]() -> QCoro::Task<> { result = co_await barrier.run(); });
    }
    // Empty while the barrier is still running, which differs from false, a refusal.
    std::optional<bool> result;
};

} // namespace

TEST_F(ShutdownBarrierTest, QuietCacheStopsEveryServiceInOrderAndClosesTheCache)
{
    ShutdownBarrier barrier = updateShutdownBarrier(cache, services.all(), clock);
    QStringList names;
    // The names are known before the run: "attachment-files" is listed although its finaliser
    // exists only once "attachments" has run.
    for (const ShutdownStep &step : barrier.steps())
        names << step.name;
    EXPECT_EQ(names, (QStringList{"realtime", "delivery", "attachments", "outbox",
                                  "attachment-files", "cache"}));

    EXPECT_TRUE(test::waitFor(barrier.run()));
    // The staged files go only after the outbox runtime is gone.
    EXPECT_EQ(services.ran, (QStringList{"realtime", "delivery", "attachments", "outbox",
                                         "attachment-files"}));
    // The "cache" step is not one of the recording services, so its effect is checked on the
    // database itself.
    EXPECT_TRUE(cache->database()->isClosed());
    EXPECT_TRUE(folder.events().isEmpty());
}

TEST_F(ShutdownBarrierTest, WaitsForARunningWriteUpToTwoSeconds)
{
    struct Case {
        const char *name;
        Duration write;
        bool proceeds;
    };
    // 1999 ms is one millisecond inside the limit, while the 3 s write still has 1 s to go when
    // the barrier gives up.
    const Case cases[] = {
        {"ends after 1.5 s", 1500ms, true},
        {"ends just before 2 s", 1999ms, true},
        {"still running after 2 s", 3s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::CacheFolder caseFolder;
        auto caseCache = test::waitFor(CacheDatabase::open(caseFolder.locator(), clock));
        ASSERT_TRUE(caseCache);
        // startWrite() and guardedWriteSucceeds() use the member, so it has to point to the cache
        // of this case.
        cache = caseCache;
        services.ran.clear();
        bool writeDone = false;
        startWrite(c.write, &writeDone);

        ShutdownBarrier barrier = updateShutdownBarrier(cache, services.all(), clock);
        BarrierRun run(barrier);
        // Lets the barrier go as far as it can without time passing: the cache is sealed, but the
        // write still holds it up.
        test::drain();
        EXPECT_FALSE(run.result);
        EXPECT_TRUE(cache->isSealed());
        // A new guarded write is refused while the barrier waits; the running one goes on.
        EXPECT_FALSE(guardedWriteSucceeds());

        // Moves by the shorter time: 1500 ms ends the first write and frees the barrier, whereas
        // for the 3 s write the clock stops at the 2 s limit.
        clock.advance(std::min<Duration>(c.write, 2s));
        ASSERT_TRUE(test::runUntil([&] { return run.result.has_value(); }));
        EXPECT_EQ(*run.result, c.proceeds);
        if (c.proceeds) {
            EXPECT_TRUE(writeDone);
            EXPECT_EQ(services.ran.size(), 5);
            EXPECT_TRUE(cache->database()->isClosed());
            EXPECT_TRUE(caseFolder.events().isEmpty());
        } else {
            // The refusal comes before the first step, so no service was stopped and the cache
            // takes writes again.
            EXPECT_TRUE(services.ran.isEmpty());
            EXPECT_FALSE(cache->isSealed());
            EXPECT_TRUE(guardedWriteSucceeds());
            EXPECT_EQ(caseFolder.events(), QStringList{"update.shutdown_refused"});
            // The write that caused the refusal was not cut off: after 2 s, one more second
            // completes its 3 s. It must also end before `writeDone` goes out of scope.
            clock.advance(1s);
            EXPECT_TRUE(test::runUntil([&] { return writeDone; }));
        }
    }
}

// A step that throws does not turn into a refusal: run() still yields true and the cache is
// closed.
TEST_F(ShutdownBarrierTest, AFailedStepIsLoggedAndTheOthersStillRun)
{
    struct Case {
        const char *failing;
        QStringList ran;
    };
    const QStringList all{"realtime", "delivery", "attachments", "outbox", "attachment-files"};
    const Case cases[] = {
        {"realtime", all},
        {"delivery", all},
        // Without the queue's finaliser there are no staged files to discard.
        {"attachments", {"realtime", "delivery", "attachments", "outbox"}},
        {"outbox", all},
        {"attachment-files", all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing);
        test::CacheFolder caseFolder;
        cache = test::waitFor(CacheDatabase::open(caseFolder.locator(), clock));
        ASSERT_TRUE(cache);
        services.ran.clear();
        services.failing = QString::fromLatin1(c.failing);

        ShutdownBarrier barrier = updateShutdownBarrier(cache, services.all(), clock);
        EXPECT_TRUE(test::waitFor(barrier.run()));
        EXPECT_EQ(services.ran, c.ran);
        EXPECT_TRUE(cache->database()->isClosed());
        // One event per case, such as "update.step_failed step=delivery". In the "attachments"
        // case the missing finaliser adds no second event.
        EXPECT_EQ(caseFolder.events(),
                  QStringList{QStringLiteral("update.step_failed step=%1").arg(c.failing)});
    }
}

TEST_F(ShutdownBarrierTest, WithoutCacheAndServicesTheBarrierIsQuietAndStopsWhatExists)
{
    UpdateShutdownServices onlyRealtime;
    // The callable records into the fixture's `services`, so it stays valid after the temporary
    // struct from all() is gone.
    onlyRealtime.stopRealtime = services.all().stopRealtime;
    ShutdownBarrier barrier = updateShutdownBarrier(nullptr, std::move(onlyRealtime), clock);
    EXPECT_TRUE(test::waitFor(barrier.run()));
    EXPECT_EQ(services.ran, QStringList{"realtime"});
    EXPECT_TRUE(folder.events().isEmpty());
}

// An exception from the quiet test counts as "not quiet": the barrier yields false instead of
// passing the exception on.
TEST_F(ShutdownBarrierTest, AFailingQuietTestRefusesAndResumes)
{
    QStringList calls;
    ShutdownBarrier barrier(
        [&calls] { calls << QStringLiteral("prepare"); },
        [&calls]() -> QCoro::Task<bool> {
            calls << QStringLiteral("quiet");
            throw std::runtime_error("cannot tell");
            // Not reached, but co_return makes the lambda a coroutine, so the exception ends up in
            // the task instead of leaving the call directly.
            co_return true;
        },
        [&calls] { calls << QStringLiteral("resume"); },
        {{QStringLiteral("realtime"),
          [&calls]() -> QCoro::Task<> {
              calls << QStringLiteral("realtime");
              co_return;
          }}},
        clock);
    EXPECT_FALSE(test::waitFor(barrier.run()));
    // "resume" undoes "prepare" although the quiet test threw, and "realtime" is absent because no
    // step runs after a refusal.
    EXPECT_EQ(calls, (QStringList{"prepare", "quiet", "resume"}));
    EXPECT_EQ(folder.events(), QStringList{"update.shutdown_refused"});
}

// The whole hand-off: the host asks, the barrier runs, the host hears "confirmShutdown" only when
// the application may quit.
TEST_F(ShutdownBarrierTest, TheHostIsConfirmedOnlyAfterASuccessfulBarrier)
{
    test::UpdaterHost host;
    WindowsUpdater updater(MethodChannel(QString::fromLatin1(kUpdaterChannelName), host.app),
                           QStringLiteral("https://downloads.example.test/downloads/windows/appcast.xml"),
                           QStringLiteral("key"), true, clock);
    services.failing = QStringLiteral("outbox");
    // Declared outside the callback so that the barrier outlives the coroutine that runs it. Each
    // request puts a new one in its place.
    std::unique_ptr<ShutdownBarrier> barrier;
    test::waitFor(updater.start([&]() -> QCoro::Task<bool> {
        barrier = std::make_unique<ShutdownBarrier>(
            updateShutdownBarrier(cache, services.all(), clock));
        co_return co_await barrier->run();
    }));

    // A write that holds the cache for 3 s: the update waits.
    startWrite(3s);
    host.requestShutdown();
    test::drain();
    // Reaches the 2 s limit with 1 s of the write left, so the callback yields false.
    clock.advance(2s);
    ASSERT_TRUE(host.waitForAnswer());
    EXPECT_EQ(host.methods(), (std::vector<std::string>{"start"}));
    EXPECT_EQ(folder.events(), QStringList{"update.shutdown_refused"});

    // Later, with the cache quiet: a failing outbox step is logged, and the host may quit.
    clock.advance(1s);
    test::drain();
    host.requestShutdown();
    ASSERT_TRUE(host.waitForAnswer());
    test::drain();
    EXPECT_EQ(host.methods(), (std::vector<std::string>{"start", "confirmShutdown"}));
    EXPECT_EQ(folder.events(),
              (QStringList{"update.shutdown_refused", "update.step_failed step=outbox"}));
    // Each name appears once, since the refused first run stopped nothing.
    EXPECT_EQ(services.ran, (QStringList{"realtime", "delivery", "attachments", "outbox",
                                         "attachment-files"}));
}
