/*
 * Forwards timeline news to the chat list store: read states directly, the user's activity as a
 * catch-up running on its own.
 */
#include "features/chats/data/chat_list_timeline_hooks.h"

#include "core/async/spawn.h"
#include "features/chats/data/chat_list_store.h"

namespace quillora {

void ChatListTimelineHooks::onReadState(const ReadState &state)
{
    m_store.applyReadState(state);
}

void ChatListTimelineHooks::onChatActivity()
{
    spawn(m_store.recoverOnResume(), "chat list: catch-up after a send");
}

} // namespace quillora
