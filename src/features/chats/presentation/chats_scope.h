#pragma once
// The scope through which screens reach the one chats client. The composition root places it
// around the whole interface; view models take the client from it when they are made.
// Dependants rebuild on `changed`, emitted only when the scope carries another client.

#include <QObject>

namespace quillora {

class ChatsApi;

class ChatsScope : public QObject {
    Q_OBJECT

public:
    explicit ChatsScope(ChatsApi &api, QObject *parent = nullptr);

    ChatsApi &api() const { return *m_api; }
    void replace(ChatsApi &api);

    // The client of the scope above the caller; a missing scope is a programming error.
    static ChatsApi &of(const ChatsScope *scope);

signals:
    void changed();

private:
    ChatsApi *m_api;
};

} // namespace quillora
