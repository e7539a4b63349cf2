#pragma once
// What a chat's timeline tells the chat list: the read state the server answered to a read
// report, and that the chat had activity of the signed-in user (a delivered send), after which
// the chat list catches up. The chat-list store implements it; a timeline without one tells
// nobody.

namespace quillora {

struct ReadState;

class TimelineChatListHooks {
public:
    virtual ~TimelineChatListHooks() = default;

    // The chat list takes the state when it is ahead of what it holds.
    virtual void onReadState(const ReadState &state) = 0;
    // The chat list catches up from the server (not awaited by the timeline).
    virtual void onChatActivity() = 0;
};

} // namespace quillora
