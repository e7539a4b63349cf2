#pragma once
// Stops the long-lived services before the process ends for an update, so that nothing stored
// is lost or half written. `prepare` (synchronous) stops new work, `quiet` waits for the work
// already running; when the system does not get quiet the barrier calls `resume` and refuses
// ("update.shutdown_refused"). Otherwise it runs every step in order, each awaited before the
// next: a step that fails is logged ("update.step_failed" with its name) and the next one still
// runs. Built for one update request, run once, then dropped; keep it alive until `run` ends.

#include "core/time/clock.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <vector>

namespace quillora {

struct ShutdownStep {
    QString name;
    std::function<QCoro::Task<>()> run; // empty: the step has nothing to stop
};

class ShutdownBarrier {
public:
    using Prepare = std::function<void()>;
    // Whether the system is quiet enough to stop; a failure counts as false.
    using Quiet = std::function<QCoro::Task<bool>()>;
    using Resume = std::function<void()>;

    ShutdownBarrier(Prepare prepare, Quiet quiet, Resume resume, std::vector<ShutdownStep> steps,
                    Clock &clock);

    // True when the program may quit now.
    QCoro::Task<bool> run();

    const std::vector<ShutdownStep> &steps() const { return m_steps; }

private:
    QCoro::Task<bool> isQuiet();

    Prepare m_prepare;
    Quiet m_quiet;
    Resume m_resume;
    std::vector<ShutdownStep> m_steps;
    Clock &m_clock;
};

} // namespace quillora
