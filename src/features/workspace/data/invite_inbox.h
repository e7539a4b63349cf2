#pragma once
// Holds at most one workspace invite token and walks it through its preview, the sign-in,
// the join and their failures; the invite offer shows its state over the whole window. The
// inbox never joins by itself: only join(), the person's own action on the offer, does, and a
// successful join hands the workspace to the adoption operation of the root, which makes it
// the current one.
//
// Late answers are recognised by the offer they were started for: an answer for a token that
// was replaced or dismissed meanwhile changes nothing here. A join that was accepted while a
// newer link was offered still adopts its workspace; one whose offer was dismissed (the person
// closed it, or signed out) does not. The token is a bearer credential: it is never shown in
// a text, a log or a failure.

#include "core/async/subscriptions.h"
#include "core/identity/command_ids.h"
#include "core/net/access_token.h"
#include "core/util/enum_names.h"
#include "features/auth/domain/auth_state.h"
#include "features/workspace/data/workspace_invites_api.h"
#include "features/workspace/domain/invite_preview.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class AuthRepository;

enum class InviteInboxPhase {
    idle,
    previewing,
    needsSignIn,
    ready,
    joining,
    invalid,
    failed,
};
QUILLORA_ENUM_NAMES(InviteInboxPhase,
                    {InviteInboxPhase::idle, "idle"},
                    {InviteInboxPhase::previewing, "previewing"},
                    {InviteInboxPhase::needsSignIn, "needsSignIn"},
                    {InviteInboxPhase::ready, "ready"},
                    {InviteInboxPhase::joining, "joining"},
                    {InviteInboxPhase::invalid, "invalid"},
                    {InviteInboxPhase::failed, "failed"});

class InviteInbox : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(QString workspaceName READ workspaceName NOTIFY changed)

public:
    using TokenProvider = AccessTokenGetter;
    // The root's adoption of a joined workspace: prefer it and enter it.
    using AdoptWorkspace = std::function<QCoro::Task<>(QString workspaceId)>;

    InviteInbox(WorkspaceInvitesApi &api, TokenProvider sessionToken, AdoptWorkspace onJoined,
                CommandIds::Generator newCommandId = {}, QObject *parent = nullptr);
    ~InviteInbox() override;

    // Takes a new token (replacing any other) and previews it.
    QCoro::Task<> offer(QString token);
    // After a sign-in: previews again a token that waits for it, and shows the offer again.
    QCoro::Task<> resume();
    // Accepts the invite in hand; asks for a sign-in when nobody is signed in.
    QCoro::Task<> join();
    // Hides the offer while its token waits for a sign-in.
    void standAside();
    // Forgets the token and everything about it.
    void dismiss();
    // Ends the inbox: the token is forgotten, nobody is notified any more.
    void dispose();

    // Follows the sign-in state: every change that leaves someone signed in (with or without
    // a workspace) resumes; the end of a session dismisses.
    void followSignIn(AuthRepository &auth);

    InviteInboxPhase phase() const { return m_phase; }
    const std::optional<InvitePreview> &preview() const { return m_preview; }
    const std::optional<QString> &error() const { return m_error; }
    bool isShown() const { return m_shown; }
    bool hasToken() const { return m_token.has_value(); }
    // The command id the next join sends again, when one is kept.
    const std::optional<QString> &commandId() const { return m_commandId; }

signals:
    void changed();

private:
    QString phaseName() const { return toName(m_phase); }
    QString errorText() const { return m_error.value_or(QString()); }
    QString workspaceName() const { return m_preview ? m_preview->name : QString(); }

    std::optional<QString> session() const;
    QCoro::Task<> describe();
    void onSignInChanged(const AuthState &state);
    void notify();

    WorkspaceInvitesApi &m_api;
    TokenProvider m_sessionToken;
    AdoptWorkspace m_onJoined;
    CommandIds::Generator m_newCommandId;

    std::optional<QString> m_token;
    std::optional<QString> m_commandId;
    InviteInboxPhase m_phase = InviteInboxPhase::idle;
    std::optional<InvitePreview> m_preview;
    std::optional<QString> m_error;
    bool m_shown = false;
    quint64 m_offers = 0;     // raised by offer and dismiss: answers of older ones are stale
    quint64 m_dismissals = 0; // a dismissed join adopts nothing
    bool m_wasSignedIn = false;
    Subscriptions m_signInSubscription;
    bool m_disposed = false;
};

} // namespace quillora
