/*
 * Keeps a guarded pointer to an inbox it does not own and signals when another instance is put in;
 * a null scope reads as no inbox.
 */
#include "features/chats/presentation/chat_invite_scope.h"

namespace quillora {

ChatInviteScope::ChatInviteScope(ChatInviteInbox *inbox, QObject *parent)
    : QObject(parent), m_inbox(inbox)
{
}

void ChatInviteScope::replace(ChatInviteInbox *inbox)
{
    if (m_inbox.data() == inbox)
        return;
    m_inbox = inbox;
    emit changed();
}

ChatInviteInbox *ChatInviteScope::maybeOf(const ChatInviteScope *scope)
{
    return scope ? scope->inbox() : nullptr;
}

} // namespace quillora

#include "moc_chat_invite_scope.cpp"
