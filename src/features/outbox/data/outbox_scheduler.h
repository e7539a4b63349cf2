#pragma once
// Turns the durable outbox of one partition into work. Each `tick` takes back lapsed leases,
// claims due operations up to the free slots (at most 4 running, at most 2 of them
// attachments) and runs every claimed operation through the transport router without waiting
// for it. While an operation runs, its lease is renewed every 10 s; when it ends, the scheduler
// records the outcome: the end state, a retry after a backoff, a permanent failure, a pause for
// a session renewal, or the replacement of a moved send by a restaged pair.
//
// Retry backoff: full jitter under a ceiling of min(1 s × 2^min(attempt − 1, 20), 300 s); the
// server's retry-after wins when it is longer. "session_invalid" (or "401") pauses the scheduler
// (ticks answer 0) until `resumeAfterSessionRenewal`; the operation is due again at once and the
// session-invalid callback runs; what a pass claimed as the pause began goes back untouched
// (same state, attempt not counted) instead of running. A lost lease drops the outcome of the
// attempt: another worker has the operation now.
//
// Everything runs on the UI thread. The message outbox runtime owns one scheduler per attached
// account; it ticks it from its pump and, when disposed, calls `stop` and awaits `waitForIdle`.

#include "core/async/completer.h"
#include "core/time/clock.h"
#include "features/outbox/domain/outbox_transport.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace quillora {

class DurableOutboxStore;

// Jitter of retry delays: each call gives a real number in [0, 1).
using OutboxJitter = std::function<double()>;
// Draws from the process's cryptographically secure generator (QRandomGenerator::system()).
OutboxJitter secureOutboxJitter();

class OutboxScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRunning = 4;
    static constexpr int kMaxAttachmentsRunning = 2;
    static constexpr Duration kLeaseLength = std::chrono::seconds(30);
    static constexpr Duration kLeaseRenewalPeriod = std::chrono::seconds(10);
    static constexpr qint64 kRetryBaseMillis = 1'000;
    static constexpr qint64 kRetryCeilingMillis = 300'000;
    static constexpr qint64 kMaxBackoffExponent = 20;

    // `onSessionInvalid` runs after an operation reported that the session must be renewed; the
    // composition root revalidates the sign-in there and resumes the runtime when the same
    // session is still signed in. The store, router and clock outlive the scheduler.
    OutboxScheduler(std::function<void()> onSessionInvalid, OutboxPartition partition,
                    DurableOutboxStore &store, OutboxTransport &router, QString leaseOwner,
                    Clock &clock, OutboxJitter jitter, QObject *parent = nullptr);
    ~OutboxScheduler() override;

    // One scheduling pass: how many operations it claimed and started; 0 while another pass
    // runs, when stopped or paused, or when the partition is no longer the latest. A failure
    // of the lease recovery or the claim reaches the caller.
    QCoro::Task<int> tick();
    // Completes when no operation of this scheduler runs (at once when none does).
    QCoro::Task<> waitForIdle();
    // Starts nothing more; running operations finish and record their outcome.
    void stop();
    // Stops for an owner that goes without waiting (its clock may go right after): starts
    // nothing more, and the running operations drop their outcome (each stays held until its
    // lease lapses) instead of recording it. Nothing reads the clock after this returns.
    void abandon();
    // Ends a pause for a session renewal; the caller wakes its pump.
    void resumeAfterSessionRenewal();
    // From now on a message that went out hands its slot on: the write that records it sent
    // also claims what is due for that slot (the next message of its chat, say), which starts
    // at once instead of waiting for the next pass. The slots stay busy while a backlog goes
    // out, so whoever waits for idleness between passes must also listen for new work.
    void handOnFreedSlots() { m_handOnFreedSlots = true; }
    bool handsOnFreedSlots() const { return m_handOnFreedSlots; }
    // From now on (with freed slots handed on) the next message of a chat is claimed while the
    // one before it is being sent, and goes out the moment the server has taken that one, while
    // the write that records it runs: a burst in one chat then waits for the server alone, not
    // for the server and the database in turn. The server still gets a chat's messages one after
    // another, each only after the one before it was accepted; when that one fails, the next
    // goes back unsent (as claimed, the attempt not counted) and waits for it.
    void pipelineChats() { m_pipelineChats = true; }
    // Whether a message of `chatId` runs here: a pass cannot take a later message of that chat
    // before it has been recorded, and the write that records it hands its slot on.
    bool runsMessageOf(const QString &chatId) const { return m_runningChats.contains(chatId); }

    bool isStopped() const { return m_stopped; }
    bool isAbandoned() const { return m_abandoned; }
    bool isPaused() const { return m_paused; }
    int running() const { return m_running; }
    int attachmentsRunning() const { return m_attachmentsRunning; }
    const OutboxPartition &partition() const { return m_partition; }
    const QString &leaseOwner() const { return m_leaseOwner; }

    // The wait before the next attempt after `attempt` attempts: the ceiling
    // min(1,000 × 2^min(attempt − 1, 20), 300,000) ms times `jitter`, rounded down to whole
    // milliseconds, or `retryAfter` when that is longer. StateError
    // "full-jitter source must be in [0, 1)" for a jitter outside [0, 1).
    static Duration retryDelay(qint64 attempt, double jitter, std::optional<Duration> retryAfter);

private:
    // Whether a message reached the server: what the message after it in its chat waits for.
    using Delivered = Completer<bool>::Future;
    // The message after which a claimed one of its chat may go: its id and whether it was
    // delivered.
    struct After {
        QString chatId;
        QString predecessorId;
        Delivered delivered;
    };
    // The messages of one chat that run here, in order: the last one claimed, and the one whose
    // successor was last asked for.
    struct Chain {
        QString tailId;
        QString successorAskedFor;
    };

    // Runs one claimed operation and records its outcome; holds one slot until it ends. With
    // `after`, it goes out only once that message was delivered, and goes back unsent if not.
    QCoro::Task<> execute(DurableOutboxOperation operation, std::optional<After> after);
    // What a record claimed for the freed slot, when it handed the slot on, and what a message
    // of the chat among them waits for.
    struct Recorded {
        QList<DurableOutboxOperation> successors;
        std::optional<After> after;
    };
    // Records the outcome and hands the freed slot on.
    QCoro::Task<Recorded> record(DurableOutboxOperation operation, OutboxTransportResult result);
    // Runs operations claimed outside a pass (each holds a slot from here on). A message of the
    // chat `after` was asked for goes out after that predecessor.
    void start(const QList<DurableOutboxOperation> &claimed,
               const std::optional<After> &after = std::nullopt);
    // Asks, in a write of its own, for the message that follows `operation` in its chat, when
    // nothing has asked for it yet and a slot is free.
    void askForSuccessor(const DurableOutboxOperation &operation);
    QCoro::Task<> claimSuccessorOf(DurableOutboxOperation operation, After after);
    // The chat's last claimed message whose successor a record should ask for, and what that
    // successor waits for; none without pipelining.
    std::optional<After> tailOf(const std::optional<QString> &chatId);
    // Records a failed attempt: pause, restage, retry after a backoff, or a permanent failure.
    QCoro::Task<> retry(DurableOutboxOperation operation, OutboxFailed failure);
    void renewLease(const QString &operationId, const std::shared_ptr<bool> &leaseLost);
    void release(OutboxKind kind, const std::optional<QString> &chatId);

    std::function<void()> m_onSessionInvalid;
    OutboxPartition m_partition;
    DurableOutboxStore &m_store;
    OutboxTransport &m_router;
    QString m_leaseOwner;
    Clock &m_clock;
    OutboxJitter m_jitter;

    bool m_paused = false;
    bool m_stopped = false;
    bool m_abandoned = false;
    bool m_ticking = false;
    bool m_handOnFreedSlots = false;
    bool m_pipelineChats = false;
    int m_running = 0;
    int m_attachmentsRunning = 0;
    // How many messages of each chat run (more than one only while pipelining).
    QHash<QString, int> m_runningChats;
    // While pipelining: by chat, and each running message's delivery, by operation id.
    QHash<QString, Chain> m_chains;
    QHash<QString, Completer<bool>> m_deliveries;
    std::vector<Completer<>> m_idleWaiters;
};

} // namespace quillora
