#include "core/async/serial_worker.h"

#include <QLoggingCategory>

#include <exception>
#include <optional>

Q_LOGGING_CATEGORY(lcSerialWorker, "quillora.async.serial_worker")

namespace quillora {

SerialWorker::SerialWorker() : m_thread([this] { run(); }) {}

SerialWorker::~SerialWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SerialWorker::post(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SerialWorker::run()
{
    for (;;) {
        std::optional<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Stopping ends the thread only once the queue is empty: queued work is never lost.
            if (m_jobs.empty())
                return;
            job.emplace(std::move(m_jobs.front()));
            m_jobs.pop_front();
        }
        try {
            if (*job)
                (*job)();
        } catch (const std::exception &error) {
            qCWarning(lcSerialWorker, "background job failed: %s", error.what());
        } catch (...) {
            qCWarning(lcSerialWorker, "background job failed with an unknown exception");
        }
        // The job's captures go here, on the worker thread, before the next job starts.
        job.reset();
    }
}

} // namespace quillora
