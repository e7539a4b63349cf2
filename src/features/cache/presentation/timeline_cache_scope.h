#pragma once
// The per-account cache objects that screens and per-chat stores reach: the timeline cache,
// the invite-link cache, the legacy outbox cache, the durable outbox runtime and the durable
// attachment queue. Every value is none while no account cache is attached. The composition
// root replaces them when it attaches or releases an account; dependents rebuild on `changed`.

#include <QObject>

#include <memory>

namespace quillora {

class TimelineCache;
class InviteLinkCache;
class OutboxCache;
class MessageOutboxRuntime;
class DurableAttachmentQueue;

struct TimelineCacheValues {
    std::shared_ptr<TimelineCache> timelineCache;
    std::shared_ptr<InviteLinkCache> inviteLinks;
    std::shared_ptr<OutboxCache> outbox;
    std::shared_ptr<MessageOutboxRuntime> durableOutbox;
    std::shared_ptr<DurableAttachmentQueue> durableAttachments;

    // The same objects (not equal contents).
    bool operator==(const TimelineCacheValues &) const = default;
};

class TimelineCacheScope : public QObject {
    Q_OBJECT

public:
    explicit TimelineCacheScope(QObject *parent = nullptr);

    const TimelineCacheValues &values() const { return m_values; }

    // Replaces the values; `changed` is emitted only when any of them is a different object.
    void replace(TimelineCacheValues values);
    // No account cache attached.
    void clear() { replace({}); }

    // The accessors of the dependents; none when `scope` is null or holds no such value.
    static std::shared_ptr<TimelineCache> maybeOf(const TimelineCacheScope *scope);
    static std::shared_ptr<OutboxCache> outboxOf(const TimelineCacheScope *scope);
    static std::shared_ptr<MessageOutboxRuntime> durableOutboxOf(const TimelineCacheScope *scope);
    static std::shared_ptr<DurableAttachmentQueue>
    durableAttachmentsOf(const TimelineCacheScope *scope);
    static std::shared_ptr<InviteLinkCache> inviteLinksOf(const TimelineCacheScope *scope);

signals:
    void changed();

private:
    TimelineCacheValues m_values;
};

} // namespace quillora
