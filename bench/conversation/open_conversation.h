#pragma once
// The benchmark chat open in a conversation: its store (see timeline_fixture.h) and the
// conversation's view model over it, as the open-chat pane makes it for a group.

#include "features/conversation/presentation/conversation_view_model.h"
#include "../support/timeline_fixture.h"

#include <memory>

namespace quillora::bench {

struct OpenConversation : OpenTimeline {
    using OpenTimeline::OpenTimeline;
    void show()
    {
        ConversationInputs in;
        ChatListItem chat;
        chat.id = kBenchChatId;
        chat.kind = ChatKind::group;
        chat.title = QStringLiteral("Команда");
        in.chat = std::make_shared<const ChatListItem>(chat);
        in.timeline = store.get();
        in.clock = &clock;
        conversation = std::make_unique<ConversationViewModel>(std::move(in));
    }
    ~OpenConversation() override
    {
        if (conversation)
            conversation->dispose();
    }

    std::unique_ptr<ConversationViewModel> conversation;
};

} // namespace quillora::bench
