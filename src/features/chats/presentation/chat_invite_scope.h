#pragma once
// Hands the application's one chat invite inbox down to the screens: the offer card reads its
// phase, the home screen follows its accepted chat. The composition root places one scope
// around all screens; a screen that may live without one asks `maybeOf`, which gives none then.
//
// The scope counts as changed only when it holds another inbox instance, never when the held
// inbox changes its own state (screens follow the inbox's signals for that).

#include "features/chats/data/chat_invite_inbox.h"

#include <QObject>
#include <QPointer>

namespace quillora {

class ChatInviteScope : public QObject {
    Q_OBJECT
    Q_PROPERTY(quillora::ChatInviteInbox *inbox READ inbox NOTIFY changed)

public:
    explicit ChatInviteScope(ChatInviteInbox *inbox = nullptr, QObject *parent = nullptr);

    ChatInviteInbox *inbox() const { return m_inbox.data(); }
    // Holds `inbox` from now on; `changed` only when it is another instance.
    void replace(ChatInviteInbox *inbox);

    // The inbox of `scope`, or none when there is no scope or it holds no inbox.
    static ChatInviteInbox *maybeOf(const ChatInviteScope *scope);

signals:
    void changed();

private:
    QPointer<ChatInviteInbox> m_inbox;
};

} // namespace quillora
