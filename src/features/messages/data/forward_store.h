#pragma once
// One forward of one message: the destination chat the person picks, the forward mode, the phase
// of the attempt and its error text. The forward dialog is built on it; the open-chat pane makes
// one per forwarded message and disposes it when the dialog or the drop has finished.
//
// When the destination chat is open, the forward goes to that chat's timeline, which shows the
// pending copy and queues it; otherwise the store posts it itself, with a client id it keeps
// across retryable failures so that a repeated attempt is the same forward for the server.

#include "core/util/enum_names.h"
#include "features/messages/domain/forward_mode.h"
#include "features/messages/domain/message.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillora {

class MessagesApi;
class TimelineStore;

enum class ForwardPhase {
    Editing, // choosing
    Sending, // the forward is on its way
    Sent,
    Failed,
};
QUILLORA_ENUM_NAMES(ForwardPhase, {ForwardPhase::Editing, "editing"},
                    {ForwardPhase::Sending, "sending"}, {ForwardPhase::Sent, "sent"},
                    {ForwardPhase::Failed, "failed"});

class ForwardStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString destination READ destinationText NOTIFY changed)
    Q_PROPERTY(QString mode READ modeName NOTIFY changed)
    Q_PROPERTY(QStringList availableModes READ availableModeNames NOTIFY changed)
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
public:
    using TokenProvider = std::function<std::optional<QString>()>;
    // The timeline the home screen holds open for a chat, or null; it never opens one.
    using OpenTimelineFor = std::function<TimelineStore *(const QString &chatId)>;

    // `revalidate` asks the sign-in state to confirm the session (not awaited).
    ForwardStore(MessagesApi &api, Message message, std::function<void()> revalidate,
                 TokenProvider sessionToken, QString sourceChatId,
                 OpenTimelineFor openTimelineFor = {}, QObject *parent = nullptr);

    void dispose() { m_disposed = true; }

    const Message &message() const { return m_message; }
    const std::optional<QString> &destination() const { return m_destination; }
    QString destinationText() const { return m_destination.value_or(QString()); }
    ForwardMode mode() const { return m_mode; }
    QString modeName() const { return toName(m_mode); }
    ForwardPhase phase() const { return m_phase; }
    QString phaseName() const { return toName(m_phase); }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }

    // `attributed` is offered only for a forward into the message's own chat.
    bool canAttribute() const { return m_destination && *m_destination == m_sourceChatId; }
    QList<ForwardMode> availableModes() const;
    QStringList availableModeNames() const;
    bool canSend() const { return m_destination && m_phase != ForwardPhase::Sending; }
    bool sending() const { return m_phase == ForwardPhase::Sending; }

    Q_INVOKABLE void chooseDestination(const QString &chatId);
    void chooseMode(ForwardMode mode);
    Q_INVOKABLE void chooseModeByName(const QString &name);
    // True when the forward was handed to the open chat or accepted by the server.
    QCoro::Task<bool> send();

signals:
    void changed();

private:
    QCoro::Task<bool> handToTimeline(TimelineStore &timeline);
    QCoro::Task<bool> sendDirect(QString token);
    void fail(const QString &text);
    void notify();

    MessagesApi &m_api;
    Message m_message;
    std::function<void()> m_revalidate;
    TokenProvider m_sessionToken;
    QString m_sourceChatId;
    OpenTimelineFor m_openTimelineFor;

    std::optional<QString> m_destination;
    ForwardMode m_mode = ForwardMode::Anonymous;
    ForwardPhase m_phase = ForwardPhase::Editing;
    std::optional<QString> m_error;
    std::optional<QString> m_clientId;
    bool m_disposed = false;
};

} // namespace quillora
