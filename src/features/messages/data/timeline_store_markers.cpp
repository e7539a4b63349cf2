// The signed-in user's read and delivered markers, reported one request of each kind at a time,
// and the other side's markers that decide the receipt shown on own messages.

#include "features/messages/data/timeline_store.h"

#include "core/async/spawn.h"
#include "features/chats/domain/read_state.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/data/timeline_chat_list_hooks.h"

#include <QPointer>

#include <limits>

namespace quillora {

// Moves the user's read marker forward with one request at a time. A target at or below the
// confirmed marker, or equal to the last refused one, is dropped. A target that arrives during a
// request goes to queueRead, and the running call sends it once its own request has ended.
QCoro::Task<> TimelineStore::markReadUpTo(qint64 sequence)
{
    if (m_disposed || m_readUnsupported || sequence <= m_readUpTo || sequence == m_readRefusedAt)
        co_return;
    if (m_readInFlight) {
        queueRead(sequence);
        co_return;
    }
    const auto token = sessionToken();
    if (!token)
        co_return;
    m_readInFlight = true;

    // The store can be destroyed while the request is awaited, so after each resume self is tested
    // before any member is read, m_disposed included.
    QPointer<TimelineStore> self(this);
    std::exception_ptr passOn;
    try {
        const ReadState state = co_await m_api.markRead(m_chatId, sequence, *token);
        if (!self || m_disposed)
            co_return;
        m_readUpTo = sequence;
        if (m_chatList)
            m_chatList->onReadState(state);
    } catch (const MessagesReadAheadException &error) {
        if (!self || m_disposed)
            co_return;
        // The marker is clamped to the end that the server knows; the refused target is not
        // asked for again.
        m_readRefusedAt = sequence;
        // With the marker at 40, a request for 50 and a server end of 45, 50 is remembered as
        // refused and 45 is queued, to be sent at the end of this call.
        if (error.availableSequence() > m_readUpTo)
            queueRead(error.availableSequence());
    } catch (const MessagesReadUnsupportedException &) {
        if (!self || m_disposed)
            co_return;
        m_readUnsupported = true;
    } catch (const MessagesSessionInvalidException &) {
        if (self && !m_disposed && m_onSessionInvalid)
            m_onSessionInvalid();
    } catch (const MessagesApiException &) {
    } catch (const TypeError &) {
    } catch (...) {
        passOn = std::current_exception();
    }
    if (!self || m_disposed) {
        if (passOn)
            std::rethrow_exception(passOn);
        co_return;
    }
    // Cleared before the queued target is sent: the nested call would otherwise find a request in
    // flight and only queue the target again.
    m_readInFlight = false;
    const std::optional<qint64> queued = std::exchange(m_queuedRead, std::nullopt);
    if (passOn)
        std::rethrow_exception(passOn);
    // Compared again because the finished request may already cover the queued target. An ordinary
    // API failure does not drop it, while an exception passed on does.
    if (queued && *queued > m_readUpTo)
        co_await markReadUpTo(*queued);
}

void TimelineStore::queueRead(qint64 sequence)
{
    // One slot is enough, since a higher marker covers the lower ones: 12 followed by 9 stays 12.
    if (!m_queuedRead || *m_queuedRead < sequence)
        m_queuedRead = sequence;
}

void TimelineStore::reportDelivered()
{
    if (m_disposed || m_deliveryUnsupported || m_deliveryInFlight)
        return;
    // Messages with a sequence come first in the order, the unsent copies after them: the
    // newest with a sequence is found by a search of the order instead of a walk over every
    // copy a burst of sends has queued, which each of their commits would repeat.
    const TimelineOrder &order = m_messages.order();
    // The largest possible sequence makes the index equal the number of sequenced messages: with
    // three of them and two unsent copies it is 3, and the newest is at 2. Zero must not reach the
    // subtraction, which would wrap around.
    const std::size_t sequenced = order.insertionIndex(
        TimelineOrderKey{false, std::numeric_limits<qint64>::max()});
    const Message *newest = sequenced > 0 ? m_messages.find(order.at(sequenced - 1).id) : nullptr;
    if (!newest || !newest->sequence)
        return;
    const qint64 sequence = *newest->sequence;
    // A sequence whose report failed is not sent again until a newer message arrives or a
    // reconnect resets m_deliveryFailedAt.
    if (sequence <= m_deliveredUpTo || sequence == m_deliveryFailedAt)
        return;
    if (isMine(*newest)) {
        // One's own message needs no report that it reached this device.
        m_deliveredUpTo = sequence;
        return;
    }
    spawn(sendDelivered(sequence), "report the delivered marker");
}

QCoro::Task<> TimelineStore::sendDelivered(qint64 sequence)
{
    const auto token = sessionToken();
    if (!token)
        co_return;
    // Set before the first suspension, so that reportDelivered starts no second request meanwhile.
    m_deliveryInFlight = true;

    QPointer<TimelineStore> self(this);
    std::exception_ptr passOn;
    try {
        const qint64 delivered = co_await m_api.markDelivered(m_chatId, sequence, *token);
        if (!self || m_disposed)
            co_return;
        // The marker is taken from the server's answer, not from the sequence that was asked for.
        m_deliveredUpTo = delivered;
    } catch (const MessagesReadAheadException &error) {
        if (self && !m_disposed)
            m_deliveredUpTo = error.availableSequence();
    } catch (const MessagesReadUnsupportedException &) {
        if (self && !m_disposed)
            m_deliveryUnsupported = true;
    } catch (const MessagesSessionInvalidException &) {
        if (self && !m_disposed && m_onSessionInvalid)
            m_onSessionInvalid();
    } catch (const MessagesApiException &) {
        if (self && !m_disposed)
            m_deliveryFailedAt = sequence;
    } catch (const TypeError &) {
        if (self && !m_disposed)
            m_deliveryFailedAt = sequence;
    } catch (...) {
        passOn = std::current_exception();
    }
    if (self && !m_disposed)
        m_deliveryInFlight = false;
    if (passOn)
        std::rethrow_exception(passOn);
}

void TimelineStore::adoptPeerReceipt(const std::optional<PeerReceipt> &receipt)
{
    if (!receipt)
        return;
    // The first receipt is announced even if it moves no marker, because receiptOf answers Sent
    // for stored own messages until the markers are known.
    if (!m_peerMarkersKnown) {
        m_peerMarkersKnown = true;
        if (!m_disposed)
            emit receiptsChanged();
    }
    advancePeer(receipt->lastDeliveredSequence, receipt->lastReadSequence);
}

// Both markers only move forward, so a late or older receipt changes nothing. A read marker of 20
// with a delivered marker of 15 raises delivered to 20, and one signal covers both changes.
void TimelineStore::advancePeer(std::optional<qint64> delivered, std::optional<qint64> read)
{
    const qint64 deliveredBefore = m_peerDelivered;
    const qint64 readBefore = m_peerRead;
    if (read && *read > m_peerRead)
        m_peerRead = *read;
    if (delivered && *delivered > m_peerDelivered)
        m_peerDelivered = *delivered;
    // What was read was also delivered.
    if (m_peerDelivered < m_peerRead)
        m_peerDelivered = m_peerRead;
    if (m_peerDelivered != deliveredBefore || m_peerRead != readBefore) {
        if (!m_disposed)
            emit receiptsChanged();
        notify();
    }
}

MessageReceipt TimelineStore::receiptOf(const Message &message) const
{
    if (!isMine(message) || message.delivery != MessageDelivery::Stored || !message.sequence)
        return MessageReceipt::None;
    if (!m_peerMarkersKnown)
        return MessageReceipt::Sent;
    // Read is tested first because it implies delivered. With read at 10 and delivered at 14,
    // message 9 is Read, 12 is Delivered and 15 is Sent.
    if (m_peerRead >= *message.sequence)
        return MessageReceipt::Read;
    if (m_peerDelivered >= *message.sequence)
        return MessageReceipt::Delivered;
    return MessageReceipt::Sent;
}

// The id is taken by value so that it lives in the coroutine's frame across the wait. Without a
// session this throws instead of returning an empty summary, and request errors also reach the
// awaiting caller.
QCoro::Task<ReceiptSummary> TimelineStore::receiptSummaryFor(QString messageId)
{
    const auto token = sessionToken();
    if (!token)
        throw MessagesApiException(QStringLiteral("Сессия истекла"));
    co_return co_await m_api.receiptSummary(m_chatId, std::move(messageId), *token);
}

} // namespace quillora
