// The end of the local session (sign-out, account deletion, a session the server no longer
// accepts): everything of the signed-in account stops in a fixed order, its unsent work and
// cached rows are removed, and only then does the sign-in owner drop the session. Every step
// runs even when an earlier one failed; the failure is logged and the next step goes on.

#include "app/root/quillora_app.h"
#include "app/root/root_services.h"
#include "core/util/trim_unicode.h"
#include "features/cache/data/invite_link_cache.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/call/gazebo_recording_controller.h"

#include <QDebug>

namespace quillora {

namespace {

void logStep(const char *step, const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        qWarning().noquote() << "[sign-out] step" << step << "failed:" << error.what();
    } catch (...) {
        qWarning().noquote() << "[sign-out] step" << step << "failed";
    }
}

// Runs a step; a failure is logged and swallowed.
template<typename F>
QCoro::Task<> runStep(const char *name, F step)
{
    std::exception_ptr failure;
    try {
        co_await step();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logStep(name, failure);
}

template<typename F>
void runPlainStep(const char *name, F step)
{
    try {
        step();
    } catch (...) {
        logStep(name, std::current_exception());
    }
}

} // namespace

QCoro::Task<> QuilloraApp::endSession()
{
    QPointer self(this);
    // Whose data goes: read while the ending session is still held.
    std::optional<QString> userId = ownUserId();
    if (!userId && auth().storedAccount())
        userId = auth().storedAccount()->userId;
    std::optional<QString> subject;
    if (const SessionContext *context = contextOf(auth().state());
        context && context->identitySubject)
        subject = trimUnicode(*context->identitySubject);

    runPlainStep("invitations", [this] { clearInvitations(); });
    runPlainStep("call admissions", [this] { call().clearInvitationAdmissions(); });
    // Started now, awaited before presence and realtime stop: the media teardown and the leave
    // signal still have the session.
    std::optional<SharedTask<>> callLeave;
    runPlainStep("call", [this, &callLeave] {
        callLeave = SharedTask<>(call().leave(GazeboLeaveReason::disposed));
    });
    runPlainStep("chat invite", [this] { chatInviteInbox().dismiss(); });

    const bool started = m_sessionStarted;
    // Every running attach is stale from here on, and so is what was read ahead of the first.
    ++m_cacheGeneration;
    m_cacheAttachAgain = false;
    m_readAheadList.reset();
    m_sessionStarted = false;
    m_followedWorkspaceId.reset();
    if (m_cacheAttach) {
        auto running = *m_cacheAttach;
        co_await runStep("attach", [running]() -> QCoro::Task<> { co_await running; });
        if (!self)
            co_return;
    }
    m_followedToken.reset();

    if (callLeave) {
        const SharedTask<> leaving = *callLeave;
        auto awaitLeave = [leaving]() -> QCoro::Task<> { co_await leaving; };
        co_await runStep("call", awaitLeave);
        if (!self)
            co_return;
    }
    runPlainStep("recording", [this] { recording().clear(); });
    if (started) {
        runPlainStep("presence", [this] { devicePresence().stop(); });
        co_await runStep("realtime", [this] { return realtime().stop(); });
        if (!self)
            co_return;
        runPlainStep("stores", [this] {
            chats().clear();
            gifs().clear();
            gazebos().clear();
            directory().clear();
            workspaceAdmin().clear();
            workspaceInvites().clear();
            profile().clear();
            inviteInbox().dismiss();
            typing().clear();
            attachments().clear();
        });
    }
    co_await runStep("delivery", [this] { return stopBackgroundDelivery(); });
    if (!self)
        co_return;
    if (std::shared_ptr<AccountOutbox> outbox = std::exchange(m_outbox, nullptr)) {
        emit cacheScopeChanged();
        co_await runStep("outbox", [outbox] { return outbox->close(true); });
        if (!self)
            co_return;
    }
    co_await runStep("forget account", [this] { return forgetCachedAccount(); });
    if (!self)
        co_return;
    co_await runStep("forget user", [this, userId, subject] {
        return forgetSignedOutUser(userId, subject);
    });
}

QCoro::Task<> QuilloraApp::forgetCachedAccount()
{
    QPointer self(this);
    if (!m_attachedAccountKey)
        co_return;
    const QString key = *std::exchange(m_attachedAccountKey, std::nullopt);
    // The account's invite links leave the key store with it (the rows go with the account).
    const std::shared_ptr<InviteLinkCache> inviteLinks = std::exchange(m_inviteLinkCache, nullptr);
    m_timelineCache.reset();
    m_outboxCache.reset();
    m_outbox.reset();
    emit cacheScopeChanged();
    runPlainStep("detach chat list", [this] { chats().useCache(nullptr); });
    runPlainStep("detach gazebos", [this] { gazebos().useCache(nullptr); });
    co_await runStep("detach invite links", [this] { return workspaceInvites().useCache(nullptr); });
    if (!self)
        co_return;
    co_await runStep("detach recent gifs", [this] { return gifs().useCache(nullptr); });
    if (!self)
        co_return;
    if (inviteLinks) {
        auto forgetLinks = [inviteLinks] { return inviteLinks->forgetAll(); };
        co_await runStep("forget invite links", forgetLinks);
    }
    if (!self)
        co_return;
    auto database = co_await cache();
    if (database)
        co_await database->forgetAccount(key);
}

QCoro::Task<> QuilloraApp::forgetSignedOutUser(std::optional<QString> userId,
                                               std::optional<QString> identitySubject)
{
    if (!userId && !identitySubject)
        co_return;
    auto database = co_await cache();
    if (!database)
        co_return;
    // Cached rows of every workspace of the person, and their unsent work everywhere: nothing
    // of a signed-out person stays on disk in the clear.
    if (userId)
        co_await runStep("forget cached accounts", [database, id = *userId]() -> QCoro::Task<> {
            co_await database->forgetUser(id);
        });
    DurableOutboxStore store(*database, m_env.clock);
    co_await runStep("delete outbox partitions",
                     [&store, subject = identitySubject.value_or(QString()),
                      id = userId.value_or(QString())]() -> QCoro::Task<> {
                         co_await store.deleteSubjectPartitions(subject, id);
                     });
}

} // namespace quillora
