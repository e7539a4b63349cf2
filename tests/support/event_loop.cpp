#include "event_loop.h"

#include <QThread>
#include <QTimer>

namespace quillora {

void drainEventLoop()
{
    if (!QCoreApplication::instance())
        return;
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace quillora

namespace quillora::test {

bool runUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Between two checks the loop sleeps until something happens: processEvents with a time
    // limit drops WaitForMoreEvents and returns at once when nothing is pending, so waiting on
    // a child process, a socket or a database thread kept a core busy doing nothing, the core
    // the awaited work and the test running beside it needed. What woke it, and what that
    // queued in turn, is handled before the next check, as when the loop spun. The timer
    // wakes it for the limit and for a condition that another thread changes without posting
    // an event.
    QTimer wake;
    wake.start(10);
    for (bool first = true; !done(); first = false) {
        if (elapsed.elapsed() > limitMs)
            return false;
        if (!first)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace quillora::test
