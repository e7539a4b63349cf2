// The root's reactions to events of its services: invite links, accepted invites, chats that
// moved or became inaccessible, and a workspace closed to the person.

#include "app/root/quillora_app.h"
#include "app/root/root_services.h"
#include "core/async/spawn.h"
#include "ui/kit/overlays.h"
#include "features/cache/data/outbox_cache.h"
#include "features/cache/data/timeline_cache.h"
#include "features/chats/domain/chat_move.h"
#include "features/workspace/domain/chat_invite_outcome.h"
#include "features/workspace/domain/invite_link.h"

#include <QDebug>

namespace quillora {

// Routes the token by kind: a group invite goes to chatInviteInbox, any other kind to inviteInbox.
// Both offers are spawned, so this returns before either has finished. The log line carries the
// kind and the source, but not the token.
void QuilloraApp::offerInvite(const InviteLink &link, const QString &source)
{
    qInfo().noquote() << QStringLiteral("[invite] a %1 link arrived %2")
                             .arg(toName(link.kind), source);
    // An offer only previews the invite and shows it: joining a group or switching the
    // workspace waits for the person's own action on screen.
    if (link.kind == InviteKind::group)
        spawn(chatInviteInbox().offer(link.token), "offer a group invite");
    else
        spawn(inviteInbox().offer(link.token), "offer a workspace invite");
}

// ChatInviteInbox calls this once an invite is accepted. If the group's home is already the active
// workspace, reloading the chat list is enough; otherwise the whole workspace has to be switched.
QCoro::Task<> QuilloraApp::adoptInvitedGroup(ChatInviteOutcome accepted)
{
    if (activeWorkspaceId() == accepted.homeWorkspaceId) {
        co_await chats().load();
        co_return;
    }
    co_await adoptJoinedWorkspace(accepted.homeWorkspaceId);
}

QCoro::Task<> QuilloraApp::adoptJoinedWorkspace(QString workspaceId)
{
    // The coroutine keeps only a bare this, and the app may be destroyed while the preference is
    // being awaited. The QPointer then turns null, and the check stops the resumed code before it
    // touches a member.
    QPointer self(this);
    co_await auth().preferWorkspace(workspaceId);
    if (!self)
        co_return;
    co_await enterWorkspace();
}

// Lists the homes a group invite may be accepted into. The list is empty unless the state is
// Authenticated. With one Active membership that has no name and one in another state, it returns
// a single home with an empty name.
QList<ChatInviteHome> QuilloraApp::ownWorkspaces()
{
    QList<ChatInviteHome> homes;
    const AuthState &state = auth().state();
    const SessionContext *context = contextOf(state);
    if (!context || !std::holds_alternative<Authenticated>(state))
        return homes;
    for (const WorkspaceMembership &membership : context->memberships) {
        if (membership.workspace.state != WorkspaceState::Active)
            continue;
        homes.append(ChatInviteHome{membership.workspace.id,
                                    membership.workspace.name.value_or(QString())});
    }
    return homes;
}

QCoro::Task<> QuilloraApp::moveChat(ChatMove move)
{
    // The local shared_ptr keeps this outbox alive across the await, even if m_outbox is replaced
    // or reset meanwhile.
    std::shared_ptr<AccountOutbox> outbox = m_outbox;
    if (!outbox || !outbox->runtime)
        co_return;
    try {
        const QStringList moved =
            co_await outbox->store->moveChat(move.chatId, outbox->partition, move.newWorkspaceId);
        if (!moved.isEmpty())
            qInfo().noquote() << QStringLiteral("[outbox] %1 waiting message(s) moved with %2")
                                     .arg(moved.size())
                                     .arg(move.chatId);
    } catch (const std::exception &error) {
        // A failed move ends here as a warning, so a caller awaiting this sees no std::exception
        // from the store.
        qWarning().noquote() << QStringLiteral("[outbox] could not move %1: %2")
                                    .arg(move.chatId, QString::fromUtf8(error.what()));
    }
}

// Each cache may be absent and is checked on its own. The two removals run as separate tasks, so
// neither is finished when this returns.
void QuilloraApp::forgetChat(const QString &chatId)
{
    if (m_timelineCache)
        spawn(m_timelineCache->forget(chatId), "forget the chat's timeline");
    if (m_outboxCache)
        spawn(m_outboxCache->forgetChat(chatId), "forget the chat's legacy outbox");
}

void QuilloraApp::announceWorkspaceGone(const std::optional<QString> &reason)
{
    if (!m_env.overlays)
        return;
    // An absent reason compares unequal to the text, so it gets the general "access closed"
    // message, as does any unfamiliar reason.
    m_env.overlays->showToast(reason == QStringLiteral("workspace_deleted")
                                  ? QStringLiteral("Пространство удалено владельцем")
                                  : QStringLiteral("Доступ к пространству закрыт"),
                              AppToastTone::Caution);
}

} // namespace quillora
