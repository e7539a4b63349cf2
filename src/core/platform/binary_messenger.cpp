/*
 * Wraps a delivery function so that it runs once however the reply is used. All copies of a Reply
 * share one state, whose destructor sends the empty answer if none was given.
 */
#include "core/platform/binary_messenger.h"

#include <memory>

namespace quillora {

namespace {
struct ReplyState {
    std::function<void(QByteArray)> deliver;
    ~ReplyState()
    {
        if (deliver)
            deliver(QByteArray());
    }
};
} // namespace

BinaryMessenger::Reply BinaryMessenger::makeReply(std::function<void(QByteArray answer)> deliver)
{
    auto state = std::make_shared<ReplyState>();
    state->deliver = std::move(deliver);
    return [state](QByteArray answer) {
        // Emptied before the call, so a second call, even one made from within deliver, finds
        // nothing, and neither does the destructor.
        if (auto deliver = std::exchange(state->deliver, {}))
            deliver(std::move(answer));
    };
}

} // namespace quillora
