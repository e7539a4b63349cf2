#pragma once
// A window of one chat's messages around one message, for the message context screen. It loads
// the history page around the message, then pages towards older and newer messages as the user
// scrolls near either end. Independent of the chat's timeline store.

#include "core/async/operation_fence.h"
#include "core/util/enum_names.h"
#include "core/util/ordered_map.h"
#include "features/messages/domain/message.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class MessagesApi;
struct MessagePage;

enum class MessageContextPhase {
    Loading,
    Ready,
    Failed,
    Unavailable, // the server does not know the message
};
QUILLORA_ENUM_NAMES(MessageContextPhase,
                    {MessageContextPhase::Loading, "loading"},
                    {MessageContextPhase::Ready, "ready"},
                    {MessageContextPhase::Failed, "failed"},
                    {MessageContextPhase::Unavailable, "unavailable"});

class MessageContextStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasOlder READ hasOlder NOTIFY changed)
    Q_PROPERTY(bool hasNewer READ hasNewer NOTIFY changed)
public:
    using TokenProvider = std::function<std::optional<QString>()>;

    MessageContextStore(MessagesApi &api, QString chatId, TokenProvider sessionToken,
                        QString messageId, QObject *parent = nullptr);
    ~MessageContextStore() override;

    // Loads the window around the message, replacing any window held. Without a session token
    // nothing happens.
    QCoro::Task<> load();
    // One more page at that end; nothing when there is no cursor or a page of that kind loads.
    QCoro::Task<> loadOlder();
    QCoro::Task<> loadNewer();
    void dispose();

    const QString &chatId() const { return m_chatId; }
    const QString &messageId() const { return m_messageId; }
    MessageContextPhase phase() const { return m_phase; }
    QString phaseName() const { return toName(m_phase); }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    const std::optional<QString> &olderCursor() const { return m_olderCursor; }
    const std::optional<QString> &newerCursor() const { return m_newerCursor; }
    bool hasOlder() const { return m_olderCursor.has_value(); }
    bool hasNewer() const { return m_newerCursor.has_value(); }
    bool loadingOlder() const { return m_loadingOlder; }
    bool loadingNewer() const { return m_loadingNewer; }
    bool isDisposed() const { return m_disposed; }

    // The held messages in message order (by sequence, unsequenced last); built on the first
    // read after a change.
    const QList<Message> &messages() const;

signals:
    void changed();

private:
    enum class End { Older, Newer };
    QCoro::Task<> loadPage(End end);
    void adopt(const QList<Message> &page);
    void fail(const QString &error);
    void notify();

    MessagesApi &m_api;
    QString m_chatId;
    TokenProvider m_sessionToken;
    QString m_messageId;

    MessageContextPhase m_phase = MessageContextPhase::Loading;
    std::optional<QString> m_error;
    OrderedMap<QString, Message> m_held;
    std::optional<QString> m_olderCursor;
    std::optional<QString> m_newerCursor;
    bool m_loadingOlder = false;
    bool m_loadingNewer = false;
    // Moves on with every load: pages of a window that a later load replaced are dropped.
    OperationFence m_window;
    bool m_disposed = false;

    mutable std::optional<QList<Message>> m_sorted;
};

} // namespace quillora
