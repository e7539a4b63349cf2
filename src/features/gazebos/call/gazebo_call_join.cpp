// Joining a gazebo: the ticket (or a staged invitation ticket), the room made and listened to,
// the prewarm, the microphone permission, the foreground service, the connect with one refetch
// of an expired ticket, and the quick rejoin right after an explicit leave.

#include "features/gazebos/call/gazebo_call_controller.h"

#include "core/async/spawn.h"
#include "core/net/api_conventions.h"
#include "core/net/http_client.h"
#include "core/net/http_client_exception.h"
#include "core/net/transport_exception.h"
#include "core/util/exception_type_name.h"
#include "core/util/programming_error.h"
#include "features/gazebos/call/gazebo_call_identity.h"
#include "features/gazebos/call/gazebo_media_failures.h"
#include "features/gazebos/data/gazebos_api_exception.h"

#include <stdexcept>

namespace quillora {

namespace {

// Shown to the user through m_error when a join fails. joinFailureText chooses between these three
// unless the API error brought its own text.
const QString kJoinTimedOut = QStringLiteral("Сервер беседки не ответил вовремя. Попробуйте ещё раз");
const QString kJoinOffline = QStringLiteral("Нет соединения с сервером беседки. Проверьте интернет");
const QString kJoinFailed = QStringLiteral("Не удалось подключиться к беседке");

// True when rethrowIfProgrammingError throws for this failure. That helper inspects the exception
// being handled, so the stored pointer is rethrown first to make it the current one. The result is
// a plain bool, so runJoin can test a failure after its catch block has ended.
bool isProgrammingError(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        try {
            rethrowIfProgrammingError();
        } catch (...) {
            return true;
        }
    }
    return false;
}

// " failure=<kind> type=<type>" of a failure, as the diagnostic lines name it.
QString failureFacts(const std::exception_ptr &failure)
{
    // Stays in place when no handler below assigns another kind, because the final catch-all
    // leaves it untouched.
    QString kind = QStringLiteral("unexpected");
    try {
        std::rethrow_exception(failure);
    } catch (const TimeoutException &) {
        kind = QStringLiteral("timeout");
    } catch (const TransportException &error) {
        kind = toName(error.kind());
    } catch (const HttpClientException &) {
        kind = QStringLiteral("network");
    } catch (...) {
    }
    // The leading space lets callers append the result directly to an event line, so a timeout
    // reads "event=ticket outcome=failed elapsedMs=… failure=timeout type=…".
    return QStringLiteral(" failure=%1 type=%2").arg(kind, exceptionTypeName(failure));
}

// Turns a failure into the text for the user. A non-empty API message wins, while an API error
// with an empty message falls through to the general text. So does a transport failure that is
// neither a timeout nor a network failure.
QString joinFailureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const GazebosApiException &error) {
        if (!error.message().isEmpty())
            return error.message();
    } catch (const TimeoutException &) {
        return kJoinTimedOut;
    } catch (const TransportException &error) {
        if (error.kind() == TransportFailureKind::Timeout)
            return kJoinTimedOut;
        if (error.kind() == TransportFailureKind::Network)
            return kJoinOffline;
    } catch (const HttpClientException &) {
        return kJoinOffline;
    } catch (...) {
    }
    return kJoinFailed;
}

// Tells an expired ticket apart from other failures. The one permitted refetch in
// connectFreshTicket and the refusal in quickRejoinAllowed both depend on it.
bool isExpiredTicket(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const GazeboExpiredTicketAdmission &) {
        return true;
    } catch (...) {
    }
    return false;
}

qint64 elapsedMillis(Instant since, Instant now)
{
    // The cast drops the fraction: 1.999 ms is reported as 1. The result is negative if the clock
    // went back between the two readings.
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
}

} // namespace

// Only one join runs at a time. A call made while one is running waits for that one, and its own
// gazebo and microphone arguments are ignored. Otherwise a join starts only from idle or failed,
// so a request during a leave or a connected call does nothing.
QCoro::Task<> GazeboCallController::join(Gazebo gazebo, bool microphoneEnabled)
{
    if (m_joining) {
        // Copied because the ending join, or a leave, resets m_joining while this caller is still
        // waiting on it.
        const SharedTask<> running = *m_joining;
        co_await running;
        co_return;
    }
    if (m_disposed || (m_phase != GazeboCallPhase::idle && m_phase != GazeboCallPhase::failed))
        co_return;
    // Every later step compares this generation after a wait. runLeave begins another one, which
    // is how a join notices that it has been overtaken.
    const quint64 generation = m_fence.begin();
    const quint64 id = ++m_joiningId;
    const SharedTask<> running(runJoin(std::move(gazebo), microphoneEnabled, generation, id));
    // runJoin may finish before it ever suspends, and its Forget has then already run. Storing the
    // finished task here would leave it in m_joining, and each later join would wait on it and
    // return without connecting.
    if (!running.isCompleted())
        m_joining = running;
    co_await running;
}

// Keeps an invitation's ticket for the next join of its gazebo. Staging again for the same gazebo
// replaces the earlier admission together with its used mark.
void GazeboCallController::stageInvitationTicket(GazeboInvitationAdmission admission)
{
    if (m_disposed)
        return;
    // Read before the move below, which may leave the admission's strings empty.
    const QString gazeboId = admission.ticket.gazebo.id;
    // Shared ownership lets ticketForJoin keep the admission across a refetch even if the map
    // entry is removed meanwhile.
    m_invitationAdmissions.insert(gazeboId,
                                  std::make_shared<GazeboInvitationAdmission>(std::move(admission)));
}

void GazeboCallController::clearInvitationAdmissions()
{
    m_invitationAdmissions.clear();
}

// Runs one join from the reset of the call state to connected or failed. Ordinary failures end
// here as m_error and the failed phase, so callers do not see them as exceptions. Programming
// errors are shown in the same way and then rethrown.
QCoro::Task<> GazeboCallController::runJoin(Gazebo gazebo, bool microphoneEnabled,
                                            quint64 generation, quint64 id)
{
    QPointer self(this);
    // The join is forgotten when it ends, unless a leave forgot it first or another took over.
    struct Forget {
        QPointer<GazeboCallController> self;
        quint64 id;
        ~Forget()
        {
            // The id check keeps an old join that ends late from clearing the entry of a newer
            // one.
            if (self && self->m_joiningId == id)
                self->m_joining.reset();
        }
    } forget{self, id};

    // Drops microphone changes left from the previous call, so that none of them can act on the
    // new one.
    m_microphoneIntents.reset();
    m_microphoneBusy = false;
    m_microphonePreferenceEnabled = microphoneEnabled;
    m_gazebo = gazebo;
    // The microphone starts off whatever was asked for. It is switched on only after the
    // connection, in the last step of connectFreshTicket.
    m_microphoneEnabled = false;
    resetScreenShareFlags();
    m_microphonePermissionDenied = false;
    m_microphoneUnavailable = false;
    m_error.reset();
    m_terminalMessage.reset();
    // Start of the elapsed time reported on success. It also covers a quick rejoin and a ticket
    // refetch, as neither sets it again.
    m_joinStartedAt = m_clock.now();
    report(QStringLiteral("event=join outcome=started"), generation);
    setPhase(GazeboCallPhase::joining);
    notify();

    // Held outside the handler because C++ does not allow co_await inside a catch block, and the
    // retry below has to wait.
    std::exception_ptr failure;
    try {
        co_await connectFreshTicket(gazebo, microphoneEnabled, generation, false, std::nullopt);
        // Reached after a successful connect, but also when the join was overtaken, since
        // connectFreshTicket then returns without throwing.
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    // At most one more attempt follows a failure shortly after an explicit leave. The phase is not
    // set to failed in between, so the user sees one continuous join.
    if (quickRejoinAllowed(failure, generation)) {
        report(QStringLiteral("event=join_retry outcome=scheduled") + failureFacts(failure),
               generation);
        co_await m_clock.sleep(kQuickRejoinDelay);
        // The user may have left during the delay, in which case a second attempt would open a
        // room for a call nobody wants.
        if (!self || !isJoinCurrent(generation))
            co_return;
        std::exception_ptr again;
        try {
            co_await connectFreshTicket(gazebo, microphoneEnabled, generation, false, std::nullopt);
        } catch (...) {
            again = std::current_exception();
        }
        if (!self)
            co_return;
        if (!again) {
            report(QStringLiteral("event=join_retry outcome=succeeded"), generation);
            co_return;
        }
        // From here on the second failure is the one reported and shown; the first appears only in
        // the join_retry line.
        failure = again;
    }

    // An overtaken join must not write its error or the failed phase over the state of whatever
    // replaced it.
    if (isJoinCurrent(generation)) {
        report(QStringLiteral("event=join outcome=failed phase=%1").arg(toName(m_phase))
                   + failureFacts(failure),
               generation);
        m_error = joinFailureText(failure);
        setPhase(GazeboCallPhase::failed);
        notify();
    }
    if (isProgrammingError(failure))
        std::rethrow_exception(failure);
}

// Allows the retry only for the current join, after an explicit leave that no successful join has
// followed. Programming errors, expired tickets and API errors are refused, which leaves failures
// such as timeouts and transport errors.
bool GazeboCallController::quickRejoinAllowed(const std::exception_ptr &failure,
                                              quint64 generation) const
{
    if (!isJoinCurrent(generation) || !m_lastExplicitLeaveAt || isProgrammingError(failure)
        || isExpiredTicket(failure))
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const GazebosApiException &) {
        return false;
    } catch (...) {
    }
    const Duration sinceLeave = m_clock.now() - *m_lastExplicitLeaveAt;
    // Both ends of the window count as inside. A negative span, from a clock that went back since
    // the leave, is refused.
    return sinceLeave >= Duration::zero() && sinceLeave <= kQuickRejoinWindow;
}

// Chooses the source of the ticket. Without a staged admission it uses the ordinary fetch. With
// one, the first call returns the staged ticket and later calls use the invitation's own refetch.
// If the staged ticket turns out stale, connectFreshTicket calls again, finds it used and so gets
// a new one by invitation.
QCoro::Task<GazeboTicket> GazeboCallController::ticketForJoin(QString gazeboId)
{
    const std::shared_ptr<GazeboInvitationAdmission> admission =
        m_invitationAdmissions.value(gazeboId);
    if (!admission) {
        // A copy in the coroutine frame, so the running function does not depend on the member
        // while it is suspended.
        const FetchTicket fetch = m_fetchTicket;
        co_return co_await fetch(gazeboId);
    }
    if (!admission->used) {
        // Marked on handing out, not on success, so a retry after a failed connect does not
        // receive the same ticket again.
        admission->used = true;
        GazeboTicket staged = admission->ticket;
        co_return staged;
    }
    const auto refetch = admission->refetch;
    GazeboTicket fresh = co_await refetch();
    // Writes to the shared admission and not to the controller, which may be gone once the refetch
    // returns.
    admission->ticket = fresh;
    co_return fresh;
}

// Carries out one attempt and calls itself at most once more, with refetched set to true, when the
// ticket has expired. permissionGranted carries the earlier answer into that second pass. After a
// wait it first checks that the controller still exists and then that the attempt is still
// current. Returning without an exception therefore means either connected or overtaken.
QCoro::Task<> GazeboCallController::connectFreshTicket(Gazebo gazebo, bool microphoneEnabled,
                                                       quint64 generation, bool refetched,
                                                       std::optional<bool> permissionGranted)
{
    QPointer self(this);
    Clock &clock = m_clock;

    // 1. The ticket.
    const Instant ticketStarted = clock.now();
    std::optional<GazeboTicket> ticket;
    std::exception_ptr ticketFailure;
    try {
        ticket = co_await withTimeout(ticketForJoin(gazebo.id), kTicketLimit, clock);
    } catch (...) {
        ticketFailure = std::current_exception();
    }
    // Tested before the ticket failure is looked at, so an overtaken join ends quietly even if its
    // fetch failed.
    if (!self || !isJoinCurrent(generation))
        co_return;
    const qint64 ticketMillis = elapsedMillis(ticketStarted, clock.now());
    if (ticketFailure) {
        report(QStringLiteral("event=ticket outcome=failed elapsedMs=%1").arg(ticketMillis)
                   + failureFacts(ticketFailure),
               generation);
        std::rethrow_exception(ticketFailure);
    }
    // The ticket brings a newer description of the gazebo, and its title is used for the
    // foreground call below. An answer for a different id is not shown.
    if (ticket->gazebo.id == gazebo.id) {
        m_gazebo = ticket->gazebo;
        notify();
    }
    report(QStringLiteral("event=ticket outcome=succeeded elapsedMs=%1").arg(ticketMillis),
           generation);

    // 2. A ticket about to expire is refetched once before any room is made.
    if (!isCredentialFresh(ticket->expiresAt, clock.now(), kTicketFreshness)) {
        if (!refetched && isJoinCurrent(generation)) {
            co_await connectFreshTicket(gazebo, microphoneEnabled, generation, true,
                                        permissionGranted);
            co_return;
        }
        // The refetched ticket was stale as well. quickRejoinAllowed refuses this exception, so no
        // further attempt follows.
        throw GazeboExpiredTicketAdmission();
    }

    // 3. The room, listened to before anything else happens to it.
    const std::shared_ptr<GazeboMediaRoom> room = m_roomFactory.create();
    // Stored before the first wait that follows, so that a leave can find this room and tear it
    // down.
    m_room = room;
    room->setOutputVolume(m_outputVolume);
    GazeboMediaRoom *const raw = room.get();
    // Captures the raw pointer because a shared pointer held by the room's own connection would
    // keep the room alive indefinitely. Passing this as context ends the connection together with
    // the controller.
    QObject::connect(raw, &GazeboMediaRoom::mediaEvent, this,
                     [this, raw, generation](const GazeboMediaEvent &event) {
                         if (isRoomCurrent(raw, generation))
                             onEvent(event, generation);
                     });
    m_audioPlaybackBlocked = !room->canPlaybackAudio();
    notify();

    // 4. Prewarm, not awaited.
    prewarm(room, ticket->url, ticket->token, generation);

    // 5. The microphone permission, asked once per chain.
    bool granted = permissionGranted.value_or(false);
    // Skipped when the microphone was not asked for or an earlier pass already has the answer. A
    // refusal or a failed request does not stop the join; the user enters with the microphone off.
    if (microphoneEnabled && !permissionGranted) {
        try {
            const RequestPermission request = m_requestMicrophonePermission;
            granted = co_await request();
        } catch (...) {
            rethrowIfProgrammingError();
            granted = false;
        }
        if (!self)
            co_return;
        if (isRoomCurrent(raw, generation)) {
            m_microphonePermissionDenied = !granted;
            notify();
        }
    }

    // 6.
    if (!isRoomCurrent(raw, generation)) {
        // The leave that overtook this join may have taken the same room already. disposeRoom
        // recognises that and does not dispose it twice.
        co_await tearDownRoom(room);
        co_return;
    }

    // 7. The foreground service prepares the call; the call goes on either way.
    const QString nonce = newGazeboSessionNonce();
    const qint64 callGeneration = nextGazeboCallGeneration(clock.now());
    // Stored before prepare is awaited, so that a leave during the wait can name this call when it
    // stops the service.
    m_sessionNonce = nonce;
    m_callGeneration = callGeneration;
    // Refers to the member when it is set, so it is read only here, before the next suspension.
    const Gazebo &shown = m_gazebo ? *m_gazebo : gazebo;
    const GazeboForegroundCall prepared{gazebo.id, callGeneration, false, nonce,
                                        GazeboForegroundCallState::connected, shown.title};
    bool ready = false;
    try {
        ready = co_await withTimeout(m_foregroundService.prepare(prepared),
                                     kForegroundPrepareLimit, clock);
    } catch (...) {
        rethrowIfProgrammingError();
        ready = false;
    }
    if (!self)
        co_return;
    // Clearing the identity makes startForegroundService and updateForegroundService return early
    // for the rest of this call, so the service is not addressed for a call it did not accept.
    if (!ready) {
        report(QStringLiteral("event=platform_call_service outcome=unavailable"), generation);
        co_await clearPreparedCallIdentity(nonce, callGeneration);
        if (!self)
            co_return;
    }

    // 8.
    if (!isRoomCurrent(raw, generation)) {
        co_await stopPreparedCall(gazebo.id, nonce, callGeneration);
        if (self)
            co_await tearDownRoom(room);
        co_return;
    }

    // 9. Freshness again: the waits above may have used the ticket up.
    if (!isCredentialFresh(ticket->expiresAt, clock.now(), kTicketFreshness)) {
        // The prepared call and the room belong to this attempt. Both are released before the
        // second pass creates its own.
        co_await stopPreparedCall(gazebo.id, nonce, callGeneration);
        if (!self)
            co_return;
        co_await tearDownRoom(room);
        if (!self)
            co_return;
        if (!refetched && isJoinCurrent(generation)) {
            // Passes on the permission answer, so the user is not asked a second time.
            co_await connectFreshTicket(gazebo, microphoneEnabled, generation, true, granted);
            co_return;
        }
        throw GazeboExpiredTicketAdmission();
    }

    // 10. Connect.
    std::exception_ptr connectFailure;
    try {
        co_await withTimeout(room->connect(ticket->url, ticket->token), kConnectLimit, clock);
    } catch (...) {
        connectFailure = std::current_exception();
    }
    if (!self)
        co_return;
    // The cleanup comes before the decision, so neither a refetch nor a rethrown failure leaves
    // this attempt's room or prepared call behind.
    if (connectFailure) {
        co_await stopPreparedCall(gazebo.id, nonce, callGeneration);
        if (!self)
            co_return;
        co_await tearDownRoom(room);
        if (!self)
            co_return;
        // Here the media connect itself rejected the ticket as expired, although it passed the
        // freshness check. It shares the single refetch with the checks above.
        if (isExpiredTicket(connectFailure) && !refetched && isJoinCurrent(generation)) {
            co_await connectFreshTicket(gazebo, microphoneEnabled, generation, true, granted);
            co_return;
        }
        std::rethrow_exception(connectFailure);
    }

    // 11.
    if (!isRoomCurrent(raw, generation)) {
        co_await tearDownRoom(room);
        co_return;
    }

    // 12. Connected.
    const GazeboAudioRoute previousRoute = m_audioRoute;
    adoptRoomParticipants(room->participants());
    m_audioRoute = room->audioRoute();
    if (!m_connectedAt)
        m_connectedAt = clock.now();
    // Taken before anything else can run: a microphone change asked for from now on takes a
    // newer token and wins over the automatic switch-on below.
    const LatestIntentToken token = m_microphoneIntents.next();
    setPhase(GazeboCallPhase::connected);
    // The invitation has served its purpose; a later join of this gazebo fetches an ordinary
    // ticket.
    m_invitationAdmissions.remove(gazebo.id);
    notify();

    if (previousRoute != room->audioRoute()) {
        co_await setAudioRoute(previousRoute);
        if (!self)
            co_return;
    }
    if (!isRoomCurrent(raw, generation))
        co_return;
    // Not awaited, so a slow or unavailable service does not hold up the microphone.
    spawn(startForegroundService(generation), "start the foreground call service");
    report(QStringLiteral("event=join outcome=succeeded elapsedMs=%1")
               .arg(elapsedMillis(m_joinStartedAt.value_or(clock.now()), clock.now())),
           generation);
    // A successful join ends the quick rejoin window opened by the last explicit leave.
    m_lastExplicitLeaveAt.reset();
    if (microphoneEnabled && granted) {
        // A coroutine lambda reads its captures from the lambda object, not from its own frame.
        // Keeping it in this named variable holds the captures until the await below has ended.
        auto switchOn = [this, self, room, generation](LatestIntentToken current) -> QCoro::Task<> {
            if (!self || !current.isCurrent() || !isRoomCurrent(room.get(), generation))
                co_return;
            co_await applyMicrophoneEnabled(true, generation, current, room);
        };
        co_await m_microphoneIntents.run(token, switchOn);
    }
}

// Opens the connection ahead of time while the join goes on with the permission and the foreground
// service. A failure is only reported, because the real connect follows anyway.
void GazeboCallController::prewarm(std::shared_ptr<GazeboMediaRoom> room, QString url,
                                   QString token, quint64 generation)
{
    QPointer self(this);
    Clock *clock = &m_clock;
    // Owns the room through the shared pointer and reaches the controller only through the guarded
    // pointer, since either may be dropped while the prewarm waits.
    auto warm = [self, room, url, token, generation, clock]() -> QCoro::Task<> {
        const Instant started = clock->now();
        std::exception_ptr failure;
        try {
            co_await withTimeout(room->prepareConnection(url, token), kPrewarmLimit, *clock);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || !self->isRoomCurrent(room.get(), generation))
            co_return;
        const qint64 millis = elapsedMillis(started, clock->now());
        if (failure)
            self->report(QStringLiteral("event=prewarm outcome=failed elapsedMs=%1").arg(millis)
                             + failureFacts(failure),
                         generation);
        else
            self->report(QStringLiteral("event=prewarm outcome=succeeded elapsedMs=%1").arg(millis),
                         generation);
    };
    spawnCall(std::move(warm), "prewarm the media connection");
}

// Starts the service for the connected call using the identity stored while preparing. If that
// identity was cleared there is nothing to start.
QCoro::Task<> GazeboCallController::startForegroundService(quint64 generation)
{
    if (!m_sessionNonce || !m_callGeneration || !m_gazebo)
        co_return;
    const QString nonce = *m_sessionNonce;
    const qint64 callGeneration = *m_callGeneration;
    const QString gazeboId = m_gazebo->id;
    const GazeboForegroundCall call{gazeboId, callGeneration, m_microphoneEnabled, nonce,
                                    GazeboForegroundCallState::connected, m_gazebo->title};
    // Taken now because the stop at the end may run after the controller has gone.
    GazeboCallForegroundService &service = m_foregroundService;
    QPointer self(this);
    bool started = false;
    try {
        started = co_await service.start(call);
    } catch (...) {
        rethrowIfProgrammingError();
        started = false;
    }
    // The nonce is compared as well as the gazebo id, because the user may have left and joined
    // the same gazebo again while start was waiting.
    if (self && isJoinCurrent(generation) && m_gazebo && m_gazebo->id == gazeboId
        && m_sessionNonce == nonce) {
        if (!started)
            report(QStringLiteral("event=android_foreground_service outcome=unavailable"),
                   generation);
        co_return;
    }
    // The call moved on meanwhile.
    co_await service.stop(gazeboId, callGeneration, nonce);
}

// Undoes prepare for an attempt that will not connect. A failed or late stop is ignored, so that
// the caller can still tear down its room.
QCoro::Task<> GazeboCallController::stopPreparedCall(QString gazeboId, QString nonce,
                                                     qint64 callGeneration)
{
    QPointer self(this);
    try {
        co_await withTimeout(m_foregroundService.stop(gazeboId, callGeneration, nonce),
                             kLeaveStepLimit, m_clock);
    } catch (...) {
        rethrowIfProgrammingError();
    }
    if (!self)
        co_return;
    co_await clearPreparedCallIdentity(nonce, callGeneration);
}

QCoro::Task<> GazeboCallController::clearPreparedCallIdentity(QString nonce,
                                                              qint64 callGeneration)
{
    // clearPreparedCall carries no identity, so sending it for an old call could clear the one
    // prepared by a newer join.
    if (m_sessionNonce != nonce || m_callGeneration != callGeneration)
        co_return;
    QPointer self(this);
    try {
        co_await withTimeout(m_foregroundService.clearPreparedCall(), kLeaveStepLimit, m_clock);
    } catch (...) {
        rethrowIfProgrammingError();
    }
    if (!self)
        co_return;
    // Compared again because another join may have stored its own identity during the wait.
    if (m_sessionNonce == nonce && m_callGeneration == callGeneration) {
        m_sessionNonce.reset();
        m_callGeneration.reset();
    }
}

} // namespace quillora
