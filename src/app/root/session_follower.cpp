// Following the sign-in state: the session-wide services start at the first authentication,
// a renewed token reaches the services that need it, a change of the active workspace leaves
// the old one and enters the new one, and a missing workspace shuts the services down.

#include "app/root/quillora_app.h"
#include "app/root/root_services.h"
#include "core/async/spawn.h"
#include "features/gazebos/call/gazebo_call_controller.h"

#include <QDebug>

namespace quillora {

void QuilloraApp::followSession()
{
    if (!m_mounted)
        return;
    const AuthState &state = auth().state();
    const bool authenticated = std::holds_alternative<Authenticated>(state);
    const bool missing = std::holds_alternative<WorkspaceMissing>(state);
    if (authenticated || missing) {
        spawn(inviteInbox().resume(), "resume the invite inbox");
        spawn(chatInviteInbox().resume(authenticated), "resume the chat invite inbox");
    }
    if (missing) {
        if (m_sessionStarted)
            spawn(leaveWorkspace(), "leave the workspace");
        return;
    }
    if (!authenticated)
        return;

    if (profile().phase() == ProfilePhase::idle)
        spawn(profile().load(), "load the profile");
    spawn(soundSettings().reload(), "reload the sound settings");
    scheduleCacheAttach();

    const std::optional<QString> token = sessionToken();
    const SessionContext *context = contextOf(auth().state());
    const std::optional<QString> workspaceId =
        context && !context->workspace.id.isEmpty() ? std::optional(context->workspace.id)
                                                    : std::nullopt;
    if (!workspaceId && !auth().storedAccount())
        return;

    if (m_sessionStarted) {
        if (!m_followedWorkspaceId) {
            m_followedWorkspaceId = workspaceId;
        } else if (workspaceId && *workspaceId != *m_followedWorkspaceId) {
            spawn(enterWorkspace(), "switch workspace");
            return;
        }
        if (token && token != m_followedToken) {
            m_followedToken = token;
            gazebos().sessionRenewed();
            if (MessageOutboxRuntime *runtime = outboxRuntime())
                runtime->sessionRenewed();
        }
        return;
    }

    m_sessionStarted = true;
    // Started unconfirmed (no context yet), the services run for the stored account's
    // workspace: a context that later names another one switches to it rather than adopting
    // the stores of this one.
    m_followedWorkspaceId =
        workspaceId ? workspaceId : std::optional(auth().storedAccount()->workspaceId);
    m_followedToken = token;
    devicePresence().start();
    realtime().start();
    spawn(chats().load(), "load the chat list");
    spawn(directory().load(), "load the directory");
    spawn(gazebos().load(), "load the gazebos");
    if (token)
        spawn(serverConfig().refresh(*token), "refresh the server configuration");
    // No push registration or push inbox on this platform.
}

QCoro::Task<> QuilloraApp::enterWorkspace()
{
    if (m_workspaceEntry && !m_workspaceEntry->isCompleted()) {
        auto running = *m_workspaceEntry;
        co_await running;
        co_return;
    }
    const quint64 id = ++m_workspaceEntryId;
    // A switch makes every attach that is still running stale for publishing.
    ++m_workspaceEpoch;
    SharedTask<> entry(rebuildForWorkspace());
    m_workspaceEntry = entry;
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await entry;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && m_workspaceEntryId == id)
        m_workspaceEntry.reset();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> QuilloraApp::rebuildForWorkspace()
{
    QPointer self(this);
    co_await leaveWorkspace();
    if (!self || !m_mounted)
        co_return;
    co_await auth().revalidate();
    if (!self || !m_mounted)
        co_return;
    followSession();
}

void QuilloraApp::clearWorkspaceStores()
{
    chats().clear();
    gifs().clear();
    gazebos().clear();
    directory().clear();
    typing().clear();
    workspaceAdmin().clear();
    workspaceInvites().clear();
}

QCoro::Task<> QuilloraApp::leaveWorkspace()
{
    QPointer self(this);
    clearInvitations();
    call().clearInvitationAdmissions();
    spawn(call().leave(GazeboLeaveReason::accessRevoked), "leave the call of a left workspace");
    ++m_workspaceEpoch;
    co_await realtime().stop();
    if (!self)
        co_return;
    clearWorkspaceStores();
    co_await releaseWorkspaceStorage();
    if (!self)
        co_return;
    m_sessionStarted = false;
    m_followedWorkspaceId.reset();
}

QCoro::Task<> QuilloraApp::releaseWorkspaceStorage()
{
    QPointer self(this);
    // Nothing is reported delivered for the old account once it is left.
    co_await stopBackgroundDelivery();
    if (!self)
        co_return;
    std::shared_ptr<AccountOutbox> outbox = std::exchange(m_outbox, nullptr);
    const bool hadAccount = m_attachedAccountKey.has_value();
    m_attachedAccountKey.reset();
    m_timelineCache.reset();
    m_outboxCache.reset();
    m_inviteLinkCache.reset();
    if (hadAccount || outbox)
        emit cacheScopeChanged();
    // The partition and the cached rows stay: the same account picks its unsent work up again
    // when it is attached again.
    if (outbox)
        co_await outbox->close(false);
}

QCoro::Task<> QuilloraApp::onRealtimeSessionInvalid()
{
    QPointer self(this);
    co_await auth().revalidate();
    if (!self || !m_mounted)
        co_return;
    if (std::holds_alternative<Authenticated>(auth().state()))
        realtime().start();
}

} // namespace quillora
