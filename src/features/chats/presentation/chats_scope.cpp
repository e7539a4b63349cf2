/*
 * Hands out the shared chats client by reference and announces a swap; replace compares addresses,
 * so passing the client already held emits nothing.
 */
#include "features/chats/presentation/chats_scope.h"

#include <stdexcept>

namespace quillora {

ChatsScope::ChatsScope(ChatsApi &api, QObject *parent) : QObject(parent), m_api(&api) {}

void ChatsScope::replace(ChatsApi &api)
{
    if (&api == m_api)
        return;
    // Stored before the signal, so a listener calling api() already gets the new client.
    m_api = &api;
    emit changed();
}

ChatsApi &ChatsScope::of(const ChatsScope *scope)
{
    if (!scope)
        throw std::logic_error("no ChatsScope above the caller");
    return scope->api();
}

} // namespace quillora

#include "moc_chats_scope.cpp"
