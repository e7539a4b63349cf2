#include "features/push/data/push_link_follower.h"

namespace quillora {

PushLinkFollower::PushLinkFollower(PushInbox &inbox, Hooks hooks, QObject *parent)
    : QObject(parent), m_inbox(&inbox), m_hooks(std::move(hooks))
{
}

QCoro::Task<> PushLinkFollower::follow()
{
    if (m_switching || !m_inbox)
        co_return;
    const std::optional<PushDeepLink> link = m_inbox->link();
    if (!link)
        co_return;

    const std::optional<QString> active =
        m_hooks.activeWorkspaceId ? m_hooks.activeWorkspaceId() : std::nullopt;
    if (link->workspaceId && active && *link->workspaceId != *active) {
        m_switching = true;
        QPointer self(this);
        bool switched = false;
        std::exception_ptr failure;
        try {
            switched = m_hooks.preferWorkspace && co_await m_hooks.preferWorkspace(*link->workspaceId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        m_switching = false;
        if (m_inbox) {
            if (switched)
                m_inbox->linkDeferred(*link);
            else
                m_inbox->linkHandled(*link); // that workspace cannot be entered: drop the link
        }
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }

    if (m_hooks.containsChat && m_hooks.containsChat(link->chatId)) {
        if (m_hooks.showChat)
            m_hooks.showChat(link->chatId, link->messageId);
        if (m_inbox)
            m_inbox->linkHandled(*link);
    }
}

} // namespace quillora

#include "moc_push_link_follower.cpp"
