/*
 * Drives the callbacks and the step list in one coroutine, with isQuiet() turning the outcome of
 * the wait into a plain yes or no. Until that answer the shutdown can still be undone through
 * m_resume. Once the steps begin there is no way back, so run() yields true even when some of them
 * failed.
 */
#include "features/updates/data/shutdown_barrier.h"

#include "core/diagnostics/diagnostic_record.h"

namespace quillora {

ShutdownBarrier::ShutdownBarrier(Prepare prepare, Quiet quiet, Resume resume,
                                 std::vector<ShutdownStep> steps, Clock &clock)
    : m_prepare(std::move(prepare)),
      m_quiet(std::move(quiet)),
      m_resume(std::move(resume)),
      m_steps(std::move(steps)),
      m_clock(clock)
{
}

QCoro::Task<bool> ShutdownBarrier::run()
{
    if (m_prepare)
        m_prepare();
    if (!co_await isQuiet()) {
        if (m_resume)
            m_resume();
        co_await DiagnosticRecord::write(QStringLiteral("update.shutdown_refused"),
                                         DiagnosticFacts(), m_clock);
        co_return false;
    }
    for (const ShutdownStep &step : m_steps) {
        if (!step.run)
            continue;
        // C++ does not allow co_await inside a catch handler, so this flag carries the failure out
        // to the logging below.
        bool failed = false;
        try {
            co_await step.run();
        } catch (...) {
            // A teardown goes on whatever one service does; the record says which one failed.
            failed = true;
        }
        if (failed) {
            DiagnosticFacts facts{{QStringLiteral("step"), step.name}};
            co_await DiagnosticRecord::write(QStringLiteral("update.step_failed"),
                                             std::move(facts), m_clock);
        }
    }
    co_return true;
}

QCoro::Task<bool> ShutdownBarrier::isQuiet()
{
    if (!m_quiet)
        co_return true;
    try {
        co_return co_await m_quiet();
    } catch (...) {
        co_return false;
    }
}

} // namespace quillora
