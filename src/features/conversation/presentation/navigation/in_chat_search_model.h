#pragma once
// The in-chat search of one conversation: opening and closing, the hits newest first with the
// current one, the counter, the two step buttons and the road from a hit to the timeline. The
// query, its pause, its pages and its failures are the MessageSearchStore's, made on the first
// opening and kept (emptied on closing) until the conversation goes.
//
// Steps walk from −1: +1 is older ("Раньше"), −1 newer ("Позже"). Every new query, every close
// and every step moves the conversation's scroll generation, so only the latest step's load may
// lead to a jump.

#include "features/messages/data/message_search_store.h"
#include "features/messages/domain/message_search_page.h"
#include "features/messages/domain/message_search_query.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {


class TimelineJumpController;
class TimelineStore;


// The counter by the step buttons: "…" while searching, "" when failed or with no hits for a
// short query, "0" with no hits, else "[i/]n[+]".
QString searchCounterText(MessageSearchPhase phase, qsizetype hits, int index,
                          const QString &queryText, bool hasMore);

class InChatSearchModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString counter READ counter NOTIFY changed)
    Q_PROPERTY(bool canOlder READ canOlder NOTIFY changed)
    Q_PROPERTY(bool canNewer READ canNewer NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(int index READ index NOTIFY changed)
    // The text the field shows ("" after closing).
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    struct Hooks {
        // Makes the chat's store with the query "" of this chat; called once.
        std::function<MessageSearchStore *()> makeStore;
        std::function<TimelineStore *()> timeline;
        std::function<QCoro::Task<>(QString messageId)> openContext;
    };

    InChatSearchModel(TimelineJumpController &jumps, Hooks hooks, QObject *parent = nullptr);
    ~InChatSearchModel() override;

    void dispose();

    bool isOpen() const { return m_open; }
    QString counter() const;
    bool canOlder() const { return !hits().isEmpty(); }
    bool canNewer() const { return !hits().isEmpty() && m_index >= 1; }
    QString errorText() const;
    int index() const { return m_index; }
    QString text() const { return m_text; }
    MessageSearchStore *store() const { return m_store; }
    // The store's hits, newest first.
    QList<MessageSearchResult> hits() const;

    // Opens or closes; closing empties the field and the store and stops a jump to a hit.
    Q_INVOKABLE void toggle();
    // The field changed.
    Q_INVOKABLE void ask(const QString &text);
    // +1 older, −1 newer.
    Q_INVOKABLE void step(int delta);
    Q_INVOKABLE void retry();

    QCoro::Task<> goToMatch(QString messageId);

signals:
    void changed();

private:
    void onStoreChanged();

    TimelineJumpController &m_jumps;
    Hooks m_hooks;
    QPointer<MessageSearchStore> m_store;
    bool m_open = false;
    QString m_text;
    int m_index = -1;
    std::optional<MessageSearchQuery> m_query;
    bool m_disposed = false;
};

} // namespace quillora
