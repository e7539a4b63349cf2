#pragma once
// How a chat's timeline reaches the chat list: a read state it learnt from the server goes to
// ChatListStore::applyReadState, and activity of the signed-in user (a committed send) makes
// the list catch up (ChatListStore::recoverOnResume, not awaited). The store owns one and
// hands it out through ChatListStore::timelineHooks().

#include "features/messages/data/timeline_chat_list_hooks.h"

namespace quillora {

class ChatListStore;

class ChatListTimelineHooks final : public TimelineChatListHooks {
public:
    explicit ChatListTimelineHooks(ChatListStore &store) : m_store(store) {}

    void onReadState(const ReadState &state) override;
    void onChatActivity() override;

private:
    ChatListStore &m_store;
};

} // namespace quillora
