/*
 * Coroutines resume through the application's event loop, which keeps a producer's own step from
 * being interrupted by its awaiters.
 */
#include "core/async/completer.h"
#include "core/async/spawn.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAsync, "quillora.async")

namespace quillora {

namespace detail {

void resumeLater(std::coroutine_handle<> handle)
{
    // The queued call runs on the application object's thread, whichever thread asked. Without an
    // application there is no loop to post to, so the coroutine resumes inside this call.
    if (auto *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, [handle] { handle.resume(); }, Qt::QueuedConnection);
    } else {
        handle.resume();
    }
}

void logDetachedFailure(const char *what, const std::exception *error)
{
    // A null `error` stands for something thrown that is not a std::exception.
    if (error)
        qCWarning(lcAsync, "detached task %s failed: %s", what ? what : "", error->what());
    else
        qCWarning(lcAsync, "detached task %s failed with an unknown exception", what ? what : "");
}

} // namespace detail

BrokenPromiseException::BrokenPromiseException()
    : std::runtime_error("the result was abandoned before it was produced")
{
}

TimeoutException::TimeoutException(Duration limit)
    : std::runtime_error("operation timed out"), m_limit(limit)
{
}

} // namespace quillora
