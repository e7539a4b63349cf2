// The chat's pinned messages: loaded page by page when the chat screen opens and kept up to
// date by pin events and the person's own pins; a change made while a load runs wins over the
// load's pages, and a hard reset drops the answers of every load and pin request started before
// it.

#include "features/messages/data/timeline_store.h"

#include "core/identity/random_client_id.h"
#include "features/messages/data/messages_api.h"

#include <QPointer>

#include <algorithm>

namespace quillora {

namespace {

const QString kSessionExpired = QStringLiteral("Сессия истекла");

// Gives the person a fixed sentence for three known refusal codes. An error with another code, or
// with none, shows its own message instead.
QString pinRefusal(const MessagesApiException &error)
{
    const QString code = error.code().value_or(QString());
    if (code == QLatin1String("message_pin_limit_exceeded"))
        return QStringLiteral("Больше пятидесяти закреплённых в один чат нельзя");
    if (code == QLatin1String("message_deleted"))
        return QStringLiteral("Это сообщение удалено");
    if (code == QLatin1String("message_not_pinnable"))
        return QStringLiteral("Это сообщение нельзя закрепить");
    return error.message();
}

} // namespace

// The hash holds pins in no fixed order, so each call sorts a fresh copy with
// PinnedMessage::compare and leaves m_pins as it is.
QList<PinnedMessage> TimelineStore::pins() const
{
    QList<PinnedMessage> sorted = m_pins.values();
    std::sort(sorted.begin(), sorted.end(), [](const PinnedMessage &a, const PinnedMessage &b) {
        return PinnedMessage::compare(a, b) < 0;
    });
    return sorted;
}

QCoro::Task<> TimelineStore::loadPins()
{
    const auto token = sessionToken();
    // One load runs at a time: a call made while another is running returns at once and does not
    // wait for its result.
    if (!token || m_loadingPins || m_disposed)
        co_return;
    m_loadingPins = true;
    // Shared between this coroutine and the store. setPinned adds ids through m_pinsTouched while
    // the load is suspended, and the local pointer keeps the set alive even if the member is reset
    // or replaced meanwhile.
    const auto touched = std::make_shared<QSet<QString>>();
    m_pinsTouched = touched;
    const quint64 generation = m_pinsGeneration;

    QPointer<TimelineStore> self(this);
    // self is tested first, so m_disposed is not read from a destroyed store. The locals captured
    // by reference live in the coroutine frame and stay valid across each co_await.
    const auto current = [&] { return self && !m_disposed && m_pinsGeneration == generation; };
    std::exception_ptr passOn;
    try {
        QHash<QString, PinnedMessage> collected;
        std::optional<QString> cursor;
        QSet<QString> cursorsSeen;
        bool complete = true;
        // The stop conditions are tested after the page is merged, so the last page counts. With
        // answers whose cursors are A, B, A, the third page is still collected and the paging ends
        // there. Each page waits for the cursor of the one before.
        for (int pages = 0;; ++pages) {
            const PinnedMessagePage page = co_await m_api.pinnedMessages(m_chatId, cursor, *token);
            if (!current()) {
                complete = false;
                break;
            }
            for (const PinnedMessage &pin : page.pins)
                collected.insert(pin.messageId, pin);
            // A repeated cursor or an endless list stops the paging with what was read.
            if (!page.nextCursor || cursorsSeen.contains(*page.nextCursor)
                || pages + 1 >= kPinsPageLimit)
                break;
            cursorsSeen.insert(*page.nextCursor);
            cursor = page.nextCursor;
        }
        // False only when the store has gone or its generation has moved on. The pages then belong
        // to an outdated state and must not replace m_pins.
        if (complete) {
            // What changed locally or by events during the load wins over the pages.
            for (const QString &id : std::as_const(*touched)) {
                // Unpinning X while a page with X is on its way puts X in the set and takes it out
                // of m_pins, so X is dropped from the result. A message pinned meanwhile is found
                // in m_pins and added, even if no page had it.
                if (const auto held = m_pins.constFind(id); held != m_pins.cend())
                    collected.insert(id, held.value());
                else
                    collected.remove(id);
            }
            // Rows of messages pinned before or after the load show the change.
            for (auto pin = m_pins.cbegin(); pin != m_pins.cend(); ++pin)
                m_messages.touch(pin.key());
            // Both loops must run before m_pins is replaced, because the first needs the old keys.
            // With A and B held and B and C collected, the rows of A, B and C are touched, so A
            // loses its mark and C gains one.
            for (auto pin = collected.cbegin(); pin != collected.cend(); ++pin)
                m_messages.touch(pin.key());
            m_pins = std::move(collected);
            notify();
        }
    } catch (const MessagesApiException &) {
    } catch (const TypeError &) {
    } catch (...) {
        // Kept aside so that the cleanup below runs before the failure reaches the caller. The two
        // types named above end the load quietly, and the pages read so far are discarded.
        passOn = std::current_exception();
    }
    if (self) {
        // Under a newer generation the flag may belong to a later load, which an outdated one must
        // not mark as finished.
        if (m_pinsGeneration == generation)
            m_loadingPins = false;
        // Compares the pointers, not the contents: a load lets go only of its own set.
        if (m_pinsTouched == touched)
            m_pinsTouched.reset();
    }
    if (passOn)
        std::rethrow_exception(passOn);
}

QCoro::Task<std::optional<QString>> TimelineStore::pin(Message message)
{
    // Copied before the message is moved from, since the order in which the call's arguments are
    // prepared is not fixed.
    const QString id = message.id;
    co_return co_await setPinned(id, true, std::move(message));
}

QCoro::Task<std::optional<QString>> TimelineStore::unpin(Message message)
{
    const QString id = message.id;
    co_return co_await setPinned(id, false, std::move(message));
}

QCoro::Task<std::optional<QString>> TimelineStore::unpinById(QString messageId)
{
    co_return co_await setPinned(std::move(messageId), false, std::nullopt);
}

// Changes m_pins at once, then asks the server, and takes the change back if the request is
// refused. The result is a text to show to the person; none means there is nothing to report,
// which includes an answer that arrived too late to matter.
QCoro::Task<std::optional<QString>> TimelineStore::setPinned(QString messageId, bool pinned,
                                                             std::optional<Message> message)
{
    const auto token = sessionToken();
    if (!token)
        co_return kSessionExpired;
    // Nothing is sent when the message is already in the wanted state. Pinning also needs the
    // message itself, for the sequence and preview of the record; unpinning works with the id
    // alone.
    if (m_pins.contains(messageId) == pinned || (pinned && !message))
        co_return std::nullopt;
    const quint64 generation = m_pinsGeneration;
    const std::optional<PinnedMessage> previous = m_pins.contains(messageId)
        ? std::optional<PinnedMessage>(m_pins.value(messageId))
        : std::nullopt;
    if (pinned) {
        // A provisional record, with sequence 0 if the message has none yet. The server's record
        // takes its place when the answer carries one.
        PinnedMessage record;
        record.messageId = messageId;
        record.sequence = message->sequence.value_or(0);
        record.preview = message->content.display();
        m_pins.insert(messageId, record);
        m_messages.touch(messageId);
    } else {
        m_pins.remove(messageId);
        m_messages.touch(messageId);
    }
    // Tells a running load to keep this change, whatever its pages say about the message.
    if (m_loadingPins && m_pinsTouched)
        m_pinsTouched->insert(messageId);
    notify();

    QPointer<TimelineStore> self(this);
    const auto current = [&] { return self && !m_disposed && m_pinsGeneration == generation; };
    const PinCommand command{.chatId = m_chatId, .messageId = messageId, .commandId = randomClientId()};
    try {
        if (pinned) {
            const std::optional<PinnedMessage> recorded = co_await m_api.pin(command, *token);
            if (!current())
                co_return std::nullopt;
            if (recorded) {
                m_pins.insert(recorded->messageId, *recorded);
                m_messages.touch(recorded->messageId);
            }
        } else {
            co_await m_api.unpin(command, *token);
            if (!current())
                co_return std::nullopt;
        }
        notify();
        co_return std::nullopt;
    } catch (const MessagesSessionInvalidException &) {
        // The rollback is tied to the generation, but the expired session is reported by any store
        // still in use, as it concerns more than this list of pins.
        if (current())
            restorePin(messageId, previous);
        if (self && !m_disposed && m_onSessionInvalid)
            m_onSessionInvalid();
        co_return kSessionExpired;
    } catch (const MessagesApiException &error) {
        if (!current())
            co_return std::nullopt;
        restorePin(messageId, previous);
        co_return pinRefusal(error);
    }
}

// Undoes the early change of setPinned: a refused unpin gets its old record back, and a refused
// pin of a message that was not pinned is removed again.
void TimelineStore::restorePin(const QString &messageId, const std::optional<PinnedMessage> &previous)
{
    if (previous)
        m_pins.insert(messageId, *previous);
    else
        m_pins.remove(messageId);
    m_messages.touch(messageId);
    notify();
}

} // namespace quillora
