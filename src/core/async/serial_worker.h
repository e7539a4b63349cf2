#pragma once
// One background thread that runs the jobs handed to it one after another, in the order they
// were posted, never on the caller's thread. For work that must stay ordered and off the UI
// thread (file writes, syncs) without a thread of its own per caller.
//
// A job that throws is logged and the queue goes on with the next one. Destroying the worker
// runs every job still queued (including jobs those jobs post) before its thread ends, so
// nothing handed over is lost at shutdown; the destructor blocks until then.
//
// Jobs answer their callers themselves, typically by posting to an object of the caller's
// thread (QMetaObject::invokeMethod with Qt::QueuedConnection).

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quillora {

class SerialWorker {
public:
    using Job = std::function<void()>;

    SerialWorker();
    ~SerialWorker();

    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    // Queues `job` behind every job posted before it. Safe from any thread, jobs included.
    void post(Job job);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_thread; // last: starts once the members above exist
};

} // namespace quillora
