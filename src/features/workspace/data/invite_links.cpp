#include "features/workspace/data/invite_links.h"

namespace quillora {

InviteLinks::InviteLinks(IncomingLinkSource &source, QString webDomain, QObject *parent)
    : QObject(parent), m_source(&source), m_webDomain(std::move(webDomain))
{
    connect(&source, &IncomingLinkSource::linkArrived, this, &InviteLinks::onLink);
}

std::optional<InviteLink> InviteLinks::linkFrom(const QUrl &uri) const
{
    return InviteLink::from(uri, m_webDomain);
}

void InviteLinks::onLink(const QUrl &uri)
{
    if (const auto link = linkFrom(uri))
        emit links(*link);
}

QCoro::Task<std::optional<InviteLink>> InviteLinks::takeInitial()
{
    if (!m_source)
        co_return std::nullopt;
    const QString webDomain = m_webDomain;
    std::optional<QUrl> initial;
    try {
        initial = co_await m_source->initialLink();
    } catch (const std::runtime_error &) {
        co_return std::nullopt; // a platform that cannot say has no link to offer
    }
    if (!initial)
        co_return std::nullopt;
    co_return InviteLink::from(*initial, webDomain);
}

} // namespace quillora

#include "moc_invite_links.cpp"
