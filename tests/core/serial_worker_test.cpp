/*
 * Checks a queue that runs posted jobs one at a time, in post order, on a single thread of its
 * own. Each test puts the worker in an inner block, because its destructor finishes the queue and
 * joins the thread. What the jobs wrote can then be read after the closing brace without a lock.
 */
#include "core/async/serial_worker.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace quillora;

namespace {

// What the jobs saw, written on the worker thread and read after it has been joined.
struct Trace {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;

    void record(int job)
    {
        // Both vectors grow under one lock, so the entries at the same index belong to the same
        // job.
        const std::lock_guard lock(mutex);
        order.push_back(job);
        threads.push_back(std::this_thread::get_id());
    }
};

std::vector<int> upTo(int count)
{
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back(i);
    return numbers;
}

} // namespace

TEST(SerialWorker, RunsJobsOneAfterAnotherInPostOrderOnOneOtherThread)
{
    Trace trace;
    {
        SerialWorker worker;
        for (int i = 0; i < 200; ++i)
            worker.post([&trace, i] { trace.record(i); });
        std::promise<void> reached;
        worker.post([&reached] { reached.set_value(); });
        reached.get_future().get(); // everything before it has run without the destructor
        // The worker is still alive, yet no lock is needed: set_value() ran after the 200 jobs on
        // the same thread, and get() makes their writes visible here.
        EXPECT_EQ(trace.order, upTo(200));
    }
    // Asserted first, since the loop below would check nothing on an empty vector.
    ASSERT_EQ(trace.threads.size(), 200u);
    for (const std::thread::id thread : trace.threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(thread, trace.threads.front());
    }
}

TEST(SerialWorker, DestructionRunsEveryQueuedJobIncludingJobsPostedByJobs)
{
    Trace trace;
    std::promise<void> gate;
    // Lives outside the block so that it is joined after the worker is gone. The gate is opened
    // from this extra thread because the test thread goes on into the destructor, which waits for
    // the job held by the gate.
    std::thread opener;
    {
        SerialWorker worker;
        // The first job holds the queue, so the rest is still waiting when destruction begins.
        worker.post([&trace, opened = gate.get_future().share()] {
            opened.wait();
            trace.record(0);
        });
        for (int i = 1; i < 50; ++i)
            worker.post([&trace, i] { trace.record(i); });
        // Posts from the worker thread, possibly while the destructor is already waiting. Job 51
        // must still run, last of the 52 numbered 0 to 51.
        worker.post([&trace, &worker] {
            trace.record(50);
            worker.post([&trace] { trace.record(51); });
        });
        opener = std::thread([&gate] { gate.set_value(); });
    }
    opener.join();
    EXPECT_EQ(trace.order, upTo(52));
}

TEST(SerialWorker, AFailingJobIsLoggedAndTheQueueGoesOn)
{
    test::CapturedLog log;
    Trace trace;
    {
        SerialWorker worker;
        worker.post([&trace] { trace.record(0); });
        worker.post([] { throw std::runtime_error("disk full"); });
        worker.post([] { throw 42; });
        worker.post(SerialWorker::Job()); // an empty job is skipped
        worker.post([&trace] { trace.record(1); });
    }
    EXPECT_EQ(trace.order, upTo(2));
    // Two lines for the two jobs that throw: the empty job neither runs nor logs.
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[0].contains(QStringLiteral("disk full"))) << log.lines()[0].toStdString();
    EXPECT_TRUE(log.lines()[1].contains(QStringLiteral("unknown exception")));
}

TEST(SerialWorker, JobCapturesAreReleasedOnTheWorkerBeforeTheNextJob)
{
    struct Watched {
        std::thread::id *releasedOn;
        ~Watched() { *releasedOn = std::this_thread::get_id(); }
    };
    std::thread::id releasedOn;
    std::thread::id ranOn;
    std::promise<std::thread::id> seenBySecond;
    {
        SerialWorker worker;
        // The shared_ptr keeps a single Watched however often the job is copied or moved, so its
        // destructor runs once, when the last copy of the job goes.
        worker.post([watched = std::shared_ptr<Watched>(new Watched{&releasedOn}), &ranOn] {
            ranOn = std::this_thread::get_id();
        });
        // Reads releasedOn from the very next job. Had the first job's captures been kept longer,
        // it would see a default id, which matches no running thread.
        worker.post([&seenBySecond, &releasedOn] { seenBySecond.set_value(releasedOn); });
    }
    EXPECT_EQ(seenBySecond.get_future().get(), ranOn);
    EXPECT_NE(ranOn, std::this_thread::get_id());
}
