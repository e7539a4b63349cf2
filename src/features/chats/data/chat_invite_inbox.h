#pragma once
// Carries the token of a group ("chat") invite link through its acceptance: it waits for a
// sign-in when there is none, accepts on the person's word, lets them choose the workspace the
// group will live in (its home) or sends them to create a workspace first, reports an invalid
// link or a failure, and finally offers the accepted chat to the home screen for 30 s.
//
// Any program can open a quillora: link, so a link never joins a group or switches workspace
// by itself. offer() only shows the offer card (the invite client has nothing to read about a
// token before accepting it); acceptance runs only from the card: join() in `ready`, a chosen
// home in `chooseHome`, retry() in `failed`. A sign-in or a newly created workspace brings the
// card back in `ready`, it does not accept.
//
// The command id of an acceptance is kept after a failure without a server code (no
// connection, an unreadable reply), so the next attempt repeats the same command; a coded
// refusal or an answer drops it. offer(), dismiss() and dispose() start a new generation:
// answers of an older one change nothing. The token is a bearer credential: it is never shown
// in a text, a log or a failure.

#include "core/async/operation_fence.h"
#include "core/identity/command_ids.h"
#include "core/net/access_token.h"
#include "core/time/clock.h"
#include "core/util/enum_names.h"
#include "features/workspace/data/chat_invites_api.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quillora {

enum class ChatInvitePhase {
    idle,
    needsSignIn,
    accepting,
    chooseHome,
    createWorkspace,
    invalid,
    failed,
    ready, // the offer waits for the person's "join"
};
QUILLORA_ENUM_NAMES(ChatInvitePhase,
                    {ChatInvitePhase::idle, "idle"},
                    {ChatInvitePhase::needsSignIn, "needsSignIn"},
                    {ChatInvitePhase::accepting, "accepting"},
                    {ChatInvitePhase::chooseHome, "chooseHome"},
                    {ChatInvitePhase::createWorkspace, "createWorkspace"},
                    {ChatInvitePhase::invalid, "invalid"},
                    {ChatInvitePhase::failed, "failed"},
                    {ChatInvitePhase::ready, "ready"});

// A workspace of the person's own that can be the group's home.
struct ChatInviteHome {
    QString id;
    QString name; // empty when the workspace has none

    bool operator==(const ChatInviteHome &) const = default;
};

class ChatInviteInbox : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(QString acceptedChatId READ acceptedChatIdText NOTIFY acceptedChatIdChanged)

public:
    using TokenProvider = AccessTokenGetter;
    // The person's own workspaces (active memberships), in the order to offer them.
    using OwnWorkspaces = std::function<QList<ChatInviteHome>()>;
    // The root's adoption of an accepted group: reload the chat list when its home is the
    // current workspace, else prefer that workspace and enter it.
    using AdoptGroup = std::function<QCoro::Task<>(ChatInviteOutcome accepted)>;

    static constexpr Duration kOfferFor = std::chrono::seconds(30);

    ChatInviteInbox(ChatInvitesApi &api, TokenProvider sessionToken, OwnWorkspaces ownWorkspaces,
                    AdoptGroup adoptGroup, Clock &clock, CommandIds::Generator newCommandId = {},
                    QObject *parent = nullptr);
    ~ChatInviteInbox() override;

    // Takes a link's token and shows the offer; sends nothing. Ignored while that same token
    // is being accepted.
    QCoro::Task<> offer(QString token);
    // After a session change that leaves the person signed in (`isAuthenticated`: with a
    // workspace): shows again an offer that waited for the sign-in, or, hidden and with a
    // workspace now, one that waited for a workspace to be created.
    QCoro::Task<> resume(bool isAuthenticated);
    // The person's "join" on the offer card (phase ready).
    QCoro::Task<> join();
    // Phase chooseHome: accepts with that workspace as the group's home.
    QCoro::Task<> chooseHome(QString workspaceId);
    // Phase failed: accepts again with the last home choice.
    QCoro::Task<> retry();
    // Hides the offer and keeps the invite (the person goes to sign in or create a workspace).
    void standAside();
    // The home screen opened the accepted chat.
    void chatOpened(const QString &chatId);
    // Forgets the invite and the offered chat.
    void dismiss();
    // Ends the inbox: nobody is notified any more.
    void dispose();

    ChatInvitePhase phase() const { return m_phase; }
    const std::optional<QString> &error() const { return m_error; }
    // The home sent with the last attempt.
    const std::optional<QString> &home() const { return m_home; }
    const QList<ChatInviteHome> &homes() const { return m_homes; }
    bool isVisible() const { return m_visible; }
    // The card is on screen: visible and not idle.
    bool isShown() const { return m_visible && m_phase != ChatInvitePhase::idle; }
    const std::optional<QString> &acceptedChatId() const { return m_acceptedChatId; }
    bool alreadyMember() const { return m_alreadyMember; }
    bool hasToken() const { return m_token.has_value(); }
    // The command id the next attempt sends again, when one is kept.
    std::optional<QString> commandId() const;

signals:
    void changed();
    void acceptedChatIdChanged();

private:
    QString phaseName() const { return toName(m_phase); }
    QString errorText() const { return m_error.value_or(QString()); }
    QString acceptedChatIdText() const { return m_acceptedChatId.value_or(QString()); }

    std::optional<QString> session() const;
    // The offer as the card shows it before the person acts.
    void present();
    QCoro::Task<> attempt(std::optional<QString> home);
    void openChat(const QString &chatId, bool alreadyMember);
    void clearAcceptedChat();
    void notify();

    ChatInvitesApi &m_api;
    TokenProvider m_sessionToken;
    OwnWorkspaces m_ownWorkspaces;
    AdoptGroup m_adoptGroup;
    Clock &m_clock;

    std::optional<QString> m_token;
    ChatInvitePhase m_phase = ChatInvitePhase::idle;
    std::optional<QString> m_error;
    std::optional<QString> m_home;
    QList<ChatInviteHome> m_homes;
    bool m_visible = false;
    std::optional<QString> m_acceptedChatId;
    bool m_alreadyMember = false;
    CommandIds m_commandIds;
    OperationFence m_generation;
    Timer m_offerTimer;
    bool m_disposed = false;
};

} // namespace quillora
