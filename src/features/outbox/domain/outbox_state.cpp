/*
 * Keeps the stored and displayed names of every state in one table and decides which state changes
 * are allowed. Names are looked up by enum value, and stored text is turned back into a state by
 * searching the same table. A move is first tested against rules common to messages and
 * attachments, and only then against the short list of moves belonging to its kind.
 */
#include "features/outbox/domain/outbox_state.h"

#include "core/json/json.h"

#include <array>

namespace quillora {

namespace {

// The two texts differ for states of several words: RetryWait is stored as "retry_wait" but shown
// as "retryWait". Changing a persisted text makes rows already stored under the old one fail in
// parseOutboxState.
struct StateNames {
    OutboxState state;
    const char *persisted;
    const char *name;
};

// In the order of the values.
constexpr std::array<StateNames, 14> kStates{{
    {OutboxState::Queued, "queued", "queued"},
    {OutboxState::WaitingAttachments, "waiting_attachments", "waitingAttachments"},
    {OutboxState::Ready, "ready", "ready"},
    {OutboxState::Sending, "sending", "sending"},
    {OutboxState::Sent, "sent", "sent"},
    {OutboxState::Granting, "granting", "granting"},
    {OutboxState::Uploading, "uploading", "uploading"},
    {OutboxState::Completing, "completing", "completing"},
    {OutboxState::Processing, "processing", "processing"},
    {OutboxState::Consumed, "consumed", "consumed"},
    {OutboxState::RetryWait, "retry_wait", "retryWait"},
    {OutboxState::PermanentFailure, "permanent_failure", "permanentFailure"},
    {OutboxState::CancelRequested, "cancel_requested", "cancelRequested"},
    {OutboxState::Cancelled, "cancelled", "cancelled"},
}};

// The enum value is the array index and is not checked, so a new state needs its row at the same
// position as in the enum.
const StateNames &namesOf(OutboxState state)
{
    return kStates[static_cast<std::size_t>(state)];
}

struct Move {
    OutboxState from;
    OutboxState to;
};

// The kind's own moves; everything else is decided by the rules shared by both kinds.
constexpr Move kMessageMoves[] = {
    {OutboxState::Queued, OutboxState::WaitingAttachments},
    {OutboxState::Queued, OutboxState::Ready},
    {OutboxState::WaitingAttachments, OutboxState::Ready},
    {OutboxState::Ready, OutboxState::Sending},
    {OutboxState::RetryWait, OutboxState::Sending},
    {OutboxState::Sending, OutboxState::Sent},
};

// RetryWait leads back to Granting only, so a retried attachment starts again with the grant,
// whatever step failed.
constexpr Move kAttachmentMoves[] = {
    {OutboxState::Queued, OutboxState::Granting},
    {OutboxState::RetryWait, OutboxState::Granting},
    {OutboxState::Granting, OutboxState::Processing},
    {OutboxState::Granting, OutboxState::Ready},
    {OutboxState::Granting, OutboxState::Uploading},
    {OutboxState::Uploading, OutboxState::Completing},
    {OutboxState::Completing, OutboxState::Processing},
    {OutboxState::Processing, OutboxState::Ready},
    {OutboxState::Ready, OutboxState::Consumed},
};

template<std::size_t N>
bool contains(const Move (&moves)[N], OutboxState from, OutboxState to)
{
    for (const Move &move : moves) {
        if (move.from == from && move.to == to)
            return true;
    }
    return false;
}

} // namespace

QString persistedName(OutboxState state)
{
    return QString::fromLatin1(namesOf(state).persisted);
}

// The comparison is exact and case-sensitive: "retry_wait" is found, while "retryWait" or an empty
// text throws.
OutboxState parseOutboxState(const QString &text)
{
    for (const StateNames &names : kStates) {
        if (text == QLatin1String(names.persisted))
            return names.state;
    }
    throw FormatException(QStringLiteral("unknown outbox state: ") + text);
}

QString outboxStateText(OutboxState state)
{
    return QStringLiteral("OutboxState.") + QString::fromLatin1(namesOf(state).name);
}

namespace OutboxStateRules {

bool isActive(OutboxState state)
{
    switch (state) {
    case OutboxState::Sending:
    case OutboxState::Granting:
    case OutboxState::Uploading:
    case OutboxState::Completing:
    case OutboxState::Processing:
        return true;
    default:
        return false;
    }
}

bool isFinal(OutboxState state)
{
    return state == OutboxState::Sent || state == OutboxState::Consumed
        || state == OutboxState::Cancelled;
}

bool canTransitionTo(OutboxState current, OutboxState next, OutboxKind kind)
{
    // The first rule that applies decides.
    if (next == OutboxState::CancelRequested)
        return !isFinal(current);
    if (current == OutboxState::CancelRequested && next == OutboxState::Cancelled)
        return true;
    // RetryWait may follow itself. Queued to RetryWait fails this test and is in neither table, so
    // it is refused.
    if (next == OutboxState::RetryWait && (isActive(current) || current == OutboxState::RetryWait))
        return true;
    if (next == OutboxState::PermanentFailure)
        return !isFinal(current);
    // Cancelled is in neither table, so an operation reaches it here only through CancelRequested.
    return kind == OutboxKind::Message ? contains(kMessageMoves, current, next)
                                       : contains(kAttachmentMoves, current, next);
}

} // namespace OutboxStateRules

} // namespace quillora
