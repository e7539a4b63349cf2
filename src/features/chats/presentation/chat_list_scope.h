#pragma once
// The scope through which screens reach the one chat-list store. The composition root places it
// around the whole interface, directly inside the chats scope. Every notification of the store
// is passed on as `changed`, so dependants rebuild whenever the list changes.

#include <QObject>
#include <QPointer>

namespace quillora {

class ChatListStore;

class ChatListScope : public QObject {
    Q_OBJECT

public:
    explicit ChatListScope(ChatListStore &store, QObject *parent = nullptr);

    ChatListStore &store() const { return *m_store; }

    // The store of the scope above the caller; a missing scope is a programming error.
    static ChatListStore &of(const ChatListScope *scope);

signals:
    void changed();

private:
    QPointer<ChatListStore> m_store;
};

} // namespace quillora
