/*
 * Mirrors the archive store's items as rows keyed by chat id, once at construction for what the
 * store already holds and again on each of its change signals.
 */
#include "features/chats/presentation/archived_chats_model.h"

#include "features/chats/data/archived_chats_store.h"

namespace quillora {

ArchivedChatsModel::ArchivedChatsModel(ArchivedChatsStore &store, Clock &clock, QObject *parent)
    : ChatRowsModel(clock, parent), m_store(&store)
{
    connect(&store, &ArchivedChatsStore::changed, this, &ArchivedChatsModel::follow);
    follow();
}

void ArchivedChatsModel::follow()
{
    if (m_store)
        syncByKey(m_store->items(), [](const ChatListItem &chat) { return chat.id; });
}

} // namespace quillora

#include "moc_archived_chats_model.cpp"
