/*
 * Carries one invite token from preview to acceptance in coroutines that publish their progress
 * through m_phase and notify(). offer() stores a token and describe() previews it; the answer
 * lands in ready or needsSignIn, depending on whether a session exists at that moment. A sign-in
 * seen by onSignInChanged() leads through resume() back into describe(), while join() sends the
 * accept command and then runs the adoption callback. State may change during an await, so both
 * requests first copy their inputs and the m_offers count, and compare that count before they
 * touch the offer's state again.
 */
#include "features/workspace/data/invite_inbox.h"

#include "core/async/spawn.h"
#include "core/identity/random_client_id.h"
#include "features/auth/data/auth_repository.h"

#include <QPointer>

namespace quillora {

// An empty generator is replaced by randomClientId, so join() can call m_newCommandId without a
// check.
InviteInbox::InviteInbox(WorkspaceInvitesApi &api, TokenProvider sessionToken,
                         AdoptWorkspace onJoined, CommandIds::Generator newCommandId,
                         QObject *parent)
    : QObject(parent),
      m_api(api),
      m_sessionToken(std::move(sessionToken)),
      m_onJoined(std::move(onJoined)),
      m_newCommandId(newCommandId ? std::move(newCommandId)
                                  : CommandIds::Generator(&randomClientId))
{
}

InviteInbox::~InviteInbox() = default;

std::optional<QString> InviteInbox::session() const
{
    return currentAccessToken(m_sessionToken);
}

QCoro::Task<> InviteInbox::offer(QString token)
{
    if (m_disposed)
        co_return;
    // Raising the count makes the answer to a request for the earlier token stale. The command id
    // goes as well: it belongs to that token's join and must not be sent with another token.
    ++m_offers;
    m_token = std::move(token);
    m_shown = true;
    m_commandId.reset();
    m_error.reset();
    // The previous preview stays until the new one arrives.
    co_await describe();
}

QCoro::Task<> InviteInbox::describe()
{
    if (!m_token || m_disposed)
        co_return;
    const QString token = *m_token;
    const quint64 offer = m_offers;
    m_phase = InviteInboxPhase::previewing;
    notify();

    // current() tests self first, so no member is read once the inbox has been destroyed during
    // the await.
    QPointer self(this);
    const auto current = [&] { return self && !m_disposed && m_offers == offer; };
    try {
        // Sent without a session, whoever is signed in.
        InvitePreview preview = co_await m_api.preview(token);
        if (!current())
            co_return;
        m_preview = std::move(preview);
        // The session is looked up after the answer, so a sign-in completed during the preview
        // leads straight to ready.
        m_phase = session() ? InviteInboxPhase::ready : InviteInboxPhase::needsSignIn;
    } catch (const InviteInvalidException &) {
        if (!current())
            co_return;
        m_phase = InviteInboxPhase::invalid; // the token stays until dismissed
    } catch (const WorkspaceInvitesException &failure) {
        if (!current())
            co_return;
        m_error = failure.message();
        m_phase = InviteInboxPhase::failed;
    }
    notify();
}

QCoro::Task<> InviteInbox::resume()
{
    if (m_disposed || !m_token || m_phase != InviteInboxPhase::needsSignIn)
        co_return;
    m_shown = true;
    co_await describe();
}

QCoro::Task<> InviteInbox::join()
{
    if (m_disposed || !m_token || m_phase == InviteInboxPhase::joining)
        co_return;
    const auto sessionToken = session();
    if (!sessionToken) {
        // The token is kept, and this is the one phase from which resume() continues.
        m_phase = InviteInboxPhase::needsSignIn;
        notify();
        co_return;
    }
    const QString token = *m_token;
    const quint64 offer = m_offers;
    // Say 1 offer and 0 dismissals are captured here. A newer link makes them 2 and 0: the
    // accepted workspace is still adopted, but the new token is left alone. dismiss() makes them 2
    // and 1, and nothing is adopted.
    const quint64 dismissals = m_dismissals;
    if (!m_commandId)
        m_commandId = m_newCommandId();
    const QString commandId = *m_commandId;
    m_phase = InviteInboxPhase::joining;
    m_error.reset();
    notify();

    QPointer self(this);
    const auto stillHeld = [&] { return self && !m_disposed && m_offers == offer; };
    std::optional<InviteAcceptance> accepted;
    try {
        accepted = co_await m_api.accept(commandId, *sessionToken, token);
    } catch (const InviteInvalidException &) {
        if (!stillHeld())
            co_return;
        m_token.reset();
        m_commandId.reset();
        m_phase = InviteInboxPhase::invalid;
        notify();
        co_return;
    } catch (const WorkspaceInvitesException &failure) {
        if (!stillHeld())
            co_return;
        // A refusal ends the command; without a verdict the next join repeats it.
        if (failure.code())
            m_commandId.reset();
        m_error = failure.message();
        m_phase = InviteInboxPhase::failed;
        notify();
        co_return;
    }
    if (!self)
        co_return;

    // Taken before the adoption, because settle() may reset the phase and preview only if this
    // offer was still in hand when the answer came.
    const bool held = stillHeld();
    if (held) {
        m_token.reset();
        m_commandId.reset();
    }
    const auto settle = [&] {
        if (!self)
            return;
        // Unless a newer link arrived while the workspace was being adopted.
        if (held && !m_token && m_offers == offer) {
            m_phase = InviteInboxPhase::idle;
            m_preview.reset();
        }
        notify();
    };
    if (!m_disposed && m_dismissals == dismissals && m_onJoined) {
        const AdoptWorkspace adopt = m_onJoined; // lives as long as this join
        try {
            co_await adopt(accepted->workspaceId);
        } catch (...) {
            // Settled on failure too, so that the phase does not stay at joining; the exception
            // then goes on to the caller.
            settle();
            throw;
        }
    }
    settle();
}

void InviteInbox::standAside()
{
    if (!m_token || m_phase != InviteInboxPhase::needsSignIn)
        return;
    m_shown = false;
    notify();
}

void InviteInbox::dismiss()
{
    // After a join refused as invalid there is no token but the phase is not idle, so both are
    // tested before the call is skipped.
    if (m_disposed || (m_phase == InviteInboxPhase::idle && !m_token))
        return;
    ++m_offers;
    ++m_dismissals;
    m_token.reset();
    m_commandId.reset();
    m_preview.reset();
    m_error.reset();
    m_shown = false;
    m_phase = InviteInboxPhase::idle;
    notify();
}

void InviteInbox::dispose()
{
    // Besides silencing notify(), the flag keeps a join still under way from starting its
    // adoption.
    m_disposed = true;
    ++m_offers;
    m_token.reset();
    m_commandId.reset();
    m_signInSubscription.clear();
}

void InviteInbox::followSignIn(AuthRepository &auth)
{
    m_signInSubscription.clear();
    // The state at subscription is the baseline, so only later changes resume or dismiss.
    m_wasSignedIn = sessionOf(auth.state()) != nullptr;
    QPointer<AuthRepository> source(&auth);
    m_signInSubscription += connect(&auth, &AuthRepository::changed, this, [this, source] {
        if (source)
            onSignInChanged(source->state());
    });
}

void InviteInbox::onSignInChanged(const AuthState &state)
{
    if (std::holds_alternative<AuthUnknown>(state))
        return; // a stored session still being confirmed is neither
    // Signed in means with a session, with or without a workspace.
    const bool signedIn = sessionOf(state) != nullptr;
    // The early return above leaves m_wasSignedIn alone, so signed in, unknown, unauthenticated
    // still counts as an ended session. Unauthenticated with no session before it leaves a waiting
    // token in place.
    const bool ended = m_wasSignedIn && std::holds_alternative<Unauthenticated>(state);
    m_wasSignedIn = signedIn;
    if (signedIn)
        spawn(resume(), "invite inbox: resume after sign-in");
    else if (ended)
        dismiss();
}

void InviteInbox::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_invite_inbox.cpp"
