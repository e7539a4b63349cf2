// The chat's pinned messages: loaded page by page when the chat screen opens and kept up to
// date by pin events; a change made while a load runs wins over the load's pages, and a hard
// reset drops the answers of every load started before it.

#include "features/messages/data/timeline_store.h"

#include "features/messages/data/messages_api.h"

#include <QPointer>

#include <algorithm>

namespace quillora {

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
    if (!token || m_loadingPins || m_disposed)
        co_return;
    m_loadingPins = true;
    const auto touched = std::make_shared<QSet<QString>>();
    m_pinsTouched = touched;
    const quint64 generation = m_pinsGeneration;

    QPointer<TimelineStore> self(this);
    const auto current = [&] { return self && !m_disposed && m_pinsGeneration == generation; };
    std::exception_ptr passOn;
    try {
        QHash<QString, PinnedMessage> collected;
        std::optional<QString> cursor;
        QSet<QString> cursorsSeen;
        bool complete = true;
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
        if (complete) {
            // What changed locally or by events during the load wins over the pages.
            for (const QString &id : std::as_const(*touched)) {
                if (const auto held = m_pins.constFind(id); held != m_pins.cend())
                    collected.insert(id, held.value());
                else
                    collected.remove(id);
            }
            m_pins = std::move(collected);
            notify();
        }
    } catch (const MessagesApiException &) {
    } catch (const TypeError &) {
    } catch (...) {
        passOn = std::current_exception();
    }
    if (self) {
        if (m_pinsGeneration == generation)
            m_loadingPins = false;
        if (m_pinsTouched == touched)
            m_pinsTouched.reset();
    }
    if (passOn)
        std::rethrow_exception(passOn);
}

} // namespace quillora
