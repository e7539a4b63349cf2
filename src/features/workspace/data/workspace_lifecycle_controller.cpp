/*
 * Deleting and restoring differ only in the API call they wrap in a lambda; run does the rest for
 * both. It admits one action, reads the session token, takes a command id, marks the workspace
 * busy, awaits the call and then the revalidation, and releases the mark. Since the controller can
 * be destroyed during either await, run works from local copies and checks a QPointer before
 * touching members again.
 */
#include "features/workspace/data/workspace_lifecycle_controller.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcWorkspaceLifecycle, "quillora.workspace")

namespace quillora {

WorkspaceLifecycleController::WorkspaceLifecycleController(WorkspacesApi &api,
                                                           Revalidate revalidate,
                                                           TokenProvider sessionToken,
                                                           CommandIds::Generator newCommandId,
                                                           QObject *parent)
    : QObject(parent),
      m_api(api),
      m_revalidate(std::move(revalidate)),
      m_sessionToken(std::move(sessionToken)),
      m_commandIds(std::move(newCommandId))
{
}

WorkspaceLifecycleController::~WorkspaceLifecycleController() = default;

QCoro::Task<bool> WorkspaceLifecycleController::deleteWorkspace(QString workspaceId)
{
    // The lambda moves into run's coroutine frame, so its copy of the workspace id lives as long
    // as the call does.
    return run(workspaceId, QStringLiteral("delete"),
               [this, workspaceId](QString commandId, QString token) {
                   return m_api.deleteWorkspace(std::move(commandId), std::move(token),
                                                workspaceId);
               });
}

QCoro::Task<bool> WorkspaceLifecycleController::restore(QString workspaceId)
{
    return run(workspaceId, QStringLiteral("restore"),
               [this, workspaceId](QString commandId, QString token) {
                   return m_api.restore(std::move(commandId), std::move(token), workspaceId);
               });
}

QCoro::Task<bool> WorkspaceLifecycleController::run(QString workspaceId, QString action,
                                                    Call call)
{
    // A refused start returns before any state changes, so the error text and the running action's
    // mark stay as they are.
    if (m_disposed || m_busyWorkspaceId)
        co_return false;
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token || token->isEmpty()) {
        m_error = QStringLiteral("Сессия истекла. Войдите снова.");
        notify();
        co_return false;
    }
    // Workspace "w1" yields "w1:delete" or "w1:restore", so a retried deletion never reuses the id
    // of a restoration.
    const QString key = workspaceId + u':' + action;
    const QString commandId = m_commandIds.take(key);
    m_busyWorkspaceId = workspaceId;
    m_error.reset();
    notify();

    const Revalidate revalidate = m_revalidate; // outlives this controller if need be
    QPointer self(this);
    // Every exit after the busy mark is set must come through here, otherwise the controller would
    // refuse all later actions.
    const auto finish = [&] {
        if (!self)
            return;
        m_busyWorkspaceId.reset();
        notify();
    };
    try {
        co_await call(commandId, *token);
        // The id is dropped before the revalidation, so an exception from revalidate cannot make
        // the next action repeat a finished command.
        if (self)
            m_commandIds.forget(key);
        // The new state of the workspace reaches the whole system through the sign-in state,
        // also when the screen that owns this controller has closed meanwhile.
        if (revalidate)
            co_await revalidate();
    } catch (const WorkspaceLifecycleException &failure) {
        if (self) {
            m_error = failure.message();
            QString line = QStringLiteral("[workspace] %1 %2 refused: %3")
                               .arg(action, workspaceId, failure.toString());
            if (failure.detail())
                line += QStringLiteral(" — ") + *failure.detail();
            qCInfo(lcWorkspaceLifecycle, "%s", qUtf8Printable(line));
            // A refusal that will not change keeps no identifier; anything else is retried as
            // the same command.
            if (failure.code() == u"forbidden" || failure.code() == u"not_found")
                m_commandIds.forget(key);
        }
        finish();
        co_return false;
    } catch (...) {
        // Any other exception reaches the caller with no error text set, but the busy mark is
        // still released first.
        finish();
        throw;
    }
    finish();
    co_return true;
}

void WorkspaceLifecycleController::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    notify();
}

void WorkspaceLifecycleController::dispose()
{
    // A call already under way is not cancelled: it still finishes and revalidates, while notify
    // stays silent and run refuses new actions.
    m_disposed = true;
}

void WorkspaceLifecycleController::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_workspace_lifecycle_controller.cpp"
