#pragma once
// The one object through which the client sends gazebo invitations and accepts those that
// arrived as chat messages. Sending is one command; accepting asks the server for the ticket
// the invitation grants, stages it with the call (so the next join of that gazebo uses it, and
// later attempts ask the invitation again), then joins the gazebo or switches the running call
// to it. Per invitation it remembers whether an accept runs, whether it brought the person in
// and the error it ended with, so every card shows the same state; `changed` follows them.
//
// Each action carries a command id kept per action key ("<gazebo>:<recipient>" for a send,
// "accept:<invitation>" for an accept) until the action succeeds, so a retry is recognised by
// the server. `clear` (sign-out, leaving a workspace) and `dispose` start a new generation:
// steps that resume afterwards change nothing.
//
// Identifiers of an invitation come from another person's chat message: one that could not be
// a single path segment is refused before any request.

#include "core/async/operation_fence.h"
#include "core/identity/command_ids.h"
#include "features/gazebos/domain/gazebo_invitation_message.h"
#include "features/gazebos/domain/gazebo_ticket.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class GazeboInvitationCall;
class GazebosApi;

class GazeboInvitationController : public QObject {
    Q_OBJECT
public:
    using SessionToken = std::function<std::optional<QString>()>;

    GazeboInvitationController(GazebosApi &api, SessionToken sessionToken,
                               GazeboInvitationCall &call, CommandIds::Generator ids = {},
                               QObject *parent = nullptr);

    // True when the server took the invitation.
    QCoro::Task<bool> send(QString gazeboId, QString recipientId);
    // True when the person is in the invited gazebo afterwards. `switchConfirmed`: the person
    // already agreed to leave the call to another gazebo. Never fails.
    QCoro::Task<bool> accept(GazeboInvitationMessage invitation, bool switchConfirmed);

    Q_INVOKABLE bool isBusy(const QString &invitationId) const;
    Q_INVOKABLE bool isAccepted(const QString &invitationId) const;
    // The recorded error, unworded (the card words it).
    std::optional<QString> error(const QString &invitationId) const;
    Q_INVOKABLE QString errorText(const QString &invitationId) const;
    Q_INVOKABLE bool isInviting(const QString &recipientId) const;
    bool isDisposed() const { return m_disposed; }

    // Forgets everything per invitation and per action.
    void clear();
    // Ends the controller; running actions finish without touching it.
    void dispose();

signals:
    void changed();

private:
    bool isCurrent(quint64 generation) const;
    void notify();
    void recordError(const QString &invitationId, const QString &text);
    QCoro::Task<GazeboTicket> refetch(QString invitationId, QString commandId,
                                      quint64 generation);

    GazebosApi &m_api;
    SessionToken m_sessionToken;
    GazeboInvitationCall &m_call;
    OperationFence m_fence;
    bool m_disposed = false;
    QSet<QString> m_accepting;
    QSet<QString> m_accepted;
    QHash<QString, QString> m_errors;
    CommandIds m_commandIds;
    QSet<QString> m_inviting;
};

} // namespace quillora
