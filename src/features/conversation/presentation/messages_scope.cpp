/*
 * Holds a pointer to the current messages client, lends it out by reference and signals when a
 * different one takes its place.
 */
#include "features/conversation/presentation/messages_scope.h"

#include <stdexcept>

namespace quillora {

MessagesScope::MessagesScope(MessagesApi &api, QObject *parent) : QObject(parent), m_api(&api) {}

void MessagesScope::replace(MessagesApi &api)
{
    // Clients are compared by address.
    if (&api == m_api)
        return;
    m_api = &api;
    emit changed();
}

MessagesApi &MessagesScope::of(const MessagesScope *scope)
{
    if (!scope)
        throw std::logic_error("no MessagesScope above the caller");
    return scope->api();
}

} // namespace quillora

#include "moc_messages_scope.cpp"
