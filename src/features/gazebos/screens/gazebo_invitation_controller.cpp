/*
 * Sends invitations and accepts received ones, keeping by id what is running, what was accepted
 * and the last error. An accept fetches a ticket, stages it on the call, joins or switches, and
 * then asks the call whether the person arrived. Command ids stay under their key until success or
 * a clearing, so a retry repeats its id. In `send` and `accept` each wait is followed by a test of
 * the object and of the generation, which `clear` and `dispose` renew, so late answers change no
 * state.
 */
#include "features/gazebos/screens/gazebo_invitation_controller.h"

#include "core/net/api_conventions.h"
#include "features/gazebos/data/gazebos_api.h"
#include "features/gazebos/data/gazebos_api_exception.h"
#include "features/gazebos/domain/gazebo_outcome_texts.h"
#include "features/gazebos/screens/gazebo_invitation_call.h"

#include <QPointer>

#include <exception>

namespace quillora {

namespace {

const QString kJoinFailed = QStringLiteral("Не удалось подключиться к беседке");
const QString kCallChanged =
    QStringLiteral("Состояние вызова изменилось. Подтвердите подключение ещё раз");

QString finishCurrentCallFirst(const QString &title)
{
    return QStringLiteral("Сначала завершите «") + title +
           QStringLiteral("», затем подключитесь к приглашению");
}

// The refetch of an admission whose controller is gone.
QCoro::Task<GazeboTicket> sessionGone()
{
    // The lines after the throw are never reached; `co_return` makes this a coroutine, so the
    // exception stays in the task for whoever awaits it instead of leaving the call.
    throw GazebosSessionInvalidException();
    GazeboTicket none;
    co_return none;
}

// The prefix sets accepts apart from sends, which share `m_commandIds`: accepting "i1" uses
// "accept:i1", inviting "u2" to "g1" uses "g1:u2".
QString acceptKey(const QString &invitationId)
{
    return QStringLiteral("accept:") + invitationId;
}

// Two codes have texts of their own; for others the exception's own message is shown as it is.
QString apiErrorText(const GazebosApiException &failure)
{
    if (failure.code() == QStringLiteral("gazebo_invitation_inactive"))
        return gazebo_texts::kInvitationNoLongerValid;
    if (failure.code() == QStringLiteral("gazebo_capacity_reached"))
        return gazebo_texts::kGazeboFull;
    return failure.message();
}

} // namespace

GazeboInvitationController::GazeboInvitationController(GazebosApi &api,
                                                       SessionToken sessionToken,
                                                       GazeboInvitationCall &call,
                                                       CommandIds::Generator ids,
                                                       QObject *parent)
    : QObject(parent), m_api(api), m_sessionToken(std::move(sessionToken)), m_call(call),
      m_commandIds(std::move(ids))
{
}

// If an accept began in generation 3 and `clear` has since begun another, it must leave the sets
// alone: they may already hold a newer accept of the same invitation.
bool GazeboInvitationController::isCurrent(quint64 generation) const
{
    return !m_disposed && m_fence.isCurrent(generation);
}

void GazeboInvitationController::notify()
{
    if (!m_disposed)
        emit changed();
}

// A newer text replaces the older one. No signal goes out here, as the callers notify once their
// other state is set.
void GazeboInvitationController::recordError(const QString &invitationId, const QString &text)
{
    m_errors.insert(invitationId, text);
}

bool GazeboInvitationController::isBusy(const QString &invitationId) const
{
    return m_accepting.contains(invitationId);
}

bool GazeboInvitationController::isAccepted(const QString &invitationId) const
{
    return m_accepted.contains(invitationId);
}

std::optional<QString> GazeboInvitationController::error(const QString &invitationId) const
{
    const auto found = m_errors.constFind(invitationId);
    if (found == m_errors.cend())
        return std::nullopt;
    return *found;
}

QString GazeboInvitationController::errorText(const QString &invitationId) const
{
    return m_errors.value(invitationId);
}

bool GazeboInvitationController::isInviting(const QString &recipientId) const
{
    return m_inviting.contains(recipientId);
}

QCoro::Task<bool> GazeboInvitationController::send(QString gazeboId, QString recipientId)
{
    // The mark is by person alone: while one invitation to them is on its way, another returns
    // false even for a different gazebo.
    if (m_disposed || m_inviting.contains(recipientId))
        co_return false;
    const std::optional<QString> token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token)
        co_return false;
    const quint64 generation = m_fence.current();
    const QString key = gazeboId + QLatin1Char(':') + recipientId;
    const QString commandId = m_commandIds.take(key);
    m_inviting.insert(recipientId);
    notify();

    QPointer self(this);
    bool sent = false;
    // An unexpected exception waits here until the mark is removed; passed on at once, it would
    // leave the person shown as being invited.
    std::exception_ptr passOn;
    try {
        co_await m_api.createInvitation(commandId, gazeboId, recipientId, *token);
        sent = true;
    } catch (const GazebosApiException &) {
        // The command id stays: the next send to this person in this gazebo repeats it.
    } catch (...) {
        passOn = std::current_exception();
    }
    // After `clear` or `dispose` the mark is already gone, and one found now may belong to a newer
    // send. The answer is then false even if the request succeeded.
    if (!self || !isCurrent(generation))
        sent = false;
    else {
        if (sent)
            m_commandIds.forget(key);
        m_inviting.remove(recipientId);
        notify();
    }
    if (passOn)
        std::rethrow_exception(passOn);
    co_return sent;
}

QCoro::Task<bool> GazeboInvitationController::accept(GazeboInvitationMessage invitation,
                                                     bool switchConfirmed)
{
    const QString invitationId = invitation.invitationId;
    const QString gazeboId = invitation.gazeboId;
    if (m_disposed)
        co_return false;
    // A second press during an accept sends nothing and records no error; it only tells whether
    // the call is there yet.
    if (m_accepting.contains(invitationId))
        co_return m_call.isIn(gazeboId);
    if (m_accepted.contains(invitationId)) {
        if (m_call.isIn(gazeboId))
            co_return true;
        // Accepted earlier but no longer inside: the mark goes, and the accept runs as a new one.
        m_accepted.remove(invitationId);
    }
    const std::optional<Gazebo> current = m_call.currentGazebo();
    // Being inside already, however it came about, counts as accepted and needs no ticket.
    if (m_call.isIn(gazeboId)) {
        m_accepted.insert(invitationId);
        notify();
        co_return true;
    }
    // Both ids come from a chat message: only a plain path segment may reach a request.
    if (!isUsablePathSegment(invitationId) || !isUsablePathSegment(gazeboId)) {
        recordError(invitationId, kJoinFailed);
        notify();
        co_return false;
    }
    // No question is asked here: without the caller's confirmation a running call is kept, and the
    // error names it.
    if (current && isRunning(m_call.phase()) && !switchConfirmed) {
        recordError(invitationId, finishCurrentCallFirst(current->title));
        notify();
        co_return false;
    }
    const std::optional<QString> token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token) {
        recordError(invitationId, gazebo_texts::kSessionExpired);
        notify();
        co_return false;
    }

    // Two separate guards: the generation tells of a clearing of this controller, the selection of
    // a change to the call.
    const quint64 generation = m_fence.current();
    const qint64 selection = m_call.selectionGeneration();
    m_accepting.insert(invitationId);
    m_errors.remove(invitationId);
    notify();

    QPointer self(this);
    bool inside = false;
    try {
        const QString key = acceptKey(invitationId);
        const QString commandId = m_commandIds.take(key);
        const GazeboTicket ticket =
            co_await m_api.invitationTicket(commandId, invitationId, *token);
        // `m_accepting` needs no tidying on this path, as `clear` or `dispose` has emptied it.
        if (!self || !isCurrent(generation))
            co_return false;
        // The call was changed while the ticket was on its way, and joining now would override
        // that newer choice. The command id is kept for the next attempt.
        if (m_call.selectionGeneration() != selection) {
            recordError(invitationId, kCallChanged);
        } else {
            GazeboInvitationAdmission admission;
            admission.ticket = ticket;
            // The call can ask for another ticket later, so the lambda keeps its own copy of the
            // command id; the stored one is forgotten after success.
            admission.refetch = [self, invitationId, commandId, generation] {
                if (!self)
                    return sessionGone();
                return self->refetch(invitationId, commandId, generation);
            };
            // Staged before joining or switching, because those take only the gazebo and not its
            // ticket.
            m_call.stageInvitationTicket(std::move(admission));
            // Read after the wait: the earlier call may have stopped running while the selection
            // stayed the same, and then there is nothing to switch from.
            const GazeboCallPhase phase = m_call.phase();
            if (!current || !isRunning(phase))
                co_await m_call.join(ticket.gazebo, m_call.microphoneWish());
            else
                co_await m_call.switchTo(ticket.gazebo);
            if (!self || !isCurrent(generation))
                co_return false;
            // Joining and switching return no result, so the call itself shows whether they
            // worked.
            if (m_call.isIn(ticket.gazebo.id)) {
                m_accepted.insert(invitationId);
                m_commandIds.forget(key);
                inside = true;
            } else {
                recordError(invitationId, kJoinFailed);
            }
        }
    } catch (const GazebosApiException &failure) {
        if (self && isCurrent(generation))
            recordError(invitationId, apiErrorText(failure));
    } catch (...) {
        // Unlike `send`, which passes unexpected exceptions on, an accept turns them into the
        // general join error.
        if (self && isCurrent(generation))
            recordError(invitationId, kJoinFailed);
    }
    if (self && isCurrent(generation)) {
        m_accepting.remove(invitationId);
        notify();
    }
    co_return inside;
}

// Repeats the ticket request under the accept's command id but with the token of the moment. A
// clearing since that accept makes it throw, so an old admission gets no further ticket.
QCoro::Task<GazeboTicket> GazeboInvitationController::refetch(QString invitationId,
                                                              QString commandId,
                                                              quint64 generation)
{
    const std::optional<QString> token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token || !isCurrent(generation))
        throw GazebosSessionInvalidException();
    // Nothing of this object is used after the wait, so no test follows it.
    GazeboTicket ticket = co_await m_api.invitationTicket(commandId, invitationId, *token);
    co_return ticket;
}

void GazeboInvitationController::clear()
{
    // The controller stays usable: later requests take the new generation, while those still
    // running find theirs outdated.
    m_fence.begin();
    m_accepting.clear();
    m_accepted.clear();
    m_errors.clear();
    m_commandIds.clear();
    m_inviting.clear();
    notify();
}

// Final and without a signal: from here on `send` and `accept` return false at once, and a second
// call does nothing.
void GazeboInvitationController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_fence.begin();
    m_accepting.clear();
    m_accepted.clear();
    m_errors.clear();
    m_commandIds.clear();
    m_inviting.clear();
}

} // namespace quillora

#include "moc_gazebo_invitation_controller.cpp"
