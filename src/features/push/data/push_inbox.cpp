#include "features/push/data/push_inbox.h"

#include "core/async/next_turn.h"
#include "core/async/spawn.h"

#include <QPointer>

namespace quillora {

PushInbox::PushInbox(PushMessages &messages, AppBadge &badge, Clock &clock, QObject *parent)
    : QObject(parent), m_messages(messages), m_badge(badge), m_clock(clock)
{
}

QCoro::Task<> PushInbox::start()
{
    if (m_started || m_disposed)
        co_return;
    m_started = true;
    const quint64 generation = m_generation.begin();
    m_subscriptions += connect(&m_messages, &PushMessages::foreground, this,
                               [this, generation](const PushNotification &notification) {
                                   received(notification, generation);
                               });
    m_subscriptions += connect(&m_messages, &PushMessages::opened, this,
                               [this, generation](const PushNotification &notification) {
                                   tapped(notification, generation);
                               });
    QPointer self(this);
    const std::optional<PushNotification> launch = co_await m_messages.takeLaunchNotification();
    if (self && launch)
        tapped(*launch, generation);
}

QCoro::Task<> PushInbox::stop()
{
    if (!m_started)
        co_return;
    m_started = false;
    m_expiryTimer.cancel();
    setLink(std::nullopt);
    m_remoteBadge.reset();
    m_localUnread.reset();
    m_subscriptions.clear();
    co_await repaint(); // shows 0: the badge is cleared
}

void PushInbox::dispose()
{
    if (m_disposed)
        return;
    // The stop runs up to the badge's repaint before spawn returns.
    spawn(stop(), "push inbox stop");
    m_disposed = true;
}

void PushInbox::received(const PushNotification &notification, quint64 generation)
{
    if (!m_started || !m_generation.isCurrent(generation))
        return;
    if (notification.badge)
        m_remoteBadge = notification.badge;
    spawn(repaint(), "push badge");
}

void PushInbox::tapped(const PushNotification &notification, quint64 generation)
{
    if (!m_started || !m_generation.isCurrent(generation))
        return;
    if (notification.badge)
        m_remoteBadge = notification.badge;
    offer(notification.link);
    spawn(repaint(), "push badge");
}

void PushInbox::reportLocalUnread(int count)
{
    if (!m_started || m_localUnread == count)
        return;
    m_localUnread = count;
    spawn(repaint(), "push badge");
}

void PushInbox::linkHandled(const PushDeepLink &link)
{
    if (m_link != link)
        return;
    m_expiryTimer.cancel();
    setLink(std::nullopt);
}

void PushInbox::linkDeferred(const PushDeepLink &link)
{
    if (m_link == link)
        armExpiry(link);
}

void PushInbox::offer(const PushDeepLink &link)
{
    setLink(link);
    armExpiry(link);
}

void PushInbox::armExpiry(const PushDeepLink &link)
{
    m_expiryTimer = m_clock.singleShot(kLinkLifetime, this, [this, link] {
        if (m_link == link)
            setLink(std::nullopt);
    });
}

void PushInbox::setLink(std::optional<PushDeepLink> link)
{
    if (m_link == link)
        return;
    m_link = std::move(link);
    if (!m_disposed)
        emit linkChanged();
}

QCoro::Task<> PushInbox::repaint()
{
    m_pendingPaint = m_localUnread ? *m_localUnread : m_remoteBadge.value_or(0);
    if (!m_painting.isValid())
        m_painting = SharedTask<>(paintLoop()); // it waits a turn first, so it is still running
    const SharedTask<> painting = m_painting;
    co_await painting;
}

QCoro::Task<> PushInbox::paintLoop()
{
    QPointer self(this);
    co_await nextTurn(); // the repaints of this turn end in one update with the last count
    std::exception_ptr failure;
    try {
        while (self && m_pendingPaint) {
            const int count = *m_pendingPaint;
            m_pendingPaint.reset();
            co_await m_badge.show(count);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        m_painting = {};
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quillora

#include "moc_push_inbox.cpp"
