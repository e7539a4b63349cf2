/*
 * Takes a person from an invite link to an accepted chat. offer() stores the link's token and
 * shows the card; join(), chooseHome() and retry() lead to attempt(), which sends the accept
 * command and turns the answer into the next phase. The phase guards these actions, so one that
 * comes out of turn does nothing. A new offer, dismiss() and dispose() each begin a generation,
 * after which answers to earlier attempts are ignored. The accepted chat is then held out under a
 * timer, apart from the card's own state.
 */
#include "features/chats/data/chat_invite_inbox.h"

#include "features/workspace/data/workspace_invites_exception.h"

#include <QDebug>
#include <QPointer>

namespace quillora {

namespace {

// The one command this inbox sends.
const QString kAcceptance = QStringLiteral("accept");

} // namespace

ChatInviteInbox::ChatInviteInbox(ChatInvitesApi &api, TokenProvider sessionToken,
                                 OwnWorkspaces ownWorkspaces, AdoptGroup adoptGroup,
                                 Clock &clock, CommandIds::Generator newCommandId,
                                 QObject *parent)
    : QObject(parent),
      m_api(api),
      m_sessionToken(std::move(sessionToken)),
      m_ownWorkspaces(std::move(ownWorkspaces)),
      m_adoptGroup(std::move(adoptGroup)),
      m_clock(clock),
      m_commandIds(std::move(newCommandId))
{
}

ChatInviteInbox::~ChatInviteInbox() = default;

std::optional<QString> ChatInviteInbox::session() const
{
    return currentAccessToken(m_sessionToken);
}

std::optional<QString> ChatInviteInbox::commandId() const
{
    return m_commandIds.held(kAcceptance);
}

// --- what the person is shown

QCoro::Task<> ChatInviteInbox::offer(QString token)
{
    // The same link offered during its own attempt is ignored, since a new generation would
    // discard the answer on its way. In another phase it starts over.
    if (m_disposed || (m_token == token && m_phase == ChatInvitePhase::accepting))
        co_return;
    m_generation.begin();
    m_token = std::move(token);
    // An id held for an earlier link must not go out with this token.
    m_commandIds.clear();
    m_home.reset();
    m_error.reset();
    m_homes.clear();
    m_visible = true;
    present();
}

void ChatInviteInbox::present()
{
    // A missing session decides only the phase; the token stays, so resume() can go on after
    // sign-in.
    m_phase = session() ? ChatInvitePhase::ready : ChatInvitePhase::needsSignIn;
    notify();
}

QCoro::Task<> ChatInviteInbox::resume(bool isAuthenticated)
{
    if (m_disposed || !m_token)
        co_return;
    const bool waitedForSignIn = m_phase == ChatInvitePhase::needsSignIn;
    // Creating a workspace is resumed only after standAside() hid the card; while it is still
    // visible nothing was interrupted.
    const bool waitedForWorkspace =
        m_phase == ChatInvitePhase::createWorkspace && !m_visible && isAuthenticated;
    if (!waitedForSignIn && !waitedForWorkspace)
        co_return;
    m_visible = true;
    // For a card that waited for sign-in, isAuthenticated was not consulted: present() looks for a
    // session itself and returns to needsSignIn when there is none.
    present();
}

void ChatInviteInbox::standAside()
{
    if (m_disposed || !m_token)
        return;
    // Token and phase are kept, since resume() needs both to bring the card back.
    m_visible = false;
    notify();
}

// --- the person's actions on the card

QCoro::Task<> ChatInviteInbox::join()
{
    if (m_disposed || !m_token || m_phase != ChatInvitePhase::ready)
        co_return;
    co_await attempt(std::nullopt);
}

QCoro::Task<> ChatInviteInbox::chooseHome(QString workspaceId)
{
    if (m_disposed || m_phase != ChatInvitePhase::chooseHome)
        co_return;
    co_await attempt(std::move(workspaceId));
}

QCoro::Task<> ChatInviteInbox::retry()
{
    if (m_disposed || m_phase != ChatInvitePhase::failed)
        co_return;
    // Repeats the last choice: if chooseHome("w1") failed, "w1" is sent again; after a failed
    // join() there is no home to send.
    co_await attempt(m_home);
}

QCoro::Task<> ChatInviteInbox::attempt(std::optional<QString> home)
{
    if (!m_token)
        co_return;
    const auto sessionToken = session();
    if (!sessionToken) {
        m_phase = ChatInvitePhase::needsSignIn;
        notify();
        co_return;
    }
    // Taken after the session check, so an attempt that ends in needsSignIn uses up no id. If an
    // attempt with id c1 failed without a code, c1 is still held and goes out again.
    const QString commandId = m_commandIds.take(kAcceptance);
    // Read, not begun: an attempt belongs to the offer it serves, and a later offer or dismissal
    // outdates it.
    const quint64 generation = m_generation.current();
    // A copy, because m_token may be reset or replaced while the request is awaited.
    const QString token = *m_token;
    m_home = home;
    m_phase = ChatInvitePhase::accepting;
    m_error.reset();
    notify();

    QPointer self(this);
    const auto current = [&] {
        return self && !m_disposed && m_generation.isCurrent(generation);
    };
    ChatInviteOutcome outcome;
    try {
        outcome = co_await m_api.accept(commandId, home, *sessionToken, token);
    } catch (const InviteInvalidException &) {
        if (!current())
            co_return;
        // Only a new link can start again.
        m_token.reset();
        m_commandIds.clear();
        m_phase = ChatInvitePhase::invalid;
        notify();
        co_return;
    } catch (const WorkspaceInvitesException &failure) {
        if (!current())
            co_return;
        // A refusal ends the command; without a verdict the next attempt repeats it.
        if (failure.code())
            m_commandIds.clear();
        // The token and m_home stay, so retry() can send the same request.
        m_error = failure.message();
        m_phase = ChatInvitePhase::failed;
        notify();
        co_return;
    }
    if (!current())
        co_return;

    switch (outcome.kind) {
    case ChatInviteOutcomeKind::accepted: {
        // With the token gone, resume() and standAside() do nothing during the adoption below,
        // while the phase still reads accepting.
        m_token.reset();
        m_commandIds.clear();
        m_home.reset();
        if (m_adoptGroup) {
            const AdoptGroup adopt = m_adoptGroup; // lives as long as this attempt
            try {
                co_await adopt(outcome);
            } catch (const std::exception &error) {
                // The invitation is already accepted, so a failed move is only logged and the chat
                // is still offered.
                qDebug().noquote() << QStringLiteral("[chat-invite] could not move to the group: ")
                                          + QString::fromUtf8(error.what());
            }
        }
        // The adoption was a second wait, in which the card may have been dismissed or given
        // another link.
        if (!current())
            co_return;
        openChat(outcome.chatId, outcome.alreadyMember);
        m_phase = ChatInvitePhase::idle;
        m_visible = false;
        notify();
        break;
    }
    case ChatInviteOutcomeKind::chooseHomeWorkspace:
        // The question ends this command; the attempt that carries the chosen home goes out under
        // a new id.
        m_commandIds.clear();
        m_homes = m_ownWorkspaces ? m_ownWorkspaces() : QList<ChatInviteHome>();
        m_phase = ChatInvitePhase::chooseHome;
        notify();
        break;
    case ChatInviteOutcomeKind::createWorkspace:
        // The token is kept, so the same link can be joined once the workspace exists.
        m_commandIds.clear();
        m_phase = ChatInvitePhase::createWorkspace;
        notify();
        break;
    }
}

// --- the accepted chat, offered to the home screen

void ChatInviteInbox::openChat(const QString &chatId, bool alreadyMember)
{
    // Both members are set before the signal, so a slot reads the flag that belongs to the new
    // chat.
    m_alreadyMember = alreadyMember;
    m_acceptedChatId = chatId;
    if (!m_disposed)
        emit acceptedChatIdChanged();
    // The id is compared when the timer fires, so a timer set for one chat cannot withdraw another
    // that has since taken its place.
    m_offerTimer = m_clock.singleShot(kOfferFor, this, [this, chatId] {
        if (m_acceptedChatId == chatId)
            clearAcceptedChat();
    });
}

void ChatInviteInbox::chatOpened(const QString &chatId)
{
    // Opening a different chat leaves the offer and its timer running.
    if (m_acceptedChatId != chatId)
        return;
    m_offerTimer.cancel();
    clearAcceptedChat();
}

void ChatInviteInbox::clearAcceptedChat()
{
    if (!m_acceptedChatId)
        return;
    m_acceptedChatId.reset();
    if (!m_disposed)
        emit acceptedChatIdChanged();
}

// --- ending

void ChatInviteInbox::dismiss()
{
    if (m_disposed)
        return;
    m_generation.begin();
    m_offerTimer.cancel();
    clearAcceptedChat();
    // After an acceptance the phase is idle and the token gone, so the card has nothing left to
    // clear. The offered chat had to be withdrawn before this return.
    if (m_phase == ChatInvitePhase::idle && !m_token)
        return;
    m_token.reset();
    m_commandIds.clear();
    m_home.reset();
    m_error.reset();
    m_homes.clear();
    m_visible = false;
    m_phase = ChatInvitePhase::idle;
    notify();
}

void ChatInviteInbox::dispose()
{
    // Set first, so that nothing emits from here on; the new generation outdates an attempt still
    // waiting.
    m_disposed = true;
    m_generation.begin();
    m_offerTimer.cancel();
    m_token.reset();
    m_commandIds.clear();
}

void ChatInviteInbox::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_chat_invite_inbox.cpp"
