/*
 * Sorts incoming URLs into invite links and the rest by running them through InviteLink::from with
 * the configured web domain. Links that arrive at run time come in by signal and go out through
 * links(), while the starting link is fetched and returned by takeInitial(). Both paths report a
 * rejected URL through noteDropped().
 */
#include "features/workspace/data/invite_links.h"

#include "core/async/spawn.h"
#include "core/diagnostics/diagnostic_record.h"

namespace quillora {

namespace {

// The link itself may carry a token: only its scheme is written, and only when it is one.
void noteDropped(const QUrl &uri, Clock &clock)
{
    // A URL without a scheme is recorded as "none", so the field is never empty.
    const QString scheme = uri.scheme();
    spawn(DiagnosticRecord::write(QStringLiteral("link.dropped"),
                                  {{QStringLiteral("scheme"),
                                    scheme.isEmpty() ? QStringLiteral("none") : scheme}},
                                  clock),
          "note a dropped link");
}

} // namespace

InviteLinks::InviteLinks(IncomingLinkSource &source, QString webDomain, Clock &clock,
                         QObject *parent)
    : QObject(parent), m_source(&source), m_webDomain(std::move(webDomain)), m_clock(clock)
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
    else
        noteDropped(uri, m_clock);
}

QCoro::Task<std::optional<InviteLink>> InviteLinks::takeInitial()
{
    // The QPointer is null once the source has been destroyed; that counts as having no starting
    // link.
    if (!m_source)
        co_return std::nullopt;
    // Both are taken before the await, and the code after it uses only these locals, so it does
    // not depend on this object still existing. That is also why InviteLink::from is called
    // directly instead of linkFrom().
    const QString webDomain = m_webDomain;
    Clock &clock = m_clock;
    std::optional<QUrl> initial;
    try {
        initial = co_await m_source->initialLink();
    } catch (const std::runtime_error &) {
        co_return std::nullopt; // a platform that cannot say has no link to offer
    }
    if (!initial)
        co_return std::nullopt;
    std::optional<InviteLink> link = InviteLink::from(*initial, webDomain);
    if (!link)
        noteDropped(*initial, clock);
    co_return link;
}

} // namespace quillora

#include "moc_invite_links.cpp"
