#pragma once
// The forward dialog of one message over its ForwardStore: the chats to choose from, narrowed by
// the search (trimmed and lower-cased, anywhere in the title, in the given order), the modes the
// store offers with their labels and hints, the store's error, and the send. The chosen chat
// stays chosen while the search hides it. The dialog never ends the store: its opener does.

#include "features/chats/data/chat_list_store.h"
#include "features/messages/domain/forward_mode.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <optional>

namespace quillora {

class ForwardStore;
class Overlays;

struct ForwardModeLabels {
    QString label;
    QString hint;
};
ForwardModeLabels forwardModeLabels(ForwardMode mode);

class ForwardDialogModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    // The forwarded message's display text (the quote shows three lines of it).
    Q_PROPERTY(QString quote READ quote CONSTANT)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    // [{id, title, initials, color, chosen}] in the given order.
    Q_PROPERTY(QVariantList chats READ chatRows NOTIFY changed)
    Q_PROPERTY(bool nothingFound READ nothingFound NOTIFY changed)
    // [{name, label, hint, chosen}] in the store's order.
    Q_PROPERTY(QVariantList modes READ modeRows NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)

public:
    ForwardDialogModel(ForwardStore &store, QList<ChatListItemPtr> chats,
                       QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Переслать сообщение"); }
    QString quote() const;
    QString search() const { return m_search; }
    void setSearch(const QString &search);
    // The chats the search leaves, in the given order.
    QList<ChatListItemPtr> visibleChats() const;
    QVariantList chatRows() const;
    bool nothingFound() const { return visibleChats().isEmpty(); }
    QVariantList modeRows() const;
    QString error() const;
    bool canSend() const;
    bool sending() const;

    Q_INVOKABLE void choose(const QString &chatId);
    Q_INVOKABLE void chooseMode(const QString &name);
    // "Переслать": `closeWith(true)` after a successful send; on a failure the dialog stays with
    // the store's error.
    Q_INVOKABLE void send();
    QCoro::Task<> sendNow();

    static QUrl source();

signals:
    void changed();
    void closeWith(bool forwarded);

private:
    QPointer<ForwardStore> m_store;
    QList<ChatListItemPtr> m_chats;
    QString m_search;
};

// Shows the dialog over the store with the chat list's rows; true only when it forwarded
// (dismissed or cancelled: false).
QCoro::Task<bool> showForwardDialog(Overlays &overlays, ForwardStore &store,
                                    QList<ChatListItemPtr> chats);

} // namespace quillora
