/*
 * Holds a guarded pointer to the chat-list store, relays the store's change signal as its own, and
 * throws when a caller asks for the store through a null scope.
 */
#include "features/chats/presentation/chat_list_scope.h"

#include "features/chats/data/chat_list_store.h"

#include <stdexcept>

namespace quillora {

ChatListScope::ChatListScope(ChatListStore &store, QObject *parent)
    : QObject(parent), m_store(&store)
{
    connect(&store, &ChatListStore::changed, this, &ChatListScope::changed);
}

ChatListStore &ChatListScope::of(const ChatListScope *scope)
{
    if (!scope || !scope->m_store)
        throw std::logic_error("no ChatListScope above the caller");
    return *scope->m_store;
}

} // namespace quillora

#include "moc_chat_list_scope.cpp"
