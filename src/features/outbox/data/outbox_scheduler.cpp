#include "features/outbox/data/outbox_scheduler.h"

#include "core/async/spawn.h"
#include "core/util/errors.h"
#include "features/outbox/data/durable_outbox_store.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcOutboxScheduler, "quillora.outbox.scheduler")

namespace quillora {

namespace {

bool isSessionInvalid(const QString &code)
{
    return code == QLatin1String("401") || code == QLatin1String("session_invalid");
}

// The lease renewal of one running operation. Not awaited; any failure marks the lease lost.
QCoro::Task<> renewLeaseOf(DurableOutboxStore &store, OutboxPartition partition,
                           QString operationId, QString leaseOwner, Instant expiresAt, Instant now,
                           std::shared_ptr<bool> leaseLost)
{
    try {
        co_await store.renewLease(partition, operationId, leaseOwner, expiresAt, now);
    } catch (...) {
        *leaseLost = true;
    }
}

} // namespace

OutboxJitter secureOutboxJitter()
{
    return [] { return QRandomGenerator::system()->generateDouble(); };
}

OutboxScheduler::OutboxScheduler(std::function<void()> onSessionInvalid, OutboxPartition partition,
                                 DurableOutboxStore &store, OutboxTransport &router,
                                 QString leaseOwner, Clock &clock, OutboxJitter jitter,
                                 QObject *parent)
    : QObject(parent),
      m_onSessionInvalid(std::move(onSessionInvalid)),
      m_partition(std::move(partition)),
      m_store(store),
      m_router(router),
      m_leaseOwner(std::move(leaseOwner)),
      m_clock(clock),
      m_jitter(std::move(jitter))
{
    if (!m_jitter)
        throw ArgumentError("the outbox scheduler needs a jitter source");
}

OutboxScheduler::~OutboxScheduler()
{
    // Nobody waits forever on a scheduler that is gone.
    for (auto &waiter : m_idleWaiters)
        waiter.complete();
}

Duration OutboxScheduler::retryDelay(qint64 attempt, double jitter,
                                     std::optional<Duration> retryAfter)
{
    const qint64 exponent = std::clamp<qint64>(attempt - 1, 0, kMaxBackoffExponent);
    const qint64 ceiling = std::min<qint64>(kRetryBaseMillis << exponent, kRetryCeilingMillis);
    if (!(jitter >= 0.0 && jitter < 1.0))
        throw StateError("full-jitter source must be in [0, 1)");
    Duration delay = std::chrono::milliseconds(
        static_cast<qint64>(std::floor(static_cast<double>(ceiling) * jitter)));
    if (retryAfter && *retryAfter > delay)
        delay = *retryAfter;
    return delay;
}

QCoro::Task<int> OutboxScheduler::tick()
{
    if (m_ticking || m_stopped || m_paused)
        co_return 0;
    m_ticking = true;
    QPointer<OutboxScheduler> self(this);
    const auto unmark = qScopeGuard([self] {
        if (self)
            self->m_ticking = false;
    });
    DurableOutboxStore &store = m_store;
    const OutboxPartition partition = m_partition;

    const Instant now = m_clock.now();
    const int freeAttachmentSlots = std::max(0, kMaxAttachmentsRunning - m_attachmentsRunning);
    const int freeSlots = std::max(0, kMaxRunning - m_running);
    // The partition check, the lease recovery and the claim in one transaction: a pass costs
    // one round trip to the database worker, which a burst of sends pays once per message.
    const auto claimed =
        co_await store.claimDue(freeAttachmentSlots, freeSlots, now, m_leaseOwner, partition);
    if (!self || self->m_abandoned)
        co_return 0; // what it claimed stays held until its lease lapses
    if (m_paused) {
        // An operation asked for a session renewal while this pass was claiming: nothing more
        // runs until the renewal, and what was claimed goes back as it was, not counted as an
        // attempt, so it is due at once after the renewal.
        co_await store.releaseClaims(partition, claimed, m_leaseOwner, now);
        co_return 0;
    }
    start(claimed);
    co_return static_cast<int>(claimed.size());
}

void OutboxScheduler::start(const QList<DurableOutboxOperation> &claimed,
                            const std::optional<After> &after)
{
    for (const DurableOutboxOperation &operation : claimed) {
        ++m_running;
        if (operation.kind == OutboxKind::Attachment)
            ++m_attachmentsRunning;
        std::optional<After> waitFor;
        if (operation.kind == OutboxKind::Message && operation.chatId) {
            const QString &chatId = *operation.chatId;
            ++m_runningChats[chatId];
            if (m_pipelineChats) {
                m_deliveries.insert(operation.operationId, Completer<bool>());
                // A message of the chat whose successor was asked for is that successor: no
                // other message of it can be claimed while its predecessor holds it back.
                if (after && after->chatId == chatId)
                    waitFor = after;
                m_chains[chatId].tailId = operation.operationId;
            }
        }
        spawn(execute(operation, std::move(waitFor)), "outbox execution");
    }
}

std::optional<OutboxScheduler::After> OutboxScheduler::tailOf(const std::optional<QString> &chatId)
{
    if (!m_pipelineChats || !chatId)
        return std::nullopt;
    const auto chain = m_chains.find(*chatId);
    if (chain == m_chains.end())
        return std::nullopt;
    const auto delivery = m_deliveries.constFind(chain->tailId);
    if (delivery == m_deliveries.cend())
        return std::nullopt;
    chain->successorAskedFor = chain->tailId;
    return After{*chatId, chain->tailId, delivery->future()};
}

void OutboxScheduler::askForSuccessor(const DurableOutboxOperation &operation)
{
    if (!m_pipelineChats || m_stopped || m_paused || !operation.chatId
        || m_running >= kMaxRunning)
        return;
    const auto chain = m_chains.find(*operation.chatId);
    if (chain == m_chains.end() || chain->tailId != operation.operationId
        || chain->successorAskedFor == operation.operationId)
        return;
    const auto delivery = m_deliveries.constFind(operation.operationId);
    if (delivery == m_deliveries.cend())
        return;
    chain->successorAskedFor = operation.operationId;
    // The slot is held from the ask on, so a pass meanwhile does not hand it out as well.
    ++m_running;
    spawn(claimSuccessorOf(operation, After{*operation.chatId, operation.operationId,
                                            delivery->future()}),
          "outbox successor claim");
}

QCoro::Task<> OutboxScheduler::claimSuccessorOf(DurableOutboxOperation operation, After after)
{
    QPointer<OutboxScheduler> self(this);
    const auto releaseSlot = qScopeGuard([self] {
        if (self)
            self->release(OutboxKind::Message, std::nullopt);
    });
    DurableOutboxStore &store = m_store;
    QList<DurableOutboxOperation> claimed;
    try {
        claimed = co_await store.claimSuccessor(m_partition, operation.operationId,
                                                m_clock.now(), m_leaseOwner);
    } catch (const std::exception &error) {
        // Nothing was claimed: the message goes when its predecessor is recorded instead.
        qCWarning(lcOutboxScheduler, "claiming the next message of a chat failed: %s",
                  error.what());
        co_return;
    }
    // Started before the reserved slot goes, so the scheduler never looks idle between them.
    // What a scheduler that is gone, or let go, claimed stays held until its lease lapses.
    if (self && !self->m_abandoned)
        start(claimed, after);
}

QCoro::Task<> OutboxScheduler::waitForIdle()
{
    if (m_running == 0)
        co_return;
    Completer<> idle;
    m_idleWaiters.push_back(idle);
    co_await idle.future();
}

void OutboxScheduler::stop()
{
    m_stopped = true;
}

void OutboxScheduler::abandon()
{
    m_stopped = true;
    m_abandoned = true;
}

void OutboxScheduler::resumeAfterSessionRenewal()
{
    m_paused = false;
}

void OutboxScheduler::release(OutboxKind kind, const std::optional<QString> &chatId)
{
    --m_running;
    if (kind == OutboxKind::Attachment)
        --m_attachmentsRunning;
    if (kind == OutboxKind::Message && chatId) {
        const auto chat = m_runningChats.find(*chatId);
        if (chat != m_runningChats.end() && --chat.value() <= 0) {
            m_runningChats.erase(chat);
            m_chains.remove(*chatId);
        }
    }
    if (m_running > 0)
        return;
    auto waiters = std::move(m_idleWaiters);
    m_idleWaiters.clear();
    for (auto &waiter : waiters)
        waiter.complete();
}

void OutboxScheduler::renewLease(const QString &operationId,
                                 const std::shared_ptr<bool> &leaseLost)
{
    if (*leaseLost || m_abandoned)
        return;
    const Instant now = m_clock.now();
    spawn(renewLeaseOf(m_store, m_partition, operationId, m_leaseOwner, now + kLeaseLength, now,
                       leaseLost),
          "outbox lease renewal");
}

QCoro::Task<> OutboxScheduler::execute(DurableOutboxOperation operation,
                                       std::optional<After> after)
{
    QPointer<OutboxScheduler> self(this);
    const QString operationId = operation.operationId;
    // The slot is released on every way out, so the next claim can use it; a message that did
    // not reach the server tells the one waiting after it so.
    const auto releaseSlot = qScopeGuard([self, kind = operation.kind, chatId = operation.chatId,
                                          operationId] {
        if (!self)
            return;
        if (const auto delivery = self->m_deliveries.find(operationId);
            delivery != self->m_deliveries.end()) {
            delivery->complete(false);
            self->m_deliveries.erase(delivery);
        }
        self->release(kind, chatId);
    });
    try {
        auto leaseLost = std::make_shared<bool>(false);
        const Timer renewal =
            m_clock.periodic(kLeaseRenewalPeriod, this, [this, leaseLost, id = operationId] {
                renewLease(id, leaseLost);
            });
        if (after) {
            // Claimed while the message before it was being sent: it goes out only once the
            // server has taken that one, so the server gets the chat's messages in order.
            bool delivered = false;
            try {
                delivered = co_await after->delivered;
            } catch (...) {
                delivered = false;
            }
            if (!self || m_abandoned)
                co_return; // held until its lease lapses, then due again
            if (!delivered) {
                // Back as it was claimed, the attempt not counted: it waits for the one before it.
                DurableOutboxStore &store = m_store;
                const QList<DurableOutboxOperation> claimed{operation};
                co_await store.releaseClaims(m_partition, claimed, m_leaseOwner, m_clock.now());
                co_return;
            }
        }
        // Every operation starts straight from the write that claimed it, and that write found
        // the partition still the latest: asking again here would cost each send a round trip
        // to the database without closing the gap (a fence may still come just after the
        // answer). A send that goes out as the account closes is answered, when repeated later,
        // with the message the server already has.
        const bool withdrawn = m_stopped;
        if (!withdrawn && m_paused) {
            // Paused for a session renewal before it started: back as it was claimed from.
            DurableOutboxStore &store = m_store;
            const QList<DurableOutboxOperation> claimed{operation};
            co_await store.releaseClaims(m_partition, claimed, m_leaseOwner, m_clock.now());
            co_return;
        }
        if (withdrawn) {
            // Stopped or fenced before it started: put it back (a fenced partition refuses the
            // write, and the operation waits, held, until its lease lapses).
            co_await retry(operation, OutboxFailed::accountFenced());
            co_return;
        }

        askForSuccessor(operation);
        OutboxTransportResult result = OutboxFailed::transportError();
        try {
            result = co_await m_router.execute(operation);
        } catch (...) {
            result = OutboxFailed::transportError();
        }
        // Gone, or let go by an owner that did not wait (whose clock may be gone): the outcome
        // is dropped.
        if (!self || self->m_abandoned)
            co_return;
        // The next message of the chat goes out now, while this one is recorded.
        if (const auto delivery = m_deliveries.find(operationId); delivery != m_deliveries.end())
            delivery->complete(!std::holds_alternative<OutboxFailed>(result));
        // Another worker has the operation now: the outcome is dropped.
        if (*leaseLost)
            co_return;
        const Recorded recorded = co_await record(operation, std::move(result));
        // Started before this one lets its slot go, so the scheduler never looks idle between
        // them. What a scheduler that is gone claimed stays held until its lease lapses; a stop
        // or pause since is handled as each starts.
        if (self && !self->m_abandoned)
            start(recorded.successors, recorded.after);
    } catch (const OutboxLeaseLostException &) {
    } catch (const OutboxFencedException &) {
    } catch (const std::exception &error) {
        // The operation stays as the store has it; one still held is due again once its lease
        // lapses. Nobody awaits an execution, so this is the only trace.
        qCWarning(lcOutboxScheduler, "recording the outcome of an outbox operation failed: %s",
                  error.what());
    }
}

QCoro::Task<OutboxScheduler::Recorded> OutboxScheduler::record(DurableOutboxOperation operation,
                                                               OutboxTransportResult result)
{
    if (std::holds_alternative<OutboxManagedSuccess>(result))
        co_return {};
    if (auto *failure = std::get_if<OutboxFailed>(&result)) {
        co_await retry(std::move(operation), std::move(*failure));
        co_return {};
    }
    // Nothing below touches the scheduler after an await.
    DurableOutboxStore &store = m_store;
    const OutboxPartition partition = m_partition;
    const QString owner = m_leaseOwner;
    const Instant now = m_clock.now();
    if (operation.kind == OutboxKind::Message) {
        const OutboxTransitionOptions byOwner{.expectedLeaseOwner = owner, .now = now};
        if (m_handOnFreedSlots && !m_stopped && !m_paused) {
            const int freeAttachmentSlots =
                std::max(0, kMaxAttachmentsRunning - m_attachmentsRunning);
            // The freed slot goes first to the message after the chat's last claimed one.
            Recorded recorded;
            recorded.after = tailOf(operation.chatId);
            std::optional<QString> successorOf;
            if (recorded.after)
                successorOf = recorded.after->predecessorId;
            recorded.successors = co_await store.transitionAndClaim(
                partition, operation.operationId, OutboxState::Sent, byOwner,
                freeAttachmentSlots, 1, owner, successorOf);
            co_return recorded;
        }
        co_await store.transition(partition, operation.operationId, OutboxState::Sent, byOwner);
        co_return {};
    }
    // An attachment the executor left to the scheduler walks the rest of its road; each active
    // step keeps the lease it holds.
    std::optional<Instant> expiry = operation.leaseExpiresAt;
    for (const OutboxState state : {OutboxState::Uploading, OutboxState::Completing,
                                    OutboxState::Processing, OutboxState::Ready}) {
        OutboxTransitionOptions options{.expectedLeaseOwner = owner, .now = now};
        if (state != OutboxState::Ready) {
            options.leaseOwner = owner;
            options.leaseExpiresAt = expiry;
        }
        co_await store.transition(partition, operation.operationId, state, options);
        if (state == OutboxState::Ready)
            break;
        const auto stored = co_await store.get(partition, operation.operationId);
        if (!stored)
            throw OutboxLeaseLostException(); // taken away meanwhile
        expiry = stored->leaseExpiresAt;
    }
    co_return {};
}

QCoro::Task<> OutboxScheduler::retry(DurableOutboxOperation operation, OutboxFailed failure)
{
    // Nothing below touches the scheduler after an await unless it is still there.
    DurableOutboxStore &store = m_store;
    const OutboxPartition partition = m_partition;
    const QString owner = m_leaseOwner;
    const Instant now = m_clock.now();
    const QString id = operation.operationId;
    OutboxTransitionOptions options{.expectedLeaseOwner = owner,
                                    .failureCode = failure.code,
                                    .failureMessage = failure.message,
                                    .now = now};

    if (isSessionInvalid(failure.code)) {
        m_paused = true;
        const auto onSessionInvalid = m_onSessionInvalid;
        options.failureRetryable = true;
        options.nextAttemptAt = now;
        // The callback runs even when the operation was lost meanwhile: only a renewal ends the
        // pause, and the session is invalid either way.
        const auto revalidate = qScopeGuard([onSessionInvalid] {
            if (!onSessionInvalid)
                return;
            try {
                onSessionInvalid();
            } catch (...) {
            }
        });
        co_await store.transition(partition, id, OutboxState::RetryWait, options);
        co_return;
    }
    if (failure.code == QLatin1String("attachment_not_found")) {
        QPointer<OutboxScheduler> self(this);
        // A send that moved to another workspace after its upload: a restaged pair replaces it.
        const bool superseded = co_await store.supersedeMovedSend(partition, id, owner, now);
        if (superseded || !self)
            co_return;
    }
    if (failure.retryable) {
        options.failureRetryable = true;
        options.nextAttemptAt =
            now + retryDelay(operation.attempt, m_jitter(), failure.retryAfter);
        co_await store.transition(partition, id, OutboxState::RetryWait, options);
    } else {
        options.failureRetryable = false;
        co_await store.transition(partition, id, OutboxState::PermanentFailure, options);
    }
}

} // namespace quillora

#include "moc_outbox_scheduler.cpp"
