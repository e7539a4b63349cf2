// Live chat events: each applied exactly once and in sequence order, held back while the
// position is being established, gaps filled from the chat's sync endpoint, and the hard reset
// when the server says that catching up is impossible.

#include "features/messages/data/timeline_store.h"

#include "core/async/spawn.h"
#include "features/cache/data/timeline_cache.h"
#include "features/messages/data/messages_api.h"
#include "features/realtime/data/realtime_connection.h"
#include "features/realtime/domain/socket_event.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace quillora {

void TimelineStore::onEvent(const SocketEvent &socketEvent)
{
    if (socketEvent.scopeType() != QLatin1String("chat") || socketEvent.scopeId() != m_chatId)
        return;
    const auto id = socketEvent.id();
    const auto sequence = socketEvent.sequence();
    if (!id || !sequence)
        return;
    ChatEvent event;
    event.id = *id;
    event.type = socketEvent.type();
    event.version = socketEvent.version().value_or(1);
    event.sequence = *sequence;
    event.data = socketEvent.data();
    // Events are delivered inside the connection's handling of a frame: nothing may escape.
    try {
        ingest(event);
    } catch (const std::exception &error) {
        qWarning().noquote() << "[timeline] an event could not be applied:" << error.what();
    }
}

void TimelineStore::ingest(const ChatEvent &event)
{
    if (m_seenEventIds.contains(event.id))
        return;
    if (m_sequence) {
        if (event.sequence <= *m_sequence) {
            rememberEventId(event.id);
            return;
        }
        if (busy()) {
            m_buffer.append(event);
            return;
        }
        if (event.sequence > *m_sequence + 1) {
            m_buffer.append(event);
            spawn(recover(), "recover the timeline");
            return;
        }
    } else if (!m_unsequenced) {
        // The position is not known yet: the cached window or the first page establishes it.
        m_buffer.append(event);
        return;
    }
    applyEvent(event, true);
    notify();
}

void TimelineStore::rememberEventId(const QString &id)
{
    m_seenEventIds.insert(id);
}

bool TimelineStore::drainBuffer()
{
    if (m_buffer.isEmpty())
        return false;
    std::stable_sort(m_buffer.begin(), m_buffer.end(),
                     [](const ChatEvent &a, const ChatEvent &b) { return a.sequence < b.sequence; });
    QList<ChatEvent> stayed;
    const QList<ChatEvent> buffered = std::exchange(m_buffer, {});
    for (const ChatEvent &event : buffered) {
        if (!m_sequence) {
            stayed.append(event);
        } else if (event.sequence <= *m_sequence) {
            rememberEventId(event.id);
        } else if (event.sequence == *m_sequence + 1) {
            applyEvent(event, true);
        } else {
            stayed.append(event);
        }
    }
    m_buffer = std::move(stayed);
    return !m_buffer.isEmpty() && m_sequence && !m_unsequenced;
}

QCoro::Task<> TimelineStore::recover()
{
    const auto token = sessionToken();
    if (m_recovering || m_disposed || !token)
        co_return;
    QPointer<TimelineStore> self(this);
    if (!m_syncCursor) {
        // Nowhere to continue from: the newest page establishes the position again.
        reloadForGap();
        co_return;
    }

    const std::optional<qint64> startSequence = m_sequence;
    m_recovering = true;
    notify();
    QString cursor = *m_syncCursor;
    QSet<QString> cursorsSeen{cursor};
    bool reloadNeeded = false;
    bool recoveryImpossible = false;
    std::exception_ptr passOn;
    try {
        for (int pages = 1;; ++pages) {
            const std::optional<qint64> pageStartSequence = m_sequence;
            const ChatRecoveryPage page = co_await m_api.sync(m_chatId, cursor, *token);
            if (!self || m_disposed)
                co_return;

            if (page.resetRequired) {
                m_recovering = false;
                hardResetConfirmed();
                if (m_cache) {
                    auto cache = m_cache;
                    co_await cache->forget(m_chatId);
                    if (!self || m_disposed)
                        co_return;
                }
                co_await load();
                if (self && !m_disposed)
                    closeRecovery();
                co_return;
            }

            qint64 position = m_sequence.value_or(-1);
            for (const ChatEvent &event : page.events) {
                if (event.sequence > position) {
                    if (event.sequence != position + 1) {
                        // The page skips events: only the newest page can close the hole.
                        reloadNeeded = true;
                        break;
                    }
                    applyEvent(event);
                    position = event.sequence;
                } else {
                    rememberEventId(event.id);
                }
            }
            if (reloadNeeded)
                break;
            if (position < page.sequence) {
                // The page claims events that it did not deliver.
                reloadNeeded = true;
                break;
            }
            const bool cursorMoved = page.nextCursor != cursor;
            m_syncCursor = page.nextCursor;
            cursor = page.nextCursor;
            rememberOnDisk();
            const bool moved = cursorMoved || m_sequence != pageStartSequence;
            // A cursor seen before would page in a circle; a page limit bounds the rest.
            const bool freshCursor = !cursorMoved || !cursorsSeen.contains(cursor);
            cursorsSeen.insert(cursor);
            if (!page.hasMore || !moved || !freshCursor || pages >= kRecoveryPageLimit)
                break;
        }
    } catch (const MessagesRecoveryImpossibleException &) {
        recoveryImpossible = true;
    } catch (const MessagesSessionInvalidException &) {
        if (self && !m_disposed && m_onSessionInvalid)
            m_onSessionInvalid();
    } catch (const MessagesApiException &) {
        // The position stays where the pages brought it; a later recovery continues from it.
    } catch (const TypeError &) {
        // An unreadable page counts as any failed page.
    } catch (...) {
        passOn = std::current_exception();
    }
    if (!self || m_disposed) {
        if (passOn)
            std::rethrow_exception(passOn);
        co_return;
    }
    if (passOn) {
        closeRecovery();
        std::rethrow_exception(passOn);
    }
    if (recoveryImpossible) {
        m_recovering = false;
        m_buffer.clear();
        co_await load();
        if (self && !m_disposed)
            closeRecovery();
        co_return;
    }

    m_recovering = false;
    const bool gap = drainBuffer();
    notify();
    if (reloadNeeded) {
        m_buffer.clear();
        co_await load();
    } else if (gap && !busy() && m_sequence != startSequence) {
        // Only a recovery that made progress goes on by itself; otherwise the next live event
        // that finds the gap starts a new one.
        spawn(recover(), "recover the timeline");
    }
}

void TimelineStore::reloadForGap()
{
    if (m_disposed || m_gapReloadTimer.isActive())
        return; // a reload is planned already
    const Instant now = m_clock.now();
    const Instant at = m_gapReloads.nextAllowed(now);
    if (at <= now) {
        m_gapReloads.started(now);
        spawn(load(), "reload the newest timeline page");
        return;
    }
    // The recovery runs again then: the gap may have closed, or a sync cursor arrived, meanwhile.
    m_gapReloadTimer = m_clock.singleShot(at - now, this, [this] {
        if (!m_disposed)
            spawn(recover(), "recover the timeline");
    });
}

void TimelineStore::closeRecovery()
{
    m_recovering = false;
    drainBuffer();
    notify();
}

void TimelineStore::hardResetConfirmed()
{
    for (const QString &id : std::as_const(m_deleting))
        m_messages.touch(id);
    for (const QString &id : std::as_const(m_editing))
        m_messages.touch(id);
    for (auto pin = m_pins.cbegin(); pin != m_pins.cend(); ++pin)
        m_messages.touch(pin.key());
    m_deleting.clear();
    m_editing.clear();
    m_editIds.clear();
    keepOnlyOwnUnsent();
    m_olderCursor.reset();
    m_syncCursor.reset();
    m_sequence.reset();
    m_unsequenced = false;
    m_buffer.clear();
    m_seenEventIds.clear();
    m_pins.clear();
    ++m_pinsGeneration;
    m_pinsTouched.reset();
    m_loadingPins = false;
    spawn(loadPins(), "load the pinned messages");
}

void TimelineStore::onRealtimeStatus()
{
    const bool ready = m_realtime.status() == RealtimeStatus::Ready;
    if (ready == m_realtimeReady || m_disposed)
        return;
    m_realtimeReady = ready;
    if (!ready) {
        // What arrives after the next connection, and the catch-up then, bring back what was
        // missed.
        m_buffer.clear();
        return;
    }
    m_deliveryFailedAt = 0;
    reportDelivered();
    if (m_phase == TimelinePhase::Ready)
        spawn(catchUpAfterReconnect(), "catch up the timeline");
    spawn(flush(), "retry failed sends");
}

QCoro::Task<> TimelineStore::catchUpAfterReconnect()
{
    // Refreshing only the newest page would lose the edits, deletions, reactions and pins of
    // older held messages made while the connection was down, and more than a page of new
    // messages would leave a hole: the events missed come from the sync cursor first.
    QPointer<TimelineStore> self(this);
    if (m_syncCursor && !m_recovering) {
        co_await recover();
        if (!self || m_disposed)
            co_return;
    }
    co_await load();
}

} // namespace quillora
