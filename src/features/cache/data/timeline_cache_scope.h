#pragma once
// The attached account's cache objects that screens and per-chat stores are built with: the
// timeline cache, the invite-link cache, the legacy outbox cache, the durable outbox runtime and
// the durable attachment queue (the upload trays enqueue through it). A plain value: the
// composition root holds the current one and hands it to the constructors of its dependents.
// Every member is none while no account cache is attached; a dependent rebuilds when it is
// handed a scope in which any member is a different object.

#include <memory>

namespace quillora {

class TimelineCache;
class InviteLinkCache;
class OutboxCache;
class MessageOutboxRuntime;
class DurableAttachmentQueue;

struct TimelineCacheScope {
    std::shared_ptr<TimelineCache> timelineCache;
    std::shared_ptr<InviteLinkCache> inviteLinks;
    std::shared_ptr<OutboxCache> outbox;
    // Both keep the account's outbox alive while a dependent holds them.
    std::shared_ptr<MessageOutboxRuntime> durableOutbox;
    std::shared_ptr<DurableAttachmentQueue> durableAttachments;

    // The same objects (not equal contents).
    bool operator==(const TimelineCacheScope &) const = default;
};

} // namespace quillora
