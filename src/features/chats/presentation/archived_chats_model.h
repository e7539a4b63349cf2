#pragma once
// The archived chats for the archive screen, in the archive store's order, one row per chat.
// Follows the store change by change.

#include "features/chats/presentation/chat_rows_model.h"

#include <QPointer>

namespace quillora {

class ArchivedChatsStore;

class ArchivedChatsModel : public ChatRowsModel {
    Q_OBJECT
public:
    ArchivedChatsModel(ArchivedChatsStore &store, Clock &clock, QObject *parent = nullptr);

private:
    void follow();

    QPointer<ArchivedChatsStore> m_store;
};

} // namespace quillora
