#pragma once
// Forwards a message that the person drags from a conversation onto a chat of the chat list,
// always straight to the server (never through an open timeline), and answers the text of the
// toast the home screen shows. Made for each drop.

#include "features/messages/data/forward_store.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

struct ChatListItem;
struct DraggedMessage;

class DroppedForward {
public:
    DroppedForward(MessagesApi &api, ForwardStore::TokenProvider sessionToken,
                   ForwardStore::OpenTimelineFor openTimelines, std::function<void()> revalidate);

    // None (no toast) when the dragged message's chat is no longer open or its timeline does
    // not hold the message; else "Отправлено в «<title>»" or the failure's text.
    QCoro::Task<std::optional<QString>> to(ChatListItem target, DraggedMessage dragged);

private:
    MessagesApi &m_api;
    ForwardStore::TokenProvider m_sessionToken;
    ForwardStore::OpenTimelineFor m_openTimelines;
    std::function<void()> m_revalidate;
};

} // namespace quillora
