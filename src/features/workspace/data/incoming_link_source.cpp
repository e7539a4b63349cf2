/*
 * Answers with a copy of the stored start-up link, which stays set.
 */
#include "features/workspace/data/incoming_link_source.h"

namespace quillora {

QCoro::Task<std::optional<QUrl>> QueuedIncomingLinkSource::initialLink()
{
    auto link = m_initial;
    co_return link;
}

} // namespace quillora

#include "moc_incoming_link_source.cpp"
