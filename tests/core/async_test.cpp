/*
 * Drives coroutine helpers by hand, so that a result is produced inside a known call and the
 * assertions right after it can show that no awaiter has run yet. Awaiters are started first and
 * suspend, the producer completes, and test::runUntil or test::drain then turns the event loop so
 * that they resume. The coroutines write to locals through references, so those locals are
 * declared ahead of the tasks. The remaining cases cover generation numbers that go stale, signal
 * connections that end with their owner, and the log lines left by detached tasks that throw.
 */
#include "core/async/completer.h"
#include "core/async/operation_fence.h"
#include "core/async/shared_task.h"
#include "core/async/spawn.h"
#include "core/async/subscriptions.h"
#include "event_loop.h"
#include "log_capture.h"
#include "pending.h"

#include <QObject>

#include <gtest/gtest.h>

#include <coroutine>

using namespace quillora;

namespace {

// An awaitable the test resumes by hand, so a producer finishes inside a known call.
struct Gate {
    // There is room for one handle: a second co_await before open() would overwrite the first, and
    // that coroutine would stay suspended.
    std::coroutine_handle<> waiting;
    auto operator co_await()
    {
        struct Awaiter {
            Gate &gate;
            // Never ready, so a co_await always suspends and leaves a handle for open() to resume.
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) { gate.waiting = handle; }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }
    // The slot is emptied before resume() runs, so the resumed coroutine may await the same gate
    // again without losing its new handle. A coroutine must already be suspended here, because
    // resuming a null handle is undefined behaviour.
    void open() { std::exchange(waiting, nullptr).resume(); }
};

} // namespace

TEST(Completer, CompletesOnceAndResumesAwaitersFromTheEventLoop)
{
    Completer<int> completer;
    std::vector<int> got;
    // The parameter c is copied into the coroutine frame, but got is reached through the lambda
    // object, so the lambda has to stay alive until both tasks have ended.
    auto await = [&](Completer<int> c) -> QCoro::Task<> { got.push_back(co_await c); };
    auto a = await(completer);
    auto b = await(completer);

    EXPECT_TRUE(completer.complete(1));
    EXPECT_FALSE(completer.complete(2));                                   // the first one wins
    EXPECT_FALSE(completer.completeError(std::runtime_error("too late")));
    EXPECT_TRUE(completer.isCompleted());
    EXPECT_TRUE(got.empty()); // nobody resumes inside complete()
    ASSERT_TRUE(test::runUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got, (std::vector<int>{1, 1}));
    EXPECT_EQ(test::waitFor([](Completer<int> c) -> QCoro::Task<int> { co_return co_await c; }(completer)),
              1); // a late awaiter gets the value at once

    Completer<> failed;
    EXPECT_TRUE(failed.completeError(std::runtime_error("refused")));
    EXPECT_FALSE(failed.complete());
    EXPECT_THROW(test::waitFor([](Completer<> c) -> QCoro::Task<> { co_await c; }(failed)),
                 std::runtime_error);
}

TEST(Completer, TheLastDroppedProducerBreaksThePromiseAndEndsItsAwaiters)
{
    bool bodyRunning = false;
    // Takes the Future and not the Completer: a Completer copy in the coroutine frame would itself
    // count as a producer and keep the promise from breaking.
    auto await = [&bodyRunning](Completer<int>::Future result) -> QCoro::Task<int> {
        bodyRunning = true;
        // The destructor runs when the coroutine body is left by a return or by an exception, so
        // the flag drops in both cases. It would stay true if the coroutine were still suspended.
        struct Ended {
            bool &running;
            ~Ended() { running = false; }
        } ended{bodyRunning};
        co_return co_await result;
    };

    auto producer = std::make_unique<Completer<int>>();
    Completer<int> copy = *producer;
    test::Pending<int> waiting(await(producer->future()));
    producer.reset(); // a copy still holds the promise
    // Turns the loop so that a resumption caused by the reset would show up before the check.
    test::drain();
    EXPECT_FALSE(waiting.isDone());

    copy = Completer<int>(); // the last producer goes without an answer
    ASSERT_TRUE(waiting.waitDone());
    EXPECT_TRUE(waiting.errorAs<BrokenPromiseException>());
    EXPECT_FALSE(bodyRunning); // the awaiter ran to its end instead of waiting for ever

    // A result that was given outlives its producers, and so does a failure.
    Completer<int>::Future kept = [] {
        Completer<int> done;
        done.complete(7);
        return done.future();
    }();
    EXPECT_EQ(test::waitFor(await(kept)), 7);
    Completer<int>::Future refused = [] {
        Completer<int> failed;
        failed.completeError(std::runtime_error("refused"));
        return failed.future();
    }();
    try {
        // BrokenPromiseException has a handler of its own ahead of the general one, so a failure
        // that was replaced on the way is told apart from the one that was given.
        test::waitFor(await(refused));
        ADD_FAILURE() << "no failure";
    } catch (const BrokenPromiseException &) {
        ADD_FAILURE() << "the failure given was replaced";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "refused");
    }
}

TEST(SharedTask, EveryAwaiterGetsTheValueAfterTheProducersStep)
{
    Gate gate;
    // The producer has to reach its co_await before gate.open() is called. QCoro tasks start at
    // once, so its handle is in the gate as soon as the lambda has been called.
    SharedTask<int> shared([](Gate &g) -> QCoro::Task<int> {
        co_await g;
        co_return 7;
    }(gate));
    std::vector<int> got;
    auto await = [&](SharedTask<int> s) -> QCoro::Task<> { got.push_back(co_await s); };
    auto a = await(shared);
    auto b = await(shared);
    // Awaits through task() instead of the SharedTask itself, so the three results cover both ways
    // of waiting.
    auto awaitTask = [&]() -> QCoro::Task<> { got.push_back(co_await shared.task()); };
    auto c = awaitTask();

    gate.open(); // the producer finishes inside this call; nobody resumes inside it
    EXPECT_TRUE(shared.isCompleted());
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(test::runUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got, (std::vector<int>{7, 7, 7}));
    EXPECT_EQ(test::waitFor(shared.task()), 7); // a late awaiter gets it at once
}

TEST(SharedTask, EveryAwaiterGetsTheException)
{
    Gate gate;
    SharedTask<> shared([](Gate &g) -> QCoro::Task<> {
        co_await g;
        throw std::runtime_error("refused");
    }(gate));
    QStringList failures;
    auto await = [&]() -> QCoro::Task<> {
        try {
            co_await shared;
        } catch (const std::runtime_error &e) {
            failures << e.what();
        }
    };
    auto a = await();
    auto b = await();
    gate.open();
    EXPECT_TRUE(failures.isEmpty());
    // Two entries show that the exception is thrown anew into each awaiter and is not used up by
    // the first.
    ASSERT_TRUE(test::runUntil([&] { return failures.size() == 2; }));
    EXPECT_EQ(failures, (QStringList{"refused", "refused"}));
    EXPECT_THROW(test::waitFor(shared.task()), std::runtime_error);
}

TEST(OperationFence, AnEarlierGenerationIsStaleOnceAnotherBegins)
{
    OperationFence fence;
    quint64 generation = 0;
    // Only the last number is kept: the fifth call is expected to return 5, and the sixth makes
    // that number stale.
    for (int i = 0; i < 5; ++i)
        generation = fence.begin();
    EXPECT_EQ(generation, 5u);
    EXPECT_TRUE(fence.isCurrent(generation));
    const quint64 next = fence.begin();
    EXPECT_FALSE(fence.isCurrent(generation));
    EXPECT_TRUE(fence.isCurrent(next));
    EXPECT_EQ(fence.current(), next);
}

TEST(Subscriptions, DisconnectOnClearAndOnDestruction)
{
    QObject source;
    int cleared = 0;
    int destroyed = 0;
    Subscriptions kept;
    // This connection hears "a" and "b" and is cut before "c", which gives 2. The scoped one hears
    // only "a", because leaving the block disconnects it, which gives 1.
    kept += QObject::connect(&source, &QObject::objectNameChanged, [&] { ++cleared; });
    {
        Subscriptions scoped;
        scoped.add(QObject::connect(&source, &QObject::objectNameChanged, [&] { ++destroyed; }));
        source.setObjectName("a");
    }
    // Each name differs from the one before, since Qt does not emit objectNameChanged when the
    // name stays the same.
    source.setObjectName("b");
    kept.clear();
    source.setObjectName("c");
    EXPECT_EQ(cleared, 2);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kept.size(), 0);
}

TEST(Spawn, EscapingExceptionsAreLogged)
{
    // Has to be in place before the first spawn(), because two of the tasks fail as soon as they
    // start.
    test::CapturedLog capture;
    Gate gate;
    // The gate is passed as a parameter, not captured: the temporary lambda is gone after this
    // statement while the coroutine is still suspended, and a capture would then dangle.
    spawn([](Gate &g) -> QCoro::Task<int> {
        co_await g;
        throw std::runtime_error("late boom");
    }(gate), "late");
    // The co_return is never reached, but it is what makes the lambda a coroutine. Without it the
    // exception would escape from the lambda call before spawn() was entered.
    spawn([]() -> QCoro::Task<> { throw std::runtime_error("early boom"); co_return; }(), "early");
    spawn([]() -> QCoro::Task<> { throw 42; co_return; }());
    bool finished = false;
    spawn([&]() -> QCoro::Task<> { finished = true; co_return; }(), "quiet");
    gate.open();
    test::drain();

    EXPECT_TRUE(finished);
    // The order is that of the failures, not of the spawn() calls: "late" was spawned first but
    // throws only when the gate opens. The unnamed task leaves a double space where its name would
    // be, and "quiet" leaves no line.
    EXPECT_EQ(capture.lines(),
              (QStringList{"quillora.async: detached task early failed: early boom",
                           "quillora.async: detached task  failed with an unknown exception",
                           "quillora.async: detached task late failed: late boom"}));
}
