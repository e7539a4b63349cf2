#pragma once
// The scope through which screens reach the one messages client. The composition root places
// it around the whole interface; view models take the client from it when they are made.
// Dependants rebuild on `changed`, emitted only when the scope carries another client.

#include <QObject>

namespace quillora {

class MessagesApi;

class MessagesScope : public QObject {
    Q_OBJECT
public:
    explicit MessagesScope(MessagesApi &api, QObject *parent = nullptr);

    MessagesApi &api() const { return *m_api; }
    void replace(MessagesApi &api);
    // The client of the scope above the caller; a missing scope is a programming error.
    static MessagesApi &of(const MessagesScope *scope);

signals:
    void changed();

private:
    MessagesApi *m_api;
};

} // namespace quillora
