#pragma once
// The platform's incoming application links: the link the application was started with, and
// the links that reach the running application (a second start hands its link over). The
// start's link is set on a QueuedIncomingLinkSource; later ones arrive through `deliver`
// (HostLinkChannel, from the host program).

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <optional>

namespace quillora {

class IncomingLinkSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The link that started the application, or none; it may fail.
    virtual QCoro::Task<std::optional<QUrl>> initialLink() = 0;

    // Hands on a link that arrived while the application runs.
    void deliver(const QUrl &link) { emit linkArrived(link); }

signals:
    // A link that arrived while the application runs.
    void linkArrived(const QUrl &link);
};

// A source that is told its links: the start-up link before the application asks for it, and
// each later link as it arrives.
class QueuedIncomingLinkSource final : public IncomingLinkSource {
    Q_OBJECT
public:
    using IncomingLinkSource::IncomingLinkSource;

    void setInitialLink(std::optional<QUrl> link) { m_initial = std::move(link); }

    QCoro::Task<std::optional<QUrl>> initialLink() override;

private:
    std::optional<QUrl> m_initial;
};

} // namespace quillora
