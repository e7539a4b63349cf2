#pragma once
// Receives push notifications: keeps the chat or message that a tapped (or launching)
// notification points to as the pending link for the home screen, for 30 s unless handled or
// deferred, and keeps the icon badge at the unread count: the root's local total when it has
// reported one, else the last count a notification carried, else 0. Several repaints in one
// turn of the event loop end in one badge update with the last count. Stopping clears the link
// and the badge.
//
// The root starts it when the session first becomes authenticated, reports the chat list's
// unread total on every change, and stops it at sign-out. This build gives the root none.

#include "core/async/operation_fence.h"
#include "core/async/shared_task.h"
#include "core/async/subscriptions.h"
#include "core/time/clock.h"
#include "features/push/data/app_badge.h"
#include "features/push/data/push_messages.h"

#include <QObject>

#include <optional>

namespace quillora {

class PushInbox : public QObject {
    Q_OBJECT
public:
    static constexpr Duration kLinkLifetime = std::chrono::seconds(30);

    PushInbox(PushMessages &messages, AppBadge &badge, Clock &clock, QObject *parent = nullptr);

    // The pending link; `linkChanged` announces each change.
    const std::optional<PushDeepLink> &link() const { return m_link; }
    bool isStarted() const { return m_started; }

    // Follows the notifications and hands the launch notification on, when there is one.
    QCoro::Task<> start();
    // Drops the pending link, forgets the counts, stops following, and clears the badge.
    QCoro::Task<> stop();
    // Ends the inbox: what the stop does at once (stopped, expiry timer cancelled, no pending
    // link) has happened when this returns, the badge is cleared afterwards, and `linkChanged`
    // is not emitted any more.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // The root's unread total; ignored unless started.
    void reportLocalUnread(int count);
    // The home screen opened `link`: it is no longer pending.
    void linkHandled(const PushDeepLink &link);
    // The home screen needs more time for `link` (it switched to the link's workspace): another
    // 30 s before it expires.
    void linkDeferred(const PushDeepLink &link);

signals:
    void linkChanged();

private:
    void received(const PushNotification &notification, quint64 generation);
    void tapped(const PushNotification &notification, quint64 generation);
    void offer(const PushDeepLink &link);
    void armExpiry(const PushDeepLink &link);
    void setLink(std::optional<PushDeepLink> link);
    QCoro::Task<> repaint();
    QCoro::Task<> paintLoop();

    PushMessages &m_messages;
    AppBadge &m_badge;
    Clock &m_clock;
    Subscriptions m_subscriptions;
    OperationFence m_generation;
    bool m_started = false;
    bool m_disposed = false;
    std::optional<PushDeepLink> m_link;
    Timer m_expiryTimer;
    std::optional<int> m_remoteBadge;
    std::optional<int> m_localUnread;
    std::optional<int> m_pendingPaint;
    SharedTask<> m_painting;
};

} // namespace quillora
