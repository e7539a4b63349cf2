// How the home screen hands a chosen gazebo to the call: when it asks before leaving a running
// call, how it notices that the person's intent was overtaken meanwhile (the call's intent
// generation noted first), which call operation it uses, the optimistic participants and
// sidebar presence it supplies, the call page of narrow windows, and the notice of a call that
// ended on its own.

#include "features/home/presentation/home_view_model.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/auth/data/auth_repository.h"
#include "features/gazebos/call/gazebo_call_control.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/presentation/gazebo_presentation_strings.h"
#include "ui/kit/overlays.h"
#include "ui/kit/page_stack.h"

namespace quillora {

namespace {

// The call page pushed over the home in narrow windows.
PageRequest callPage()
{
    PageRequest page;
    page.source = QUrl(
        QStringLiteral("qrc:/Quillora/features/gazebos/presentation/call/GazeboCallPage.qml"));
    page.key = QStringLiteral("gazebo-call-page");
    return page;
}

std::optional<QString> gazeboIdOf(const std::optional<Gazebo> &gazebo)
{
    return gazebo ? std::optional(gazebo->id) : std::nullopt;
}

} // namespace

GazeboCallControl *HomeViewModel::callControl() const
{
    return m_call.data();
}

// Compares with the current gazebo only. A target that is still pending, or whose call is no
// longer running, gives false, so joining it goes ahead.
bool HomeViewModel::inCallWith(const GazeboCallControl &call, const Gazebo &target) const
{
    const auto current = call.currentGazebo();
    return current && current->id == target.id && isRunning(call.phase());
}

// Returns the call's intent generation as noted before any question, or nothing when the caller
// must stop. The caller compares the number again after its own co_await. Example: 7 is noted and
// the dialog opens; if the generation is 8 when the person agrees, a toast says the call has
// changed and nothing is returned.
QCoro::Task<std::optional<quint64>> HomeViewModel::confirmedGazeboReplacementIntent(
    QPointer<GazeboCallControl> call, Gazebo target)
{
    if (!call || m_disposed)
        co_return std::nullopt;
    const quint64 noted = call->intentGeneration();
    const std::optional<Gazebo> current = call->currentGazebo();
    // Only leaving a running call for another gazebo needs consent. With no call, an ended one or
    // the same gazebo, the noted number is returned without a dialog.
    if (current && isRunning(call->phase()) && current->id != target.id) {
        const auto strings = GazeboPresentationStrings::forLocale();
        ConfirmRequest request;
        request.title = strings.invitationLeaveAndJoinTitle();
        request.message = strings.invitationLeaveAndJoinBody(current->title, target.title);
        request.confirmLabel = strings.invitationLeaveAndJoin();
        request.cancelLabel = strings.invitationCancel();
        Overlays &overlays = m_services.overlays;
        QPointer self(this);
        const bool yes = co_await overlays.confirm(std::move(request));
        // The guard has to be tested before m_disposed, because that member cannot be read once
        // the home is destroyed. The call may also have vanished while the dialog was open.
        if (!yes || !self || m_disposed || !call)
            co_return std::nullopt; // declined: the running call goes on
        if (call->intentGeneration() != noted) {
            overlays.showToast(strings.invitationCurrentCallChanged(target.title),
                               AppToastTone::Failure);
            co_return std::nullopt;
        }
    }
    co_return std::optional<quint64>(noted);
}

// Builds the rows to show at once from the store's activity hints. The person's own row is marked
// if a hint has it, but is not added otherwise. Without a gazebo store the list is empty.
QList<GazeboCallParticipant> HomeViewModel::participantsFor(const Gazebo &gazebo) const
{
    QList<GazeboCallParticipant> rows;
    if (!m_services.gazebos)
        return rows;
    const std::optional<QString> own = ownUserId();
    for (const GazeboActivityHint &hint : m_services.gazebos->activityFor(gazebo.id)) {
        GazeboCallParticipant row;
        row.identity = hint.userId;
        // A missing name and one made only of spaces both end up empty here and get the general
        // word.
        const QString name = trimUnicode(hint.displayName.value_or(QString()));
        row.displayName = name.isEmpty() ? QStringLiteral("Участник") : name;
        row.isLocal = own && *own == hint.userId;
        row.muted = hint.mutedSources.contains(QStringLiteral("microphone"));
        rows.append(row);
    }
    return rows;
}

// Checks for the target, asks, checks again, then hands over, as the other two entry points do.
// This one waits for the call operation and then opens the call page in a narrow window.
QCoro::Task<> HomeViewModel::joinGazebo(Gazebo target)
{
    // A local copy, so that the checks after each suspension concern the call this request began
    // with, even if m_call changes.
    QPointer<GazeboCallControl> call = m_call;
    if (!call || m_disposed)
        co_return;
    if (inCallWith(*call, target)) {
        if (isNarrow())
            spawn(openActiveCall(), "call page");
        co_return;
    }
    QPointer self(this);
    const std::optional<quint64> intent = co_await confirmedGazeboReplacementIntent(call, target);
    // The helper compares generations only after showing a dialog, so the comparison is made here
    // for the path without one too.
    if (!intent || !self || m_disposed || !call || call->intentGeneration() != *intent)
        co_return;
    if (inCallWith(*call, target)) { // it got there meanwhile
        if (isNarrow())
            spawn(openActiveCall(), "call page");
        co_return;
    }
    // Read after the question, so people who came or went while the dialog was open are taken into
    // account.
    const QList<GazeboCallParticipant> participants = participantsFor(target);
    if (isRunning(call->phase()))
        co_await call->switchTo(target, participants);
    else
        co_await call->select(target, participants);
    // The window's width, not the space the home is given.
    if (self && !m_disposed && isNarrow())
        spawn(openActiveCall(), "call page");
}

void HomeViewModel::switchDesktopGazebo(const Gazebo &target)
{
    spawn(switchDesktopGazeboAfterConfirmation(target), "switch gazebo");
}

// Follows the same steps as joinGazebo, but being in the target's call already means there is
// nothing to do.
QCoro::Task<> HomeViewModel::switchDesktopGazeboAfterConfirmation(Gazebo target)
{
    QPointer<GazeboCallControl> call = m_call;
    if (!call || m_disposed || inCallWith(*call, target))
        co_return;
    QPointer self(this);
    const std::optional<quint64> intent = co_await confirmedGazeboReplacementIntent(call, target);
    if (!intent || !self || m_disposed || !call || call->intentGeneration() != *intent)
        co_return;
    if (inCallWith(*call, target))
        co_return;
    // The wide layout never pushes the call page: its detail pane shows the call.
    const QList<GazeboCallParticipant> participants = participantsFor(target);
    // Started without waiting, since no step here depends on how the operation ends.
    if (isRunning(call->phase()))
        spawn(call->switchTo(target, participants), "switch gazebo");
    else
        spawn(call->select(target, participants), "select gazebo");
}

void HomeViewModel::joinGazeboFromChat(const Gazebo &target)
{
    spawn(joinGazeboFromChatAfterConfirmation(target), "join gazebo");
}

// When the person is already in the target's call, the call page opens at any window width, unlike
// in joinGazebo, which asks isNarrow first.
QCoro::Task<> HomeViewModel::joinGazeboFromChatAfterConfirmation(Gazebo target)
{
    QPointer<GazeboCallControl> call = m_call;
    if (!call || m_disposed)
        co_return;
    if (inCallWith(*call, target)) {
        co_await openActiveCall();
        co_return;
    }
    QPointer self(this);
    const std::optional<quint64> intent = co_await confirmedGazeboReplacementIntent(call, target);
    if (!intent || !self || m_disposed || !call || call->intentGeneration() != *intent)
        co_return;
    if (inCallWith(*call, target)) {
        co_await openActiveCall();
        co_return;
    }
    // From a chat the call joins at once, also from idle; the call page is not opened.
    const QList<GazeboCallParticipant> participants = participantsFor(target);
    // Has to come before switchTo: it reads the call's pending and current gazebo to learn which
    // one is being left. Once the switch has begun these could already name the target, and no
    // presence would be moved.
    optimisticallyMoveSidebarPresence(*call, target);
    spawn(call->switchTo(target, participants), "join gazebo");
}

// Moves the person's own entry before the call confirms it. Going from A to B marks A left and B
// joined; with no gazebo shown, only B is marked; if B is already pending or current, nothing
// changes. It needs a known own id and a gazebo store.
void HomeViewModel::optimisticallyMoveSidebarPresence(GazeboCallControl &call,
                                                      const Gazebo &target)
{
    const std::optional<QString> own = ownUserId();
    GazeboStore *gazebos = m_services.gazebos;
    if (!own || !gazebos)
        return;
    // A pending gazebo wins over the current one, so during a switch from A to B the entry is
    // taken from B.
    const std::optional<Gazebo> shown =
        call.pendingGazebo() ? call.pendingGazebo() : call.currentGazebo();
    if (shown && shown->id == target.id)
        return;
    if (shown)
        gazebos->markLocalParticipantLeft(shown->id, *own);
    gazebos->markLocalParticipantJoined(target.id, *own, ownName());
}

// Keeps at most one call page open. m_callPageOpen stays set while the push is awaited, so a
// second request returns at once, and there has to be a pending or current gazebo to show.
QCoro::Task<> HomeViewModel::openActiveCall()
{
    if (m_callPageOpen || m_disposed || !m_call)
        co_return;
    if (!m_call->pendingGazebo() && !m_call->currentGazebo())
        co_return;
    m_callPageOpen = true;
    rebuild();
    PageStack &pages = m_services.pages;
    QPointer self(this);
    // The exception is held back so that the flag is cleared and the home rebuilt after a failed
    // push as well. Otherwise the page would count as open and could not be opened again.
    std::exception_ptr failure;
    try {
        co_await pages.push(callPage());
    } catch (...) {
        failure = std::current_exception();
    }
    // The home may have been destroyed while the push was awaited.
    if (self) {
        m_callPageOpen = false;
        rebuild();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// The pending gazebo comes first, so during a switch the wide layout already follows the target.
std::optional<QString> HomeViewModel::desktopGazeboId() const
{
    if (!m_call)
        return std::nullopt;
    if (auto pending = gazeboIdOf(m_call->pendingGazebo()))
        return pending;
    return gazeboIdOf(m_call->currentGazebo());
}

// Does not look at the phase: an ended call that still names a gazebo counts as shown.
bool HomeViewModel::desktopShowsCall() const
{
    return m_call && (m_call->pendingGazebo() || m_call->currentGazebo());
}

// Decides when a call that ended needs a notice. Any phase but idle arms it; the return to idle
// with a terminal message queues it once. A message found while no call had been active is not
// announced.
void HomeViewModel::onGazeboCallChanged()
{
    if (m_disposed || !m_call)
        return;
    rebuild(); // the wide calls section follows the call
    GazeboCallControl &call = *m_call;
    if (call.phase() != GazeboCallPhase::idle) {
        m_callWasActive = true;
        // Forgotten with each active call, so a later call that ends with the same text is told
        // again.
        m_toastedTerminalMessage.reset();
        return;
    }
    const std::optional<QString> message = call.terminalMessage();
    if (!m_callWasActive || !message || message == m_toastedTerminalMessage
        || m_terminalToastPending)
        return;
    m_toastedTerminalMessage = message;
    m_terminalToastPending = true;
    QPointer<GazeboCallControl> noticed = m_call;
    // After the current step, once, and only while the call still ended with this message.
    QMetaObject::invokeMethod(
        this, [this, noticed, text = *message] { showTerminalNotice(noticed, text); },
        Qt::QueuedConnection);
}

void HomeViewModel::showTerminalNotice(QPointer<GazeboCallControl> call, QString message)
{
    // Cleared before the checks, since a notice dropped by them would otherwise block later ones.
    m_terminalToastPending = false;
    if (m_disposed || !call || call != m_call || call->phase() != GazeboCallPhase::idle
        || call->terminalMessage() != message)
        return;
    // Disarms the notice, so further changes while idle stay silent until a call is active again.
    m_callWasActive = false;
    m_services.overlays.showToast(
        GazeboPresentationStrings::forLocale().terminalDisconnectMessage(message),
        AppToastTone::Failure);
}

} // namespace quillora
