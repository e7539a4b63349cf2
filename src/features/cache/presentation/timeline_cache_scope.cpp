/*
 * Holds one set of shared cache pointers and signals when a different set replaces it; the static
 * accessors accept a null scope, so a dependent built without one needs no check of its own.
 */
#include "features/cache/presentation/timeline_cache_scope.h"

namespace quillora {

TimelineCacheScope::TimelineCacheScope(QObject *parent) : QObject(parent) {}

void TimelineCacheScope::replace(TimelineCacheValues values)
{
    if (values == m_values)
        return;
    // Stored before the signal, so a slot that calls values() or an accessor already gets the new
    // objects.
    m_values = std::move(values);
    emit changed();
}

std::shared_ptr<TimelineCache> TimelineCacheScope::maybeOf(const TimelineCacheScope *scope)
{
    return scope ? scope->m_values.timelineCache : nullptr;
}

std::shared_ptr<OutboxCache> TimelineCacheScope::outboxOf(const TimelineCacheScope *scope)
{
    return scope ? scope->m_values.outbox : nullptr;
}

std::shared_ptr<MessageOutboxRuntime>
TimelineCacheScope::durableOutboxOf(const TimelineCacheScope *scope)
{
    return scope ? scope->m_values.durableOutbox : nullptr;
}

std::shared_ptr<DurableAttachmentQueue>
TimelineCacheScope::durableAttachmentsOf(const TimelineCacheScope *scope)
{
    return scope ? scope->m_values.durableAttachments : nullptr;
}

std::shared_ptr<InviteLinkCache> TimelineCacheScope::inviteLinksOf(const TimelineCacheScope *scope)
{
    return scope ? scope->m_values.inviteLinks : nullptr;
}

} // namespace quillora
