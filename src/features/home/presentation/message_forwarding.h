#pragma once
// Forwarding from an open chat: one message through the forward dialog, or several, where the
// dialog forwards the first and the rest follow to the same destination in the same mode.
//
// The run belongs to the forwarding, not to the pane that started it: once the person
// confirmed the dialog, every message is forwarded even when they switch chats meanwhile, the
// summary goes to the toast service taken before the first send, and each message's
// ForwardStore is ended after its send, also when the send fails.

#include "features/messages/data/forward_store.h"
#include "features/messages/domain/message.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

namespace quillora {

class ChatListStore;
class MessagesApi;
class Overlays;

struct ForwardingServices {
    MessagesApi &messages;
    Overlays &overlays;
    // The chat list whose rows name the destination; gone: no title.
    QPointer<ChatListStore> chats;
    std::function<void()> revalidate;
    ForwardStore::TokenProvider sessionToken;
    ForwardStore::OpenTimelineFor openTimeline;
    // The forward dialog over a store; true when it forwarded. Unset: nothing is offered.
    std::function<QCoro::Task<bool>(ForwardStore &store)> dialog;
};

// One message from `sourceChatId`. A success into another chat is told while `paneShown`.
QCoro::Task<> forwardMessage(ForwardingServices services, QString sourceChatId, Message message,
                             std::function<bool()> paneShown);
// Several messages; one is forwardMessage. The rest follow only when the dialog forwarded the
// first while the pane was shown; the summary toast counts every message.
QCoro::Task<> forwardMessages(ForwardingServices services, QString sourceChatId,
                              QList<Message> messages, std::function<bool()> paneShown);

} // namespace quillora
