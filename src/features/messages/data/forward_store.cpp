/*
 * Carries one message to a chosen chat and keeps the attempt's state for its observers. The choose
 * methods set the destination and mode and return the phase to Editing; send then checks the token
 * and goes either through handToTimeline or through sendDirect, and both end in Sent or in fail.
 * The client id ties direct attempts together: it is made on the first one and dropped whenever
 * the forward becomes a different one. Once dispose has been called, a finished await changes no
 * state and changed is no longer emitted.
 */
#include "features/messages/data/forward_store.h"

#include "core/identity/random_client_id.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/data/timeline_store.h"

#include <QPointer>

#include <stdexcept>

namespace quillora {

namespace {

const QString kSessionExpired = QStringLiteral("Сессия истекла");
const QString kNotSent = QStringLiteral("Не удалось отправить");

} // namespace

ForwardStore::ForwardStore(MessagesApi &api, Message message, std::function<void()> revalidate,
                           TokenProvider sessionToken, QString sourceChatId,
                           OpenTimelineFor openTimelineFor, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_message(std::move(message)),
      m_revalidate(std::move(revalidate)),
      m_sessionToken(std::move(sessionToken)),
      m_sourceChatId(std::move(sourceChatId)),
      m_openTimelineFor(std::move(openTimelineFor))
{
}

QList<ForwardMode> ForwardStore::availableModes() const
{
    QList<ForwardMode> modes;
    if (canAttribute())
        modes << ForwardMode::Attributed;
    modes << ForwardMode::Anonymous << ForwardMode::Copy;
    return modes;
}

QStringList ForwardStore::availableModeNames() const
{
    QStringList names;
    for (ForwardMode mode : availableModes())
        names << toName(mode);
    return names;
}

void ForwardStore::chooseDestination(const QString &chatId)
{
    // Picking the same chat again changes nothing, so the client id kept after a retryable failure
    // survives and the next attempt still counts as the same forward.
    if (m_destination == chatId)
        return;
    m_destination = chatId;
    m_clientId.reset();
    // Attributed is valid only in the source chat, so moving to another destination falls back to
    // Anonymous.
    if (m_mode == ForwardMode::Attributed && !canAttribute())
        m_mode = ForwardMode::Anonymous;
    m_error.reset();
    m_phase = ForwardPhase::Editing;
    notify();
}

void ForwardStore::chooseMode(ForwardMode mode)
{
    // A mode that is not on offer is ignored without an error, and so is an unknown name in
    // chooseModeByName.
    if (mode == m_mode || (mode == ForwardMode::Attributed && !canAttribute()))
        return;
    m_mode = mode;
    m_clientId.reset();
    m_error.reset();
    m_phase = ForwardPhase::Editing;
    notify();
}

void ForwardStore::chooseModeByName(const QString &name)
{
    if (const auto mode = fromName<ForwardMode>(name))
        chooseMode(*mode);
}

QCoro::Task<bool> ForwardStore::send()
{
    // The Sending check makes a second call return false while the first is under way, so one
    // choice is not posted twice at the same time.
    if (!m_destination || m_phase == ForwardPhase::Sending || m_disposed)
        co_return false;
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token) {
        fail(kSessionExpired);
        co_return false;
    }
    if (m_openTimelineFor) {
        if (TimelineStore *open = m_openTimelineFor(*m_destination))
            co_return co_await handToTimeline(*open);
    }
    co_return co_await sendDirect(*token);
}

QCoro::Task<bool> ForwardStore::handToTimeline(TimelineStore &timeline)
{
    // The open chat queues the forward; reporting it sent before the queue has it would lose a
    // forward that the outbox refused.
    m_phase = ForwardPhase::Sending;
    m_error.reset();
    notify();
    QPointer<ForwardStore> self(this);
    bool handedOver = false;
    std::optional<QString> failure;
    try {
        handedOver = co_await timeline.forward(m_message, m_mode);
    } catch (const MessagesApiException &error) {
        failure = error.message();
    } catch (const std::logic_error &) {
        throw;
    } catch (const std::exception &) {
        // The outbox refused the write: nothing was queued.
    }
    // The store may have been destroyed or disposed during the await. The answer is then false,
    // even if the timeline took the forward.
    if (!self || m_disposed)
        co_return false;
    if (!handedOver) {
        // Only an API failure brings its own text; a plain false from the timeline and a refused
        // write both show the general one.
        fail(failure.value_or(kNotSent));
        co_return false;
    }
    m_phase = ForwardPhase::Sent;
    notify();
    co_return true;
}

QCoro::Task<bool> ForwardStore::sendDirect(QString token)
{
    if (!m_clientId)
        m_clientId = randomClientId();
    m_phase = ForwardPhase::Sending;
    m_error.reset();
    notify();
    // The request holds its own copies of the choices, so what is posted does not depend on the
    // members while the call is suspended.
    const ForwardRequest request{.destinationChatId = *m_destination,
                                 .id = *m_clientId,
                                 .mode = m_mode,
                                 .sourceMessageId = m_message.id};
    QPointer<ForwardStore> self(this);
    try {
        co_await m_api.forward(request, token);
        if (!self || m_disposed)
            co_return false;
        m_phase = ForwardPhase::Sent;
        notify();
        co_return true;
    } catch (const MessagesSessionInvalidException &) {
        // The client id is left in place here, so a new attempt after signing in again repeats the
        // same forward.
        if (self && !m_disposed) {
            if (m_revalidate)
                m_revalidate();
            fail(kSessionExpired);
        }
    } catch (const MessagesForwardModeRefusedException &error) {
        if (self && !m_disposed) {
            if (m_mode == ForwardMode::Attributed)
                m_mode = ForwardMode::Anonymous;
            // The server refused this mode, so the next attempt is a different forward and needs a
            // new id.
            m_clientId.reset();
            fail(error.message());
        }
    } catch (const MessagesApiException &error) {
        // A retryable failure keeps the id: the next attempt is the same forward.
        if (self && !m_disposed) {
            if (!error.retryable())
                m_clientId.reset();
            fail(error.message());
        }
    }
    co_return false;
}

void ForwardStore::fail(const QString &text)
{
    // Text and phase are both set before the signal, so that a listener never sees Failed with an
    // old error.
    m_error = text;
    m_phase = ForwardPhase::Failed;
    notify();
}

void ForwardStore::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_forward_store.cpp"
