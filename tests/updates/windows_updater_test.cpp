/*
 * Checks the application's side of the updater channel against a scripted host. start() sends the
 * feed and the key, and only a true answer opens the way for busy changes and update checks. In
 * the other direction, "prepareForUpdate" from the host runs the callback given to start(), and
 * "confirmShutdown" follows only if that yields true. The tests read the calls recorded by the
 * host, the answers it gets and the diagnostics log. That callback is served even when the host
 * declined the start.
 */
#include "cache/cache_test_support.h"
#include "core/async/completer.h"
#include "features/cache/data/cache_guard.h"
#include "updater_host.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;
using codec::MethodCall;
using codec::MethodResult;
using codec::Value;

namespace {

using Methods = std::vector<std::string>;

// Each test makes its own updater and joins it to the scripted host through `host.app`. The
// updaters are locals of the test bodies, so they are gone before the fixture's messengers.
class WindowsUpdaterTest : public ::testing::Test {
protected:
    test::CacheFolder folder; // the diagnostics log lives here
    FakeClock clock;
    test::UpdaterHost host;

    std::unique_ptr<WindowsUpdater> makeUpdater(bool enabled = true)
    {
        return std::make_unique<WindowsUpdater>(
            MethodChannel(QString::fromLatin1(kUpdaterChannelName), host.app),
            QStringLiteral("https://downloads.example.test/downloads/windows/appcast.xml"),
            QStringLiteral("MCowBQYDK2VwAyEAbHVjaWRseS1wdWJsaWMta2V5LW9ubHk="), enabled, clock);
    }

    // A preparation that ends at once, for tests where only its verdict matters.
    static WindowsUpdater::Prepare yields(bool mayQuit)
    {
        return [mayQuit]() -> QCoro::Task<bool> { co_return mayQuit; };
    }
};

} // namespace

TEST_F(WindowsUpdaterTest, StartsOnlyOnATrueAnswerOfTheHost)
{
    struct Case {
        const char *name;
        std::optional<MethodResult> answer; // none: nobody serves the channel
        bool started;
    };
    // Only the bool true counts as started: a success without a value, or with the integer 1, does
    // not.
    const Case cases[] = {
        {"true", MethodResult::success(true), true},
        {"false", MethodResult::success(false), false},
        {"empty", MethodResult::success(), false},
        {"not a bool", MethodResult::success(Value(std::int32_t(1))), false},
        {"refused", MethodResult::error("BAD_ARGS", "start needs a feed and a key"), false},
        {"not implemented", MethodResult::notImplemented(), false},
        {"nobody serves", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One host serves all the cases, so the calls of the previous case are dropped.
        host.calls.clear();
        if (c.answer) {
            host.serve([answer = *c.answer](const MethodCall &) -> QCoro::Task<MethodResult> {
                co_return answer;
            });
        } else {
            host.unserve();
        }
        auto updater = makeUpdater();
        QSignalSpy startedChanged(updater.get(), &WindowsUpdater::startedChanged);
        // Nothing here catches an exception, so start() must end normally even when the host
        // refuses or nobody serves the channel.
        test::waitFor(updater->start(yields(true)));
        EXPECT_EQ(updater->started(), c.started);
        // The signal marks a change: once when the updater becomes started, not at all when it
        // stays as it was.
        EXPECT_EQ(startedChanged.count(), c.started ? 1 : 0);

        // Not started: busy and check requests never reach the host.
        host.serve([answer = c.answer.value_or(MethodResult::notImplemented())](
                       const MethodCall &) -> QCoro::Task<MethodResult> { co_return answer; });
        // The host serves again even in the "nobody serves" case, so a call that did go out would
        // be recorded.
        host.calls.clear();
        test::waitFor(updater->setBusy(true));
        test::waitFor(updater->checkNow());
        if (c.started)
            EXPECT_EQ(host.methods(), (Methods{"setBusy", "checkForUpdates"}));
        else
            EXPECT_TRUE(host.calls.empty());
    }
}

TEST_F(WindowsUpdaterTest, StartSendsTheFeedAndTheKeyOnce)
{
    auto updater = makeUpdater();
    test::waitFor(updater->start(yields(true)));
    test::waitFor(updater->start(yields(true)));
    // Fatal on a mismatch, because the first call is read by index below.
    ASSERT_EQ(host.methods(), (Methods{"start"}));
    const Value expected(codec::Map{
        {Value("feedUrl"), Value("https://downloads.example.test/downloads/windows/appcast.xml")},
        {Value("publicKey"), Value("MCowBQYDK2VwAyEAbHVjaWRseS1wdWJsaWMta2V5LW9ubHk=")},
    });
    EXPECT_EQ(host.calls[0].arguments, expected) << codec::describe(host.calls[0].arguments);
}

// Being disabled shows in both directions: start() sends nothing and the host's request finds no
// handler.
TEST_F(WindowsUpdaterTest, DisabledUpdaterNeitherStartsNorAnswersTheHost)
{
    auto updater = makeUpdater(false);
    test::waitFor(updater->start(yields(true)));
    EXPECT_FALSE(updater->started());
    EXPECT_TRUE(host.calls.empty());
    host.requestShutdown();
    ASSERT_TRUE(host.waitForAnswer());
    // requestShutdown() stores a failed call as a string with the exception's text, so a string
    // here means that the request was not served.
    EXPECT_TRUE(host.answered->get<std::string>()) << "the application has no handler";
}

// A busy value set while the start answer is outstanding is dropped, neither sent at once nor made
// up for later.
TEST_F(WindowsUpdaterTest, BusyBeforeTheStartAnswerIsNeitherSentNorRepeated)
{
    // Holds back the host's answer to "start" until the test completes it.
    Completer<bool> startAnswer;
    host.serve([&](const MethodCall &call) -> QCoro::Task<MethodResult> {
        if (call.method == "start")
            co_return MethodResult::success(co_await startAnswer.future());
        co_return MethodResult::success();
    });
    auto updater = makeUpdater();
    bool startDone = false;
    // Not awaited, since start() cannot end before the test gives the answer.
    spawnCall([&]() -> QCoro::Task<> {
        co_await updater->start(yields(true));
        startDone = true;
    });
    // Waits until "start" has reached the host, so that setBusy() falls between the request and
    // its answer.
    ASSERT_TRUE(test::runUntil([&] { return !host.calls.empty(); }));
    test::waitFor(updater->setBusy(true));
    startAnswer.complete(true);
    ASSERT_TRUE(test::runUntil([&] { return startDone; }));
    EXPECT_TRUE(updater->started());
    // Gives a late "setBusy" the chance to arrive before its absence is checked.
    test::drain();
    EXPECT_EQ(host.methods(), (Methods{"start"}));

    // The dropped value was not remembered as sent, so the same true goes out now.
    test::waitFor(updater->setBusy(true));
    EXPECT_EQ(host.busyValues(), (std::vector<Value>{Value(true)}));
}

TEST_F(WindowsUpdaterTest, BusyIsSentOnlyWhenItChanges)
{
    auto updater = makeUpdater();
    test::waitFor(updater->start(yields(true)));
    // Six values make four calls: the first false is sent because nothing went before it, then the
    // second true and the repeated false are left out.
    for (const bool busy : {false, true, true, false, false, true})
        test::waitFor(updater->setBusy(busy));
    EXPECT_EQ(host.busyValues(),
              (std::vector<Value>{Value(false), Value(true), Value(false), Value(true)}));

    // A refused "setBusy" never reached the host's flag, so the same value goes again.
    host.serve([](const MethodCall &call) -> QCoro::Task<MethodResult> {
        if (call.method == "setBusy")
            co_return MethodResult::error("UNAVAILABLE");
        co_return MethodResult::success();
    });
    host.calls.clear();
    // The host last accepted true, so false is a change. The error leaves it at that, and the
    // second false is sent as well.
    test::waitFor(updater->setBusy(false));
    test::waitFor(updater->setBusy(false));
    EXPECT_EQ(host.busyValues(), (std::vector<Value>{Value(false), Value(false)}));
}

TEST_F(WindowsUpdaterTest, CheckNowAsksTheHostOnceStarted)
{
    auto updater = makeUpdater();
    test::waitFor(updater->checkNow());
    EXPECT_TRUE(host.calls.empty());
    test::waitFor(updater->start(yields(true)));
    // There is no task to wait for here, so the loop runs until the second call has arrived.
    updater->checkForUpdates();
    ASSERT_TRUE(test::runUntil([&] { return host.calls.size() == 2; }));
    EXPECT_EQ(host.methods(), (Methods{"start", "checkForUpdates"}));
    EXPECT_TRUE(host.calls[1].arguments.isNull());
}

TEST_F(WindowsUpdaterTest, AnUpdateRequestIsConfirmedOnlyWhenThePreparationAllowsIt)
{
    struct Case {
        const char *name;
        WindowsUpdater::Prepare prepare;
        bool confirmed;
        QStringList events;
    };
    const Case cases[] = {
        {"may quit", yields(true), true, {}},
        {"must wait", yields(false), false, {}},
        {"fails",
         []() -> QCoro::Task<bool> {
             throw CacheSealedException();
             // Not reached; it makes the lambda a coroutine, so that the exception is thrown when
             // the task is awaited.
             co_return true;
         },
         false,
         {QStringLiteral("update.shutdown_failed reason=CacheSealedException")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        // The cases share one log file, so it is removed to see the events of this case alone.
        QFile::remove(folder.filePath(QStringLiteral("logs/quillora-diagnostics.log")));
        auto updater = makeUpdater();
        test::waitFor(updater->start(c.prepare));
        host.requestShutdown();
        ASSERT_TRUE(host.waitForAnswer());
        // The answer is null in all three cases and does not tell whether the application may
        // quit. That goes out as a call of its own, "confirmShutdown".
        EXPECT_TRUE(host.answered->isNull()) << codec::describe(*host.answered);
        // Lets a confirmation that comes after the answer arrive before the calls are compared.
        test::drain();
        if (c.confirmed) {
            EXPECT_EQ(host.methods(), (Methods{"start", "confirmShutdown"}));
            EXPECT_TRUE(host.calls[1].arguments.isNull());
        } else {
            EXPECT_EQ(host.methods(), (Methods{"start"}));
        }
        EXPECT_EQ(folder.events(), c.events);
    }
}

// A false answer to "start" leaves started() false, yet a request from the host still runs the
// preparation and is confirmed.
TEST_F(WindowsUpdaterTest, TheHandlerServesEvenWhenTheUpdaterDidNotStart)
{
    host.serve([](const MethodCall &call) -> QCoro::Task<MethodResult> {
        if (call.method == "start")
            co_return MethodResult::success(false);
        co_return MethodResult::success();
    });
    auto updater = makeUpdater();
    int prepared = 0;
    test::waitFor(updater->start([&prepared]() -> QCoro::Task<bool> {
        ++prepared;
        co_return true;
    }));
    EXPECT_FALSE(updater->started());
    host.requestShutdown();
    ASSERT_TRUE(host.waitForAnswer());
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(host.methods(), (Methods{"start", "confirmShutdown"}));
}

TEST_F(WindowsUpdaterTest, OtherHostCallsAreAnsweredEmptyAndIgnored)
{
    auto updater = makeUpdater();
    int prepared = 0;
    test::waitFor(updater->start([&prepared]() -> QCoro::Task<bool> {
        ++prepared;
        co_return true;
    }));
    // A second channel on the host's messenger, because UpdaterHost itself sends only
    // "prepareForUpdate".
    MethodChannel hostChannel(QString::fromLatin1(kUpdaterChannelName), host.host);
    const Value answer = test::waitFor(hostChannel.invokeMethod(QStringLiteral("somethingElse")));
    EXPECT_TRUE(answer.isNull());
    EXPECT_EQ(prepared, 0);
    EXPECT_EQ(host.methods(), (Methods{"start"}));
}

TEST_F(WindowsUpdaterTest, AnUpdaterThatIsGoneStillAnswersTheHost)
{
    auto updater = makeUpdater();
    test::waitFor(updater->start(yields(true)));
    // From here the request meets a deleted updater. The host gets null, not the error text of a
    // disabled updater, and no confirmation follows although the preparation would allow it.
    updater.reset();
    host.requestShutdown();
    ASSERT_TRUE(host.waitForAnswer());
    EXPECT_TRUE(host.answered->isNull());
    EXPECT_EQ(host.methods(), (Methods{"start"}));
}
